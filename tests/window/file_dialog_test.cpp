// Qt's own file dialog on a real X server: the folder it opens in, and how it fits the screen at
// whatever scale factor the run was started with.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <optional>
#include <ostream>

#include "tests/support/qstring_printer.h"
#include "tests/support/scoped_variable.h"
#include "tests/window/when_shown.h"
#include "window/dialogs.h"
#include "window/quorvel.h"

namespace brindal::window {
namespace {

using brindal::testing::ScopedVariable;
using testing::WhenShown;

// A home of its own whose XDG music folder is "Tunes", and a working folder elsewhere.
class FileDialogTest : public ::testing::Test {
  protected:
    FileDialogTest() {
        EXPECT_TRUE(QDir().mkpath(Home() + "/.config"));
        EXPECT_TRUE(QDir().mkpath(Elsewhere()));
        QFile dirs(Home() + "/.config/user-dirs.dirs");
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
        QDir::setCurrent(Elsewhere());
    }
    ~FileDialogTest() override { QDir::setCurrent(startedIn); }

    QString Home() const { return root.filePath(QStringLiteral("home")); }
    QString Music() const { return Home() + "/Tunes"; }
    QString Elsewhere() const { return root.filePath(QStringLiteral("elsewhere")); }

    static QString MakeFile(const QString& path, qint64 size = 0) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return path;
    }

    // Shows `dial` and notes the folder it opened in; then types `answer` and confirms it, or
    // cancels when there is none.
    static QString OpenedIn(FileDialog& dial, const std::optional<QString>& answer) {
        QString folder;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            if (!answer) {
                dialog.reject();
                return;
            }
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Pasted, so that no completion offers itself on the way.
            name->setText(*answer);
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(dial.ShowOpen(nullptr, midi), answer);
        return folder;
    }

    QTemporaryDir root;
    QString startedIn = QDir::currentPath();
    ScopedVariable home{"HOME", Home().toStdString()};
    ScopedVariable config{"XDG_CONFIG_HOME", (Home() + "/.config").toStdString()};
    static inline const FileFilter& midi = kMidiFilter;
};

TEST_F(FileDialogTest, OpensInTheMusicFolderBeforeAnyChoice) {
    ASSERT_TRUE(QDir().mkpath(Music()));
    StartFolder start;
    QtFileDialog dial(start);
    EXPECT_EQ(OpenedIn(dial, std::nullopt), Music());
}

TEST_F(FileDialogTest, OpensInTheHomeFolderWhenThereIsNoMusicFolder) {
    StartFolder start;
    QtFileDialog dial(start);
    EXPECT_EQ(OpenedIn(dial, std::nullopt), Home());
}

TEST_F(FileDialogTest, OpensWhereTheFileChosenLastIsUntilTheRunEnds) {
    ASSERT_TRUE(QDir().mkpath(Music()));
    const QString first = MakeFile(root.filePath(QStringLiteral("one/first.mid")));
    const QString second = MakeFile(root.filePath(QStringLiteral("two/second.mid")));
    StartFolder start;
    QtFileDialog dial(start);
    EXPECT_EQ(OpenedIn(dial, first), Music());
    EXPECT_EQ(OpenedIn(dial, second), QFileInfo(first).absolutePath());
    // Cancelling chooses nothing, so the folder stays the one of the last file chosen.
    EXPECT_EQ(OpenedIn(dial, std::nullopt), QFileInfo(second).absolutePath());
    EXPECT_EQ(OpenedIn(dial, std::nullopt), QFileInfo(second).absolutePath());
    // A folder that has gone since is no place to open in.
    ASSERT_TRUE(QDir(QFileInfo(second).absolutePath()).removeRecursively());
    EXPECT_EQ(OpenedIn(dial, std::nullopt), Music());

    // Nothing was kept for the next run, not even by Qt's dialog.
    StartFolder nextRun;
    QtFileDialog afresh(nextRun);
    EXPECT_EQ(OpenedIn(afresh, std::nullopt), Music());
}

TEST_F(FileDialogTest, AFileChosenElsewhereMovesItAsAChoiceInItWould) {
    ASSERT_TRUE(QDir().mkpath(Music()));
    const QString other = MakeFile(root.filePath(QStringLiteral("Other/other.mid")));
    StartFolder start;
    QtFileDialog dial(start);
    dial.ChosenElsewhere(other);
    EXPECT_EQ(OpenedIn(dial, std::nullopt), QFileInfo(other).absolutePath());
}

// Over a window centred on the screen, as the program's is.
TEST_F(FileDialogTest, FitsTheScreenWithReadableSizeAndDateColumns) {
    MakeFile(Music() + "/A rather long name for a piece of music.mid", 150'000);
    MakeFile(Music() + "/b.mid", 12);
    QWidget owner;
    owner.resize(375, 305);
    owner.move(owner.screen()->availableGeometry().center() - owner.rect().center());
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model->rowCount(model->index(Music())) == 2 && files->isVisible(); },
            5000));
        QTest::qWait(300);

        const QRect screen = dialog.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << "dialog " << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height()
            << " on a screen of " << screen.width() << "x" << screen.height();
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons()) {
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(button->isVisible() && screen.contains(shown))
                << button->text().toStdString() << " is not all on the screen";
        }
        EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);
        QHeaderView* header = files->header();
        for (const int column : {1, 3}) {
            const int shown = header->sectionSize(column);
            files->resizeColumnToContents(column);
            EXPECT_GE(shown, header->sectionSize(column))
                << model->headerData(column, Qt::Horizontal).toString().toStdString()
                << " is too narrow for its text";
        }
        dialog.reject();
    });
    StartFolder start;
    QtFileDialog dial(start);
    EXPECT_FALSE(dial.ShowOpen(&owner, midi).has_value());
}

}  // namespace
}  // namespace brindal::window
