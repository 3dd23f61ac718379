#include "window/quorvel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_names/qt/paths.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

using brindal::testing::Bytes;
using brindal::testing::DialogName;
using brindal::testing::Header;
using brindal::testing::Raw;
using brindal::testing::TextEvent;
using brindal::testing::operator+;

// GoogleTest builds a new fixture for each test, so the window, the folder and the recorded calls
// start afresh. The driver is a protected base, which still lets the test bodies, being derived
// classes, use its members by their plain names.
class QuorvelTest : public ::testing::Test, protected brindal::testing::WindowDriver<> {
  protected:
    // Writes `name` in the driver's folder; its path as the file dialog would give it, made from
    // `name` itself, so that a name changed on its way to the file system shows.
    QString WriteFile(const QString& name, const Bytes& bytes) {
        // Writing a name a second time replaces that file's contents, which the test of repeated
        // scans relies on.
        folder.Write(file_names::ToPath(name), bytes);
        return brindal::testing::DialogName(folder.Path()) + '/' + name;
    }

    // A small piece that exercises the scan's rules: a title (text type 3), the same text twice in
    // a row, and a text ending in the single byte E9, which is not valid UTF-8. Calls without a
    // name rewrite the same song.mid.
    QString MidiFile(const QString& name = QStringLiteral("song.mid")) {
        return WriteFile(name, Header(1, 2) + TextEvent(3, "My Song") + TextEvent(1, "abc") +
                                   TextEvent(1, "abc") + TextEvent(1, "Caf\xE9"));
    }

    // Refers to the live log, which grows as the window works. A test that wants to compare with
    // an earlier moment has to take a copy.
    const std::vector<std::string>& Calls() { return media.log.calls; }
    // Compares whole entries, so the graph's number is part of the match: "stop 1" is found,
    // "stop" alone is not.
    bool Called(const std::string& call) {
        return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
    }
};

// The rows a scan of MidiFile() gives. The header's track count of 2 is shown as 1, one less than
// stored; the repeated "abc" gives one row; the byte E9 comes out as an accented e. The trailing
// spaces belong to the expected text.
const QStringList kSongLines = {"File Format = 1  [Midi 1] ", "Total Tracks =  1 ",
                                "Title: My Song  ", "Other info: abc  ",
                                QString::fromUtf8("Other info: Caf\xC3\xA9  ")};

TEST_F(QuorvelTest, ControlsAreLaidOutAsDesigned) {
    EXPECT_EQ(window.objectName(), "Quorvel");
    EXPECT_EQ(window.windowTitle(), "Brindal");
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(window.palette().color(QPalette::WindowText), QColor(255, 255, 0));

    struct ButtonDesign {
        const char* name;
        const char* caption;
        QRect place;
        QColor back;
        bool enabled;
    };
    // "Stop Play" is expected to have no colour of its own, so it is compared with the
    // application's palette and not with a fixed grey, which would depend on the desktop's style.
    const QColor defaultFace = QApplication::palette().color(QPalette::Button);
    // The faces are 65 wide and start 66 apart (8, 74, 140, 206, 272), which leaves one pixel
    // between neighbours.
    const ButtonDesign buttons[] = {
        // "Get file" has its painted face from the start: no caption, dark blue around it.
        {"ResetIt", "", {8, 8, 65, 32}, QColor(0, 0, 128), true},
        {"FileGet", "Midi file", {74, 8, 65, 32}, QColor(192, 192, 192), false},
        {"FileScan", "Scan File", {140, 8, 65, 32}, QColor(192, 192, 192), false},
        {"StopIt", "Stop Play", {206, 8, 65, 32}, defaultFace, false},
        {"ExitUs", "Exit", {272, 8, 65, 32}, QColor(192, 192, 192), true},
    };
    for (const auto& design : buttons) {
        SCOPED_TRACE(design.name);
        QPushButton* button = Button(design.name);
        EXPECT_EQ(button->text(), design.caption);
        EXPECT_EQ(button->geometry(), design.place);
        EXPECT_EQ(button->palette().color(QPalette::Button), design.back);
        EXPECT_EQ(button->isEnabled(), design.enabled);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(Button("ResetIt")->toolTip(), "To get a new midi file");
    EXPECT_EQ(Button("FileGet")->toolTip(), "");

    auto* pico = window.findChild<QLabel*>(QStringLiteral("Pico"));
    // An ASSERT, not an EXPECT, because the lines below dereference the pointer and the test must
    // end here if the label is not found.
    ASSERT_NE(pico, nullptr);
    EXPECT_EQ(pico->geometry(), QRect(339, 8, 32, 32));
    EXPECT_EQ(pico->toolTip(), "Program Icon");
    EXPECT_EQ(pico->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(pico->isVisible());
    EXPECT_TRUE(pico->pixmap().isNull());

    QListView* list = List();
    EXPECT_EQ(list->geometry(), QRect(8, 48, 361, 251));
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_TRUE(list->font().bold());
    EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 8.25);
    EXPECT_EQ(list->font().styleHint(), QFont::SansSerif);
    EXPECT_TRUE(list->uniformItemSizes());
    EXPECT_EQ(list->model()->rowCount(), 0);

    // This widget would reach x = 418, past the window's width of 379, so it matters that it stays
    // hidden.
    auto* partner = window.findChild<QWidget*>(QStringLiteral("Partner"));
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->geometry(), QRect(368, 184, 50, 20));
    EXPECT_TRUE(partner->isHidden());

    ASSERT_NE(Timer(), nullptr);
    // The timer polls the playback every 100 ms, but it must be idle until something plays.
    EXPECT_EQ(Timer()->interval(), 100);
    EXPECT_FALSE(Timer()->isActive());
}

