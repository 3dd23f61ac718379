// The tooltips that say what makes a disabled "Scan File" or "Midi file" available again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/midi_bytes.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

using testing::Header;
using testing::Raw;

const QString kScanHint = QStringLiteral("Play the chosen file to make Scan File available");
const QString kScanAfterGetHint =
    QStringLiteral("Use Get file to choose a file, then play it, to make Scan File available");
const QString kPlayAgainHint = QStringLiteral("Use Get file to choose a file to play again");
const QString kNotPlayable = QStringLiteral("Not a playable MIDI file");
const QString kNoSound = QStringLiteral("No sound output available");
const QString kScanWithoutSound =
    QStringLiteral("No sound output available: Scan File lists the file without playing it");

class ButtonHintsTest : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    std::filesystem::path Song() { return folder.Write("song.mid", Header(0, 1, 0x60)); }

    // "get|scan": each button's tooltip, or "-" for none.
    std::string Hints() {
        return Expect(Button("FileGet")->toolTip(), Button("FileScan")->toolTip());
    }
    static std::string Expect(const QString& get, const QString& scan) {
        const auto tip = [](const QString& text) {
            return text.isEmpty() ? std::string("-") : text.toStdString();
        };
        return tip(get) + "|" + tip(scan);
    }
};

TEST_F(ButtonHintsTest, DisabledButtonsSayWhatMakesThemAvailable) {
    // Nothing played yet: no hint on "Midi file".
    EXPECT_EQ(Hints(), Expect({}, kScanAfterGetHint));
    GetFile(Song());
    EXPECT_EQ(Hints(), Expect({}, kScanHint));
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, {}));
    Click("StopIt");
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, {}));
    GetFile(std::nullopt);
    EXPECT_EQ(Hints(), Expect({}, {}));
}

TEST_F(ButtonHintsTest, AScanThatRefusesTheFileLeavesBothHints) {
    GetFile(Song());
    Click("FileGet");
    GetFile(folder.Write("fake.mid", Raw("RIFF....WAVEfmt ")));
    Click("FileScan");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, kScanAfterGetHint));
}

// Why a start failed shows while "Midi file" is grey, and goes once a new choice turns it on.
TEST_F(ButtonHintsTest, TheReasonAStartFailedShowsOnlyWhileMidiFileIsGrey) {
    GetFile(std::nullopt);
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kNotPlayable, kScanAfterGetHint));
    GetFile(Song());
    EXPECT_EQ(Hints(), Expect({}, kScanHint));
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, {}));

    // A later refused scan has nothing to do with that start.
    const std::filesystem::path bad = folder.Write("bad.mid", Raw("not music"));
    media.log.unplayable.insert(bad);
    GetFile(bad);
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kNotPlayable, kScanAfterGetHint));
    GetFile(folder.Write("fake.mid", Raw("RIFF....WAVEfmt ")));
    Click("FileGet");
    Click("FileScan");
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, kScanAfterGetHint));
}

// Where there is no sound to play on, a file that would have played is still scanned; the
// rest of the buttons' rules stay as they are.
TEST_F(ButtonHintsTest, WithoutSoundAPlayableFileCanStillBeScanned) {
    media.log.noSoundOutput = true;
    GetFile(WriteTexts({"Piano"}));
    Click("FileGet");
    EXPECT_EQ(States(), "-+--");
    EXPECT_EQ(Hints(), Expect(kNoSound, kScanWithoutSound));
    Click("FileScan");
    ASSERT_EQ(ListItems().size(), 3);
    EXPECT_EQ(Row(0), "File Format = 1  [Midi 1] ");
    EXPECT_TRUE(messages.shown.empty());

    // As after a start that played: "Get file" leaves "Scan File" on.
    GetFile(Song());
    EXPECT_EQ(States(), "++--");
    EXPECT_EQ(Hints(), Expect({}, {}));

    // A file that would not play anyway turns everything grey, as it does with sound.
    const std::filesystem::path bad = folder.Write("bad.mid", Raw("not music"));
    media.log.unplayable.insert(bad);
    GetFile(bad);
    Click("FileGet");
    EXPECT_EQ(States(), "----");
    EXPECT_EQ(Hints(), Expect(kNotPlayable, kScanAfterGetHint));
}

// Without the sound module no file is looked at, so nothing says the file would play.
TEST_F(ButtonHintsTest, WithoutTheSoundModuleTheFileIsNotJudgedPlayable) {
    media.log.noSoundModule = true;
    GetFile(Song());
    Click("FileGet");
    EXPECT_EQ(States(), "----");
    EXPECT_EQ(Hints(), Expect(kNoSound, kScanAfterGetHint));
}

}  // namespace
}  // namespace brindal::window
