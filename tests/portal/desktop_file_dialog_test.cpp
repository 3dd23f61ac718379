// The program's file dialog with and without a desktop portal on the session bus. The tests of
// WithPortal run on a private desktop with the portal and its GTK chooser running
// (private_desktop.sh --portal), those of WithoutPortal on one without.

#include "portal/desktop_file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "file_names/qt/paths.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/scoped_variable.h"
#include "window/quorvel.h"

namespace brindal::portal {
namespace {

using file_names::ToPath;
using window::FileFilter;

using brindal::testing::ScopedVariable;

const FileFilter& kMidi = window::kMidiFilter;

TEST(AnyCaseGlobTest, PairsTheCasesOfEveryLetter) {
    EXPECT_EQ(AnyCaseGlob(QStringLiteral("*.mid")), "*.[mM][iI][dD]");
    EXPECT_EQ(AnyCaseGlob(QStringLiteral("*.MP3")), "*.[mM][pP]3");
    EXPECT_EQ(AnyCaseGlob(QStringLiteral("Ä?.*")), "[äÄ]?.*");
}

// A folder of MIDI files named in several letter cases, and another file.
class DesktopFileDialogTest : public ::testing::Test {
  protected:
    DesktopFileDialogTest() {
        for (const char* name : {"a.mid", "SONG.MID", "Tune.Mid", "b.midi", "e.KAR", "c.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // Acts on the chooser in the portal's process as a user does, at the keyboard; gives up
    // after a while, so that a chooser gone early fails the test instead of hanging it. An
    // earlier chooser may still be there, on its way out, under the same name: the chooser is
    // looked up again until one that shows has taken the keyboard.
    static void InChooser(const QString& keys) {
        const QString script =
            QStringLiteral(
                "set -e; focused=; for _ in $(seq 300); do "
                "window=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n1); "
                "if [ -n \"$window\" ]; then "
                "xdotool mousemove --window \"$window\" 40 40 windowfocus \"$window\" "
                "2>/dev/null || true; "
                "[ \"$(xdotool getwindowfocus)\" = \"$window\" ] && { focused=1; break; }; fi; "
                "sleep 0.1; done; "
                "[ -n \"$focused\" ] || { echo 'no chooser took the keyboard' >&2; exit 1; }; "
                "sleep 0.5; ") +
            keys;
        EXPECT_EQ(QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}), 0)
            << keys.toStdString();
    }
    // Types `path` into the chooser's location bar. What the chooser completes of it by itself
    // is selected as it is typed, and is dropped again.
    static QString TypeLocation(const QString& path) {
        return "xdotool key ctrl+l; xdotool type --delay 10 '" + path +
               "'; sleep 0.5; xdotool key Delete; ";
    }

    // Runs `act` once a chooser is up: Qt's dialog, or the portal's, which shows in another
    // program while this one's events go on. Looks every fifth of a second, for half a minute.
    // The owner keeps the poll, as its own deletion may still wait in the queue when the test
    // ends.
    void WhenChooserUp(std::function<void(QFileDialog*)> act) {
        auto* poll = new QTimer(&owner);
        auto tries = std::make_shared<int>(150);
        QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
            auto* qtDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            const bool portalsUp =
                qtDialog == nullptr &&
                QProcess::execute(QStringLiteral("bash"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("xdotool search --onlyvisible --name '^Open$' "
                                                  ">/dev/null 2>&1")}) == 0;
            if (qtDialog != nullptr || portalsUp || --*tries == 0) {
                poll->stop();
                poll->deleteLater();
                if (qtDialog != nullptr || portalsUp) {
                    act(qtDialog);
                }
            }
        });
        poll->start(200);
    }

    // Shows the dialog and, while it is up, acts on the chooser; notes whether Qt's dialog
    // showed instead.
    std::optional<QString> ShowAndAct(const QString& keys) {
        qtDialogShown = false;
        WhenChooserUp([&](QFileDialog* qtDialog) {
            qtDialogShown = qtDialog != nullptr;
            if (qtDialogShown) {
                qtDialog->reject();
                return;
            }
            InChooser(keys);
        });
        return dial.ShowOpen(&owner, kMidi);
    }

    void SetUp() override {
        owner.resize(375, 305);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    QTemporaryDir dir;
    // Every per-user folder of the program lies in a fresh home.
    QTemporaryDir home;
    ScopedVariable homeVariable{"HOME", home.path().toStdString()};
    ScopedVariable config{"XDG_CONFIG_HOME",
                          home.filePath(QStringLiteral(".config")).toStdString()};
    ScopedVariable cache{"XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toStdString()};
    ScopedVariable data{"XDG_DATA_HOME",
                        home.filePath(QStringLiteral(".local/share")).toStdString()};
    ScopedVariable state{"XDG_STATE_HOME",
                         home.filePath(QStringLiteral(".local/state")).toStdString()};
    QWidget owner;
    DesktopFileDialog dial;
    bool qtDialogShown = false;
};

using WithPortal = DesktopFileDialogTest;

TEST_F(WithPortal, TheDesktopsChooserChoosesTheFile) {
    ASSERT_EQ(PortalPresence().Ask(&owner), PortalPresence::Answer::Runs);
    const QString song = dir.filePath(QStringLiteral("SONG.MID"));
    const brindal::testing::Snapshot before = brindal::testing::TakeSnapshot(ToPath(home.path()));
    EXPECT_EQ(ShowAndAct(TypeLocation(song) + "xdotool key Return"), song);
    EXPECT_FALSE(qtDialogShown);
    // Cancelling chooses nothing, so the window keeps the file chosen before.
    EXPECT_EQ(ShowAndAct(QStringLiteral("xdotool key Escape")), std::nullopt);
    EXPECT_FALSE(qtDialogShown);
    EXPECT_EQ(brindal::testing::TakeSnapshot(ToPath(home.path())), before);
}

// What the chooser shows, as a person using a screen reader hears it.
QStringList ChooserShows() {
    QProcess reader;
    reader.start(QStringLiteral(BRINDAL_CHOOSER_SHOWS), {});
    EXPECT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(reader.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

TEST_F(WithPortal, TheChooserShowsTheFilterAndMidiFilesInAnyLetterCase) {
    const QStringList expected{"current Midi file (*.mid*)",
                               "file SONG.MID",
                               "file Tune.Mid",
                               "file a.mid",
                               "file b.midi",
                               "file e.KAR",
                               "filter Midi file (*.mid*)"};
    QStringList shown;
    WhenChooserUp([&](QFileDialog* qtDialog) {
        ASSERT_EQ(qtDialog, nullptr);
        InChooser(TypeLocation(dir.path() + "/") + "xdotool key Return");
        // The chooser fills its list while it reads the folder, later on a loaded machine.
        QDeadlineTimer deadline(20000);
        do {
            QThread::msleep(200);
            shown = ChooserShows();
        } while (shown != expected && !deadline.hasExpired());
        InChooser(QStringLiteral("xdotool key Escape"));
    });
    EXPECT_EQ(dial.ShowOpen(&owner, kMidi), std::nullopt);
    EXPECT_EQ(shown, expected);
}

using WithoutPortal = DesktopFileDialogTest;

TEST_F(WithoutPortal, QtsOwnDialogShows) {
    EXPECT_EQ(PortalPresence().Ask(&owner), PortalPresence::Answer::Absent);
    EXPECT_EQ(ShowAndAct({}), std::nullopt);
    EXPECT_TRUE(qtDialogShown);
}

}  // namespace
}  // namespace brindal::portal