// The size follows from the controls: the icon ends at 339 + 32 = 371 and the list at 48 + 251 =
// 299, and a margin of 8 on each gives 379 by 307.
TEST_F(QuorvelTest, WindowStartsAtItsSmallestSizeCentredAndShowsEveryControlWhole) {
    EXPECT_EQ(window.size(), QSize(379, 307));
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_GT(window.maximumWidth(), window.width());
    EXPECT_GT(window.maximumHeight(), window.height());
    // "Partner" is left out, since it is hidden and lies partly outside the window.
    for (const char* name :
         {"ResetIt", "FileGet", "FileScan", "StopIt", "ExitUs", "Pico", "Lista"}) {
        const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(window.rect().contains(control->geometry())) << name;
    }
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // Centred as far as the frame, which the window system adds, was known beforehand.
    const QSize frame = window.frameGeometry().size() - window.size();
    // The 2 leaves room for centres rounded to whole pixels, one on each axis; the frame's size is
    // added because it may not have been known when the window was placed.
    EXPECT_LE((window.geometry().center() - screenCentre).manhattanLength(),
              2 + frame.width() + frame.height());
}

TEST_F(QuorvelTest, ALargerWindowGrowsTheListAndMovesNothingElse) {
    const char* const others[] = {"ResetIt", "FileGet", "FileScan", "StopIt",
                                  "ExitUs",  "Pico",    "Partner"};
    // Taken before the first resize, so that later positions are compared with the starting ones
    // and not with one another.
    std::map<std::string, QRect> designed;
    for (const char* name : others) {
        designed[name] = window.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    }
    const QSize first = window.size();
    // Wider and taller, back to the first size, and asked below the smallest.
    const QSize sizes[] = {first + QSize(300, 200), first, QSize(100, 80)};
    for (const QSize& asked : sizes) {
        SCOPED_TRACE(std::to_string(asked.width()) + "x" + std::to_string(asked.height()));
        window.resize(asked);
        // Lets pending resize and layout events run before the geometry is read.
        QCoreApplication::processEvents();
        // expandedTo() takes the larger value in each direction, so the request for 100 by 80 must
        // end at the minimum, 379 by 307.
        ASSERT_EQ(window.size(), asked.expandedTo(first));
        const QSize grown = window.size() - first;
        // The list takes up the whole growth: with 300 by 200 added it must measure 661 by 451,
        // its corner still at 8, 48.
        EXPECT_EQ(List()->geometry(), QRect(8, 48, 361 + grown.width(), 251 + grown.height()));
        for (const char* name : others) {
            EXPECT_EQ(window.findChild<QWidget*>(QString::fromLatin1(name))->geometry(),
                      designed[name])
                << name;
        }
    }
    EXPECT_EQ(window.size(), first);
}

