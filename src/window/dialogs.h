#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace brindal::window {

// One entry of an open-file dialog's filter: what the user reads, and the file names it admits.
struct FileFilter {
    QString description;
    QString pattern;  // a wildcard such as "*.mid", matched in any letter case
};

// The open-file dialog, a seam so that tests can choose for the user.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Shows the dialog modally over `parent`; the full path of the chosen file, or nothing when
    // the user cancels.
    virtual std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) = 0;
};

// The modal message box with an OK button only, a seam so that tests can answer it.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    // Returns when the user has closed the box.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Qt's own file dialog rather than the desktop's: the desktops' dialogs cut the description short
// at its parenthesis and may match the pattern in one letter case only.
class QtFileDialog : public FileDialog {
  public:
    std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) override;
};

class QtMessageBox : public MessageBox {
  public:
    void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace brindal::window
