#include "window/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>
#include <cstddef>
#include <new>

#include "address_space/address_space.h"
#include "window/command_guard.h"

namespace brindal::window {

namespace {

// Qt takes the patterns from a filter's last parenthesis and, with HideNameFilterDetails, shows
// everything before it, so a description that carries a parenthesis of its own is shown whole.
// Qt's dialog matches the patterns in any letter case, as Windows users expect of SONG.MID.
QString QtNameFilter(const FileFilter& filter) {
    return filter.description + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Qt sizes its dialog to its contents, which at a large scale factor is more than the screen
// holds. The frame that the window manager will add is not known before the dialog is shown; the
// parent's own frame is the same manager's, so it stands in for it.
void FitOnScreen(QDialog& dialog, const QWidget* parent) {
    const QWidget* owner = parent != nullptr ? parent->window() : nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QMargins frame;
    if (owner != nullptr && owner->isVisible()) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    // Below the layout's own minimum, should even that not fit: a crowded dialog beats one cut off.
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(room));
    dialog.resize(dialog.size().boundedTo(room));
}

// Qt makes the Size and Date Modified columns as wide as a sample text, leaving out the cells'
// margins, so real sizes and dates end in "…". Once a folder is read, each of them grows to what
// its cells and its heading need.
void WidenColumnsToContents(QFileDialog& dialog) {
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (files == nullptr || model == nullptr) {
        return;
    }
    constexpr int kSizeColumn = 1;
    constexpr int kDateColumn = 3;
    const auto widen = [files] {
        QHeaderView* header = files->header();
        for (const int column : {kSizeColumn, kDateColumn}) {
            const int before = header->sectionSize(column);
            files->resizeColumnToContents(column);
            header->resizeSection(column, std::max(before, header->sectionSize(column)));
        }
    };
    widen();
    // Queued: the view takes in the rows of a folder just read on its next turn. Columns that
    // cannot be widened for want of memory keep their width.
    QObject::connect(
        model, &QFileSystemModel::directoryLoaded, files,
        [widen] { RunGuarded(widen, [](const std::exception&) {}); }, Qt::QueuedConnection);
}

// Far more than a box's window, its backing image and its icon at every size take.
constexpr std::size_t kBoxRoom = std::size_t{32} << 20;

}  // namespace

QString StartFolder::Folder() const {
    if (IsFolder(lastFolder_)) {
        return lastFolder_;
    }
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return IsFolder(music) ? music : QDir::homePath();
}

void StartFolder::Chosen(const QString& file) {
    lastFolder_ = QFileInfo(file).absolutePath();
}

std::optional<QString> QtFileDialog::ShowOpen(QWidget* parent, const FileFilter& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtNameFilter(filter));
    dialog.setDirectory(start_.Folder());
    FitOnScreen(dialog, parent);
    WidenColumnsToContents(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    const QString file = chosen.isEmpty() ? QString() : chosen.first();
    if (file.isEmpty()) {
        return std::nullopt;
    }
    start_.Chosen(file);
    return file;
}

void QtMessageBox::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
    // Qt's X11 window does not survive an allocation failing while it hands the window system
    // the box's icon, so a box is not opened without room for its window, images and icon.
    if (!AddressSpaceFree(kBoxRoom)) {
        throw std::bad_alloc();
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // The text may hold a file's name, which is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace brindal::window