// Qt falls back on a button's text for its accessible name. Painted faces have no text, so the
// names must be set on their own, or a screen reader would have nothing to say for those buttons.
TEST_F(QuorvelTest, AccessibleNamesAreTheCaptionsAndOutliveThem) {
    const std::pair<const char*, const char*> names[] = {
        {"ResetIt", "Get file"}, {"FileGet", "Midi file"}, {"FileScan", "Scan File"},
        {"StopIt", "Stop Play"}, {"ExitUs", "Exit"},       {"Pico", "Program Icon"}};
    for (const auto& [name, accessible] : names) {
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            button->setText({});  // as a painted face does
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->text(QAccessible::Name), accessible) << name;
    }
    // The list has no caption to compare with, so it only has to have some name.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(List())->text(QAccessible::Name).isEmpty());
}

// Checks the focus chain itself and not real Tab presses, because Tab would pass over the buttons
// that are disabled at the start.
TEST_F(QuorvelTest, FocusGoesLeftToRightAndSpaceActivates) {
    const char* order[] = {"ResetIt", "FileGet", "FileScan", "StopIt", "ExitUs", "Lista"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        const QWidget* next = window.findChild<QWidget*>(QString::fromLatin1(order[i]));
        // The chain also holds widgets that Tab does not stop at, such as labels, so the walk goes
        // on to the next one that accepts Tab focus.
        do {
            next = next->nextInFocusChain();
        } while ((next->focusPolicy() & Qt::TabFocus) == 0);
        EXPECT_EQ(next->objectName(), order[i + 1]);
    }
    Button("ResetIt")->setFocus();
    QTest::keyClick(Button("ResetIt"), Qt::Key_Space);
    // One recorded filter means that the dialog was opened exactly once.
    EXPECT_EQ(dial.filtersShown.size(), 1u);
}

TEST_F(QuorvelTest, AtStartOnlyGetFileAndExitRespond) {
    // The four marks stand for "Midi file", "Scan File", "Stop Play" and the timer, in that order:
    // + for enabled or running, - for disabled or idle.
    EXPECT_EQ(States(), "----");
    EXPECT_TRUE(Button("ResetIt")->isEnabled());
    EXPECT_TRUE(Button("ExitUs")->isEnabled());
    Click("FileGet");
    Click("FileScan");
    Click("StopIt");
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(dial.filtersShown.empty());
    EXPECT_EQ(States(), "----");
}

TEST_F(QuorvelTest, TheListsTextGrowsWithTheDesktopsTextScale) {
    EXPECT_DOUBLE_EQ(List()->font().pointSizeF(), 8.25);
    EXPECT_TRUE(List()->font().bold());
    // 8.25 points at a scale of 1.25 must give 10.3125, and replacing the size must not lose the
    // bold face.
    window.SetTextScale(1.25);
    EXPECT_DOUBLE_EQ(List()->font().pointSizeF(), 8.25 * 1.25);
    EXPECT_TRUE(List()->font().bold());
}

TEST_F(QuorvelTest, GetFileOffersTheMidiFilterAndEnablesPlay) {
    const QString song = MidiFile();
    GetFile(song);
    ASSERT_EQ(dial.filtersShown.size(), 1u);
    EXPECT_EQ(dial.filtersShown[0].description, "Midi file (*.mid*)");
    EXPECT_EQ(dial.filtersShown[0].patterns, (QStringList{"*.mid", "*.midi", "*.kar"}));
    EXPECT_EQ(window.CurrentFile(), song);
    EXPECT_EQ(States(), "+---");  // scan untouched: still off
}

