// The tooltips that say what makes a disabled "Scan File" or "Midi file" available again.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>

#include "tests/support/window_doubles.h"
#include "window/paths.h"
#include "window/quorvel.h"

namespace brindal::window {
namespace {

const QString kScanHint = QStringLiteral("Play the chosen file to make Scan File available");
const QString kPlayAgainHint = QStringLiteral("Use Get file to choose a file to play again");
const QString kNotPlayable = QStringLiteral("Not a playable MIDI file");

class ButtonHintsTest : public ::testing::Test {
  protected:
    ButtonHintsTest() { window.Form_Load(); }

    QPushButton* Button(const char* name) {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    void GetFile(std::optional<QString> path) {
        dial.answers.push_back(std::move(path));
        Click("ResetIt");
    }
    QString WriteFile(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    QString Song() {
        return WriteFile(QStringLiteral("song.mid"), std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
    }

    // "get|scan": each button's tooltip, or "-" for none.
    std::string Hints() {
        const auto tip = [this](const char* name) {
            const QString text = Button(name)->toolTip();
            return text.isEmpty() ? std::string("-") : text.toStdString();
        };
        return tip("FileGet") + "|" + tip("FileScan");
    }
    std::string Expect(const QString& get, const QString& scan) {
        const auto tip = [](const QString& text) {
            return text.isEmpty() ? std::string("-") : text.toStdString();
        };
        return tip(get) + "|" + tip(scan);
    }

    testing::FakeMediaService media;
    testing::FakeFileDialog dial;
    testing::FakeMessageBox messages;
    QTemporaryDir dir;
    Quorvel window{media, dial, messages};
};

TEST_F(ButtonHintsTest, DisabledButtonsSayWhatMakesThemAvailable) {
    EXPECT_EQ(Hints(), Expect({}, kScanHint));  // nothing played yet: no hint on Midi file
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
    GetFile(WriteFile(QStringLiteral("fake.mid"), "RIFF....WAVEfmt "));
    Click("FileScan");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, kScanHint));
}

TEST_F(ButtonHintsTest, TheReasonAStartFailedStaysUntilAStartWorks) {
    const QString bad = WriteFile(QStringLiteral("bad.mid"), "not music");
    media.log.unplayable.insert(ToPath(bad));
    GetFile(bad);
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kNotPlayable, kScanHint));
    GetFile(Song());
    EXPECT_EQ(Hints(), Expect(kNotPlayable, kScanHint));
    Click("FileGet");
    EXPECT_EQ(Hints(), Expect(kPlayAgainHint, {}));
}

}  // namespace
}  // namespace brindal::window
