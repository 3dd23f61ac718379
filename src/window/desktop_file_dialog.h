#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "window/dialogs.h"

class QWidget;

namespace brindal::window {

// Whether a desktop portal with a file chooser answers on the session bus.
bool FileChooserPortalRuns();

// The portal could not show its chooser at all, so the user saw nothing.
class PortalUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The desktop's own file chooser, shown by the desktop portal's process: the program asks for it
// on the session bus and waits, modally, for the answer. Throws PortalUnavailable when the portal
// does not take the request.
class PortalFileDialog : public FileDialog {
  public:
    explicit PortalFileDialog(StartFolder& start) : start_(start) {}
    std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) override;

  private:
    StartFolder& start_;
};

// The open-file dialog the program shows: the desktop's chooser where a portal with one runs,
// else Qt's own. Both start in the same place.
class DesktopFileDialog : public FileDialog {
  public:
    std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) override;

  private:
    StartFolder start_;
    PortalFileDialog portal_{start_};
    QtFileDialog qt_{start_};
};

// The portal's choosers take a glob as it stands, in one letter case; this one admits every
// case of the letters, "*.mid" becoming "*.[mM][iI][dD]".
QString AnyCaseGlob(const QString& pattern);

}  // namespace brindal::window