TEST_F(QuorvelTest, PlaybackStartedEnablesScanAndStop) {
    const QString song = MidiFile();
    GetFile(song);
    Click("FileGet");
    EXPECT_EQ(States(), "-+++");
    // The log numbers the graphs as they are created. A start makes one, loads the file into it
    // and runs it, in that order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "create 1", "render 1 " + file_names::ToPath(song).string(), "run 1"}));
    EXPECT_EQ(Button("FileGet")->toolTip(), "Use Get file to choose a file to play again");
}

TEST_F(QuorvelTest, GetFileDuringPlaybackKeepsScanAndMusicAndStepsInOrder) {
    GetFile(MidiFile());
    Click("FileGet");
    Click("FileScan");
    ASSERT_FALSE(ListItems().isEmpty());

    // A value no row count can have, so the check below fails if the dialog is never shown.
    int rowsWhileChoosing = -1;
    std::string statesWhileChoosing;
    dial.whileShown = [&] {
        rowsWhileChoosing = List()->model()->rowCount();
        statesWhileChoosing = States();
    };
    // An empty answer stands for Cancel. It still clears the list and turns "Midi file" on again,
    // because the earlier file remains chosen.
    GetFile(std::nullopt);
    EXPECT_EQ(rowsWhileChoosing, 0);         // the list is emptied before choosing
    EXPECT_EQ(statesWhileChoosing, "-+++");  // the buttons change only after it
    EXPECT_EQ(States(), "++-+");
    EXPECT_EQ(Calls().back(), "run 1");  // nothing stopped, nothing dropped
}

// The desktop's chooser leaves this window's events running: meanwhile no other command acts,
// so that no second chooser opens and nothing plays or scans under it.
TEST_F(QuorvelTest, WhileTheFileDialogIsUpNoOtherCommandActs) {
    GetFile(MidiFile());
    bool clicked = false;
    // Set after the first choice, so it runs only for the second dialog, by which time "Midi file"
    // is enabled and its click would really start playback if commands were let through.
    dial.whileShown = [&] {
        // If a second dialog did open, it would run this callback again; the flag stops that from
        // recursing without end, and the count below then reports the failure.
        if (std::exchange(clicked, true)) {
            return;
        }
        for (const char* button : {"ResetIt", "FileGet", "FileScan", "StopIt"}) {
            Button(button)->click();
        }
    };
    GetFile(std::nullopt);
    EXPECT_EQ(dial.filtersShown.size(), 2U);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(ListItems().isEmpty());
}

TEST_F(QuorvelTest, GetFileCancelPlayWithNoFileEverChosenDisablesAll) {
    // Cancelling turns "Midi file" on even though no file was ever chosen. The click on it then
    // fails to start, which turns it off and sets the tooltip.
    GetFile(std::nullopt);
    EXPECT_EQ(window.CurrentFile(), "");
    Click("FileGet");
    EXPECT_EQ(States(), "----");
    EXPECT_EQ(media.log.alive, 0);
    EXPECT_EQ(Button("FileGet")->toolTip(), "Not a playable MIDI file");
    EXPECT_TRUE(Button("ResetIt")->isEnabled());
}

TEST_F(QuorvelTest, PlaybackProblemTooltipClearsAfterASuccess) {
    const QString bad = WriteFile(QStringLiteral("bad.mid"), Raw("not music"));
    // Tells the fake player to refuse this path; otherwise it would play the file whatever it
    // contains.
    media.log.unplayable.insert(file_names::ToPath(bad));
    GetFile(bad);
    Click("FileGet");
    EXPECT_EQ(Button("FileGet")->toolTip(), "Not a playable MIDI file");
    GetFile(MidiFile());
    Click("FileGet");
    EXPECT_EQ(Button("FileGet")->toolTip(), "Use Get file to choose a file to play again");
}

// A failed start drops the earlier graph but does not touch the timer. The next tick therefore
// finds no graph, and it must switch the timer off without asking the player anything.
TEST_F(QuorvelTest, FailedStartWhilePollingLeavesTimerThenPollEndsWithoutTheGraph) {
    GetFile(MidiFile());
    Click("FileGet");
    const QString bad = WriteFile(QStringLiteral("bad.mid"), Raw("x"));
    media.log.unplayable.insert(file_names::ToPath(bad));
    GetFile(bad);
    Click("FileGet");
    EXPECT_EQ(States(), "---+");  // the timer is left as it was
    EXPECT_EQ(media.log.alive, 0);
    // A copy, since auto drops the reference; with a reference the comparison below would set the
    // log against itself.
    const auto callsAfterFailure = Calls();
    // With a tick each 100 ms, the 2000 ms limit allows about twenty, which leaves room for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Timer()->isActive(); }, 2000));
    EXPECT_EQ(Calls(), callsAfterFailure);  // no graph was asked anything
}

