#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class QWidget;

namespace brindal::window {

// One entry of an open-file dialog's filter: what the user reads, and the file names it admits.
struct FileFilter {
    QString description;
    QStringList patterns;  // wildcards such as "*.mid", each matched in any letter case
};

// The dialog was answered, but not with a file that the program may open; what() says so in
// words for the user.
class RefusedChoice : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The open-file dialog, a seam so that tests can choose for the user.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Shows the dialog modally over `parent`; the full path of the chosen file, or nothing when
    // the user cancels or the window closes meanwhile. Throws RefusedChoice for an answer that
    // names no file the program may open.
    virtual std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) = 0;
    // A file chosen without the dialog, named on the command line or dropped on the window: the
    // next showing opens in its folder, as it would after the dialog had chosen it.
    virtual void ChosenElsewhere(const QString& file) = 0;
};

// The modal message box with an OK button only, a seam so that tests can answer it.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    // Returns when the user has closed the box.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Where an open-file dialog opens: in the folder of the file chosen last in this run, and before
// any choice in the user's music folder when there is one, else in the home folder; never in the
// folder the program was started from. It is held in memory only, so every run starts afresh.
class StartFolder {
  public:
    QString Folder() const;
    void Chosen(const QString& file);

  private:
    QString lastFolder_;
};

// Qt's own file dialog, sized to the screen it opens on.
class QtFileDialog : public FileDialog {
  public:
    explicit QtFileDialog(StartFolder& start) : start_(start) {}
    std::optional<QString> ShowOpen(QWidget* parent, const FileFilter& filter) override;
    void ChosenElsewhere(const QString& file) override { start_.Chosen(file); }

  private:
    StartFolder& start_;
};

class QtMessageBox : public MessageBox {
  public:
    void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace brindal::window
