#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "window/dialogs.h"

class QDBusServiceWatcher;
class QWidget;

namespace brindal::portal {

// The portal could not show its chooser at all, so the user saw nothing.
class PortalUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The desktop's own file chooser, shown by the desktop portal's process: the program asks for it
// on the session bus and waits for the answer. While it waits the event loop runs; closing the
// parent window ends the wait at once and closes the portal's request. Throws PortalUnavailable
// when the portal does not take the request within a few seconds, and RefusedChoice when its
// answer names no file on this computer or cannot be read.
class PortalFileDialog : public window::FileDialog {
  public:
    explicit PortalFileDialog(window::StartFolder& start);
    ~PortalFileDialog() override;
    std::optional<QString> ShowOpen(QWidget* parent, const window::FileFilter& filter) override;
    void ChosenElsewhere(const QString& file) override { start_.Chosen(file); }

  private:
    window::StartFolder& start_;
    // Keeps the requests given up on, to close them should the portal take them after all.
    std::unique_ptr<QObject> late_;
};

// Whether a desktop portal with a file chooser answers on the session bus, asked once and
// remembered until the portal's name changes hands.
class PortalPresence {
  public:
    PortalPresence();
    ~PortalPresence();
    enum class Answer { Runs, Absent, WindowClosed };
    // Waits for the portal's answer at the first call, with the event loop running; closing
    // `parent` meanwhile ends the wait.
    Answer Ask(QWidget* parent);

  private:
    std::optional<bool> runs_;
    std::unique_ptr<QDBusServiceWatcher> owner_;
};

// The open-file dialog the program shows: the desktop's chooser where a portal with one runs,
// else Qt's own. Both start in the same place.
class DesktopFileDialog : public window::FileDialog {
  public:
    std::optional<QString> ShowOpen(QWidget* parent, const window::FileFilter& filter) override;
    void ChosenElsewhere(const QString& file) override { start_.Chosen(file); }

  private:
    window::StartFolder start_;
    PortalPresence presence_;
    PortalFileDialog portal_{start_};
    window::QtFileDialog qt_{start_};
};

// The portal's choosers take a glob as it stands, in one letter case; this one admits every
// case of the letters, "*.mid" becoming "*.[mM][iI][dD]".
QString AnyCaseGlob(const QString& pattern);

}  // namespace brindal::portal