TEST_F(QuorvelTest, StopPlayStopsTheGraphAndKeepsScan) {
    GetFile(MidiFile());
    Click("FileGet");
    Click("StopIt");
    EXPECT_EQ(States(), "-+--");
    // Destroying a graph is logged too, so "stop 1" as the last entry also shows that the graph
    // was not dropped.
    EXPECT_EQ(Calls().back(), "stop 1");
    EXPECT_EQ(media.log.alive, 1);  // kept until the next start or the end
}

TEST_F(QuorvelTest, EndOfPieceTurnsTheTimerOffAndLeavesStopEnabled) {
    GetFile(MidiFile());
    Click("FileGet");
    // The poll takes a position that has reached the duration as the end of the piece, stops the
    // graph and switches the timer off.
    media.log.position = media.log.duration;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Timer()->isActive(); }, 2000));
    EXPECT_EQ(States(), "-++-");
    EXPECT_EQ(Calls().back(), "stop 1");
    Click("StopIt");  // stops the finished graph once more
    EXPECT_EQ(States(), "-+--");
    EXPECT_EQ(Calls().back(), "stop 1");
}

// The graph can fail in two places, in the timer's poll and in the "Stop Play" click. In both the
// window must let go of the graph and carry on.
TEST_F(QuorvelTest, AGraphThatFailsIsDroppedInsteadOfEndingTheProgram) {
    GetFile(MidiFile());
    Click("FileGet");
    media.log.broken = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Timer()->isActive(); }, 2000));
    EXPECT_EQ(States(), "-++-");  // the poll took it for the end of the piece
    EXPECT_EQ(media.log.alive, 0);

    media.log.broken = false;
    // Cancelling keeps the file and turns "Midi file" on again, so the next click builds a second
    // graph for the same song.
    GetFile(std::nullopt);
    Click("FileGet");
    ASSERT_EQ(media.log.alive, 1);
    media.log.broken = true;
    Click("StopIt");
    EXPECT_EQ(States(), "-+--");
    EXPECT_EQ(media.log.alive, 0);
}

TEST_F(QuorvelTest, SecondFileStopsTheFirstAndCancelReplaysFromTheStart) {
    const QString first = MidiFile(QStringLiteral("first.mid"));
    const QString second = MidiFile(QStringLiteral("second.mid"));
    GetFile(first);
    Click("FileGet");
    GetFile(second);
    Click("FileGet");
    GetFile(std::nullopt);
    Click("FileGet");
    // The old graph is destroyed before the next is created, so two never exist together, and no
    // stop is asked for in between. Replaying after Cancel makes a third graph for the second file
    // and does not reuse the finished one.
    EXPECT_EQ(
        Calls(),
        (std::vector<std::string>{
            "create 1", "render 1 " + file_names::ToPath(first).string(), "run 1", "destroy 1",
            "create 2", "render 2 " + file_names::ToPath(second).string(), "run 2", "destroy 2",
            "create 3", "render 3 " + file_names::ToPath(second).string(), "run 3"}));
}

TEST_F(QuorvelTest, ScanListsTheLinesInOrderAndOnlyOnce) {
    const QString song = MidiFile();
    GetFile(song);
    Click("FileGet");
    Click("FileScan");
    EXPECT_EQ(ListItems(), kSongLines);
    // A second click before the next "Get file" does not scan again, even a changed file.
    WriteFile(QStringLiteral("song.mid"), Header(0, 1));
    Click("FileScan");
    EXPECT_EQ(ListItems(), kSongLines);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(States(), "-+++");
}

