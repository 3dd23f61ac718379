#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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
#include "window/paths.h"

namespace brindal::window {
namespace {

using testing::WhenShown;

class QtFileDialogTest : public ::testing::Test {
  protected:
    QtFileDialogTest() {
        for (const char* name : {"a.mid", "SONG.MID", "Tune.Mid", "b.midi", "c.txt", "d.mid.bak"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    }

    // The files the dialog lists in the test's folder, once it has read the folder.
    static QStringList FilesShown(QFileDialog& dialog, const QString& folder) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        EXPECT_NE(model, nullptr);
        if (model == nullptr) {
            return {};
        }
        dialog.setDirectory(folder);
        const QModelIndex root = model->index(folder);
        // The folder is read on a thread of the model's own; wait until its files have come.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 4; }, 5000));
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
    const FileFilter midi{QStringLiteral("Midi file (*.mid*)"), QStringLiteral("*.mid")};
};

TEST_F(QtFileDialogTest, ShowsTheDescriptionAndAdmitsMidInAnyLetterCase) {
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
    EXPECT_EQ(shown, (QStringList{"SONG.MID", "Tune.Mid", "a.mid"}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("SONG.MID")));
}

TEST_F(QtFileDialogTest, ANameThatIsNotUtf8KeepsItsBytes) {
#ifdef _WIN32
    GTEST_SKIP() << brindal::testing::kNoByteNamesOnWindows;
#else
    const QByteArray old = QFile::encodeName(dir.path()) + "/caf\xe9.mid";
    ASSERT_TRUE(std::ofstream(old.toStdString()).good());
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        // The name as the dialog lists it, put in its field as a click on the file does.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("caf\uFFFD.mid"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = dial.ShowOpen(nullptr, midi);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(ToPath(*chosen).native(), old.toStdString());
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
