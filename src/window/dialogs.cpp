#include "window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace brindal::window {

namespace {

// Qt takes the patterns from a filter's last parenthesis and, with HideNameFilterDetails, shows
// everything before it, so a description that carries a parenthesis of its own is shown whole.
// Qt's dialog matches the patterns in any letter case, as Windows users expect of SONG.MID.
QString QtNameFilter(const FileFilter& filter) {
    return filter.description + QStringLiteral(" (") + filter.pattern + QLatin1Char(')');
}

}  // namespace

std::optional<QString> QtFileDialog::ShowOpen(QWidget* parent, const FileFilter& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtNameFilter(filter));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

void QtMessageBox::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace brindal::window