// Scanning stays available from the first song's playback, and it must read the file chosen now,
// not the one still playing. The new file's text of type 2 is also listed as a title, and its
// track count of 1 is shown as 0.
TEST_F(QuorvelTest, AfterGetFileScanWorksOnTheNewFileBeforeItIsPlayed) {
    GetFile(MidiFile());
    Click("FileGet");
    Click("FileScan");
    GetFile(WriteFile(QStringLiteral("other.mid"), Header(0, 1) + TextEvent(2, "Notice")));
    EXPECT_TRUE(ListItems().isEmpty());
    Click("FileScan");
    EXPECT_EQ(ListItems(),
              (QStringList{"File Format = 0  [Midi 0] ", "Total Tracks =  0 ", "Title: Notice  "}));
}

TEST_F(QuorvelTest, RefusedHeaderShowsTheMessageThenDisablesPlayAndScan) {
    GetFile(MidiFile());
    Click("FileGet");
    // A Standard MIDI File begins with "MThd", so these RIFF bytes can be read but are refused as
    // a header.
    GetFile(WriteFile(QStringLiteral("fake.mid"), Raw("RIFF....WAVEfmt ")));
    std::string statesWhileShown;
    // Samples the buttons while the message is up: after a refused scan they may change only once
    // the user has closed it.
    messages.whileShown = [&] { statesWhileShown = States(); };
    Click("FileScan");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Brindal");
    EXPECT_EQ(messages.shown[0].text, "Non .MID file or corrupted file\nBad File Mode");
    EXPECT_EQ(statesWhileShown, "++-+");  // as "Get file" left them
    EXPECT_EQ(States(), "---+");
    EXPECT_TRUE(ListItems().isEmpty());

    GetFile(MidiFile(QStringLiteral("good.mid")));
    // A new choice brings back "Midi file" but not "Scan File", which has to wait for a successful
    // start. The timer is still on from the first song.
    EXPECT_EQ(States(), "+--+");
}

// A file of no bytes can be read, so it must get the message for a wrong format and not the one
// for a failed read.
TEST_F(QuorvelTest, EmptyFileIsRefusedAsNotMidi) {
    GetFile(WriteFile(QStringLiteral("empty.mid"), {}));
    Click("FileGet");  // the fake plays anything that exists
    Click("FileScan");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Non .MID file or corrupted file\nBad File Mode");
    EXPECT_EQ(States(), "--++");
}

TEST_F(QuorvelTest, FileThatCannotBeReadSaysSoAndDisablesPlayAndScan) {
    const QString song = MidiFile();
    GetFile(song);
    Click("FileGet");
    // Removed after the start, because playing is what enables the scan; the failure then falls on
    // the scan alone.
    ASSERT_TRUE(QFile::remove(song));
    Click("FileScan");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Brindal");
    const QStringList text = messages.shown[0].text.split('\n');
    ASSERT_EQ(text.size(), 2);
    EXPECT_EQ(text[0], "Could not read the file \"song.mid\".");
    // The second line gives the reason, which is checked here only for being present.
    EXPECT_FALSE(text[1].isEmpty());
    EXPECT_EQ(States(), "--++");

    GetFile(folder.Path());  // a folder is no file either
    Click("FileGet");        // the fake plays anything
    Click("FileScan");
    EXPECT_EQ(messages.shown.size(), 2u);
}

// Named on the command line or dropped, a file is chosen as "Get file" would choose it, and the
// dialog is told, so that the next "Get file" opens in its folder.
TEST_F(QuorvelTest, AFileOpenedFromOutsideIsChosenAndTheDialogToldOfIt) {
    GetFile(MidiFile());
    Click("FileGet");
    const QString other = MidiFile(QStringLiteral("other.mid"));
    window.OpenFile(other);
    EXPECT_EQ(window.CurrentFile(), other);
    EXPECT_EQ(States(), "++-+");  // as after "Get file": the music plays on
    EXPECT_EQ(dial.chosenElsewhere, std::vector<QString>{other});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dial.filtersShown.size(), 1u);  // only "Get file" showed the dialog
}

