#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "tests/support/not_on_windows.h"
#include "tests/window/when_shown.h"
#include "window/quorvel.h"

namespace brindal::window {
namespace {

using testing::WhenShown;

class QtFileDialogTest : public ::testing::Test {
  protected:
    QtFileDialogTest() {
        // No two names differ in letter case alone, which a Windows folder cannot hold.
        for (const char* name : {"a.mid", "SONG.MID", "Tune.Mid", "b.midi", "C.MIDI", "e.kar",
                                 "F.Kar", "c.txt", "d.mid.bak", "karaoke.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    }

    // The files the dialog lists in the test's folder, once it has read the folder.
    // `atLeast` files are waited for.
    static QStringList FilesShown(QFileDialog& dialog, const QString& folder, int atLeast = 4) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        EXPECT_NE(model, nullptr);
        if (model == nullptr) {
            return {};
        }
        dialog.setDirectory(folder);
        const QModelIndex root = model->index(folder);
        // The folder is read on a thread of the model's own; wait until its files have come.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= atLeast; }, 5000));
        QTest::qWait(100);
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex entry = model->index(row, 0, root);
            if (!model->isDir(entry) && (model->flags(entry) & Qt::ItemIsEnabled)) {
                names << model->fileName(entry);
            }
        }
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    StartFolder start;
    QtFileDialog dial{start};
    const FileFilter& midi = kMidiFilter;
};

TEST_F(QtFileDialogTest, ShowsTheDescriptionAndAdmitsEveryMidiNameInAnyLetterCase) {
    QString description;
    int filterCount = 0;
    QStringList shown;
    const QString folder = dir.path();
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            description = types->currentText();
            filterCount = types->count();
        }
        shown = FilesShown(dialog, folder);
        // Typed and confirmed, as a user does.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("SONG.MID"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = dial.ShowOpen(nullptr, midi);
    EXPECT_EQ(description, "Midi file (*.mid*)");
    EXPECT_EQ(filterCount, 1);
    EXPECT_EQ(shown,
              (QStringList{"C.MIDI", "F.Kar", "SONG.MID", "Tune.Mid", "a.mid", "b.midi", "e.kar"}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("SONG.MID")));
}

// Qt 6 reads file names as UTF-8 in every locale and leaves out of a folder's entries each name
// that is not: an old archive's Latin-1 "caf\xe9.mid" is neither listed nor completed. Qt 6.4
// lists and completes the same letters in UTF-8 beside it; Qt 6.8 lists nothing of such a folder
// at all. Such a file is chosen through the desktop's chooser, a drop or the command line instead.
TEST_F(QtFileDialogTest, ANameThatIsNotUtf8IsNeitherListedNorCompleted) {
#ifdef _WIN32
    GTEST_SKIP() << brindal::testing::kNoByteNamesOnWindows;
#else
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_TRUE(std::ofstream((folder + "/caf\xe9.mid").toStdString()).good());
    ASSERT_TRUE(std::ofstream((folder + "/caf\xc3\xa9 au lait.mid").toStdString()).good());
    QStringList listed;
    QStringList completed;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        for (const QString& name : FilesShown(dialog, dir.path(), 0)) {
            if (name.startsWith(QStringLiteral("caf"))) {
                listed << name;
            }
        }
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(name->completer(), nullptr);
        QTest::keyClicks(name, QStringLiteral("caf"));
        QCompleter& completer = *name->completer();
        // Qt 6.8 offers none at all here.
        static_cast<void>(QTest::qWaitFor([&] { return completer.completionCount() > 0; }, 2000));
        for (int row = 0; row < completer.completionCount(); ++row) {
            completer.setCurrentRow(row);
            completed << completer.currentCompletion();
        }
        dialog.reject();
    });
    EXPECT_FALSE(dial.ShowOpen(nullptr, midi).has_value());
    // Whatever a version shows, it is only ever the UTF-8 name.
    const QStringList utf8Only{QStringLiteral("caf\u00e9 au lait.mid")};
    EXPECT_TRUE(listed.isEmpty() || listed == utf8Only) << listed.join(u',').toStdString();
    EXPECT_TRUE(completed.isEmpty() || completed == utf8Only) << completed.join(u',').toStdString();
#endif
}

TEST_F(QtFileDialogTest, CancelChoosesNothing) {
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(dial.ShowOpen(nullptr, midi).has_value());
}

TEST(QtMessageBoxTest, IsModalWithOkOnlyTheTitleAndBothLines) {
    QString title;
    QString text;
    int buttonCount = 0;
    bool modal = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        buttonCount = static_cast<int>(box.buttons().size());
        modal = box.isModal();
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QtMessageBox messages;
    messages.ShowMessage(nullptr, QStringLiteral("Brindal"), QStringLiteral("first\nsecond"));
    EXPECT_EQ(title, "Brindal");
    EXPECT_EQ(text, "first\nsecond");
    EXPECT_EQ(buttonCount, 1);
    EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace brindal::window