// A file from outside the dialog that neither plays nor scans is reported at once, as its scan
// would report it, and "Midi file" and "Scan File" stay off until another file is chosen.
TEST_F(QuorvelTest, AFileFromOutsideThatCannotBeUsedIsReportedAtOnce) {
    const QString device =
        QStringLiteral("The path names a device, pipe or socket, not a regular file.");
    struct Case {
        const char* what;
        QString file;
        QString text;
    };
    // The device and the FIFO must be refused by their kind, before any reading: /dev/zero never
    // ends, and opening a FIFO that has no writer can wait for ever.
    const std::vector<Case> cases = {
        {"a missing file", DialogName(folder.Path()) + "/missing.mid",
         "Could not read the file \"missing.mid\".\nThe file does not exist."},
        {"a folder", DialogName(folder.Path()),
         "Could not read the file \"" + DialogName(folder.Path().filename()) +
             "\".\nThe path names a folder, not a file."},
#ifndef _WIN32
        // A named pipe on Windows lives outside the folders, under another reason.
        {"a FIFO", DialogName(folder.MakeFifo("pipe.mid")),
         "Could not read the file \"pipe.mid\".\n" + device},
#endif
        {"an endless device", QStringLiteral("/dev/zero"),
         "Could not read the file \"zero\".\n" + device},
        {"a file of text", WriteFile(QStringLiteral("notes.mid"), Raw("Not a MIDI file")),
         "Non .MID file or corrupted file\nBad File Mode"},
    };
    // The cases share one window, so those after the first also show that an earlier refusal does
    // not hinder the next report.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string statesWhileShown;
        messages.whileShown = [&] { statesWhileShown = States(); };
        window.OpenFile(c.file);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().title, "Brindal");
        EXPECT_EQ(messages.shown.back().text, c.text);
        EXPECT_EQ(statesWhileShown, "----");
        EXPECT_EQ(States(), "----");
        // The refused file still becomes the current one, although it can be neither played nor
        // scanned.
        EXPECT_EQ(window.CurrentFile(), c.file);
        EXPECT_EQ(Button("FileScan")->toolTip(),
                  "Use Get file to choose a file, then play it, to make Scan File available");
    }
    // One message for each case: none was reported twice.
    EXPECT_EQ(messages.shown.size(), cases.size());
    window.OpenFile(MidiFile());
    EXPECT_EQ(States(), "+---");
}

TEST_F(QuorvelTest, NamesOutsideAsciiReachTheScanAndThePlayerUnchanged) {
    // A name with an umlaut, a dash outside Latin-1 and an extension in capitals, so a narrowing
    // or a change of case on the way would show.
    const QString song = MidiFile(QString::fromUtf8("Lied f\xC3\xBCr Anna \xE2\x80\x93 1.MID"));
    GetFile(song);
    Click("FileGet");
    Click("FileScan");
    EXPECT_EQ(ListItems(), kSongLines);
#ifdef _WIN32
    // The player's path holds the name in UTF-16, which its narrow form gives as UTF-8.
    EXPECT_EQ(Calls()[1], "render 1 " + song.toStdString());
#else
    // Entry 0 is the creation and entry 1 the render call. The expected bytes come from Qt's own
    // encoding of file names, the form the file system uses here.
    EXPECT_EQ(Calls()[1], "render 1 " + QFile::encodeName(song).toStdString());
#endif
}

// Closing destroys the graph directly, so the log must hold no stop, unlike after a click on "Stop
// Play".
TEST_F(QuorvelTest, ClosingTheWindowDropsTheMusicWithoutStoppingIt) {
    GetFile(MidiFile());
    Click("FileGet");
    EXPECT_TRUE(window.close());
    EXPECT_EQ(media.log.alive, 0);
    EXPECT_FALSE(Called("stop 1"));
    EXPECT_FALSE(window.isVisible());
}

// The Exit button must end as closing does: the window gone and no graph left alive.
TEST_F(QuorvelTest, ExitClosesTheWindowAndDropsTheMusic) {
    GetFile(MidiFile());
    Click("FileGet");
    Click("ExitUs");
    EXPECT_EQ(media.log.alive, 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace brindal::window
