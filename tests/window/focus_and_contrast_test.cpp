// What the user sees of focus and scroll bars, grabbed from the real window on an X server:
// "Get file" focused at start, a plainly visible focus frame that leaves the faces' pixels
// alone, Return and Enter pressing the focused button, and scroll bars with WCAG 2.1 non-text
// contrast (3:1) on the black list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "artwork/faces.h"
#include "file_names/qt/paths.h"
#include "tests/support/expected_colours.h"
#include "tests/support/window_driver.h"

namespace brindal::window {
namespace {

double Luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QColor kFaceBackground(0, 0, 128);

class FocusAndContrastTest : public ::testing::Test, protected testing::WindowDriver<> {
  protected:
    FocusAndContrastTest() {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Where the face's picture lies in a grab of `button`: found by its pixels.
    static std::optional<QPoint> FindFace(const QImage& shown, const artwork::FaceRows& rows) {
        for (int top = 0; top + artwork::kFaceHeight <= shown.height(); ++top) {
            for (int left = 0; left + artwork::kFaceWidth <= shown.width(); ++left) {
                if (ShowsFaceAt(shown, rows, {left, top})) {
                    return QPoint(left, top);
                }
            }
        }
        return std::nullopt;
    }
    static bool ShowsFaceAt(const QImage& shown, const artwork::FaceRows& rows, QPoint at) {
        for (int y = 0; y < artwork::kFaceHeight; ++y) {
            for (int x = 0; x < artwork::kFaceWidth; ++x) {
                const artwork::Rgb want = brindal::testing::ExpectedColour(rows[y][x]);
                if (shown.pixelColor(at.x() + x, at.y() + y) !=
                    QColor(want.red, want.green, want.blue)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether every point of the picture's outline has, within `reach` pixels straight out
    // from it, a pixel that stands out from the face's dark blue by at least 3:1.
    static bool FramedAllAround(const QImage& shown, const QRect& picture, int reach) {
        const auto standsOut = [&](QPoint from, QPoint step) {
            for (int d = 1; d <= reach; ++d) {
                const QPoint p = from + step * d;
                if (shown.rect().contains(p) &&
                    Contrast(shown.pixelColor(p), kFaceBackground) >= 3.0) {
                    return true;
                }
            }
            return false;
        };
        for (int x = picture.left(); x <= picture.right(); ++x) {
            if (!standsOut({x, picture.top()}, {0, -1}) ||
                !standsOut({x, picture.bottom()}, {0, 1})) {
                return false;
            }
        }
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            if (!standsOut({picture.left(), y}, {-1, 0}) ||
                !standsOut({picture.right(), y}, {1, 0})) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(FocusAndContrastTest, GetFileHasAPlainlyVisibleFocusFrameFromTheStart) {
    EXPECT_EQ(QApplication::focusWidget(), Button("ResetIt"));
    const QImage focused = Button("ResetIt")->grab().toImage();
    const auto at = FindFace(focused, artwork::kResetItFace);
    ASSERT_TRUE(at.has_value()) << "the face's pixels changed";
    const QRect picture(*at, QSize(artwork::kFaceWidth, artwork::kFaceHeight));
    EXPECT_TRUE(FramedAllAround(focused, picture, 5));

    // Without the focus the margin is the face's own dark blue, the face the same.
    Button("ExitUs")->setFocus();
    const QImage unfocused = Button("ResetIt")->grab().toImage();
    EXPECT_TRUE(ShowsFaceAt(unfocused, artwork::kResetItFace, *at));
    EXPECT_FALSE(FramedAllAround(unfocused, picture, 3));
}

TEST_F(FocusAndContrastTest, TheFrameFollowsTheFocusOverEveryPaintedFace) {
    dial.answers.push_back(brindal::testing::DialogName(WriteTexts({"Text number 0"})));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // "Get file"
    const std::pair<const char*, const artwork::FaceRows*> faces[] = {
        {"FileGet", &artwork::kFileGetFace}, {"ExitUs", &artwork::kExitUsFace}};
    for (const auto& [name, rows] : faces) {
        SCOPED_TRACE(name);
        Button(name)->setFocus();
        const QImage shown = Button(name)->grab().toImage();
        const auto at = FindFace(shown, *rows);
        ASSERT_TRUE(at.has_value());
        EXPECT_TRUE(FramedAllAround(shown, QRect(*at, QSize(50, 20)), 5));
    }
}

TEST_F(FocusAndContrastTest, ReturnAndEnterPressTheFocusedButton) {
    dial.answers.push_back(brindal::testing::DialogName(WriteTexts({"Text number 0"})));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dial.filtersShown.size(), 1u);  // "Get file" had the focus
    ASSERT_TRUE(Button("FileGet")->isEnabled());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Button("FileGet"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(media.log.calls.size(), 3u);  // create, render, run
    EXPECT_TRUE(Button("StopIt")->isEnabled());
}

// When the button that has the focus turns grey, the focus goes on to the next button that is
// on, but never to "Exit": Space pressed after each change does what the new button does, and
// the program runs on.
TEST_F(FocusAndContrastTest, AButtonTurningGreyHandsTheFocusOnButNeverToExit) {
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        return widget != nullptr ? widget->objectName().toStdString() : std::string("nothing");
    };
    const auto space = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); };
    const std::filesystem::path song = WriteTexts({"Text number 0"});
    const std::filesystem::path fake = folder.WriteText("fake.mid", "RIFF....WAVEfmt ");
    const std::filesystem::path unplayable = folder.WriteText("bad.mid", "not music");
    media.log.unplayable.insert(unplayable);

    // "Midi file" starts the piece: on to "Scan File", which scans.
    GetFile(song);
    Button("FileGet")->setFocus();
    space();
    EXPECT_EQ(focused(), "FileScan");
    space();
    EXPECT_EQ(ListItems().size(), 3);

    // "Stop Play" has no button after it but "Exit": back to "Get file", whose dialog opens.
    Button("StopIt")->setFocus();
    space();
    EXPECT_FALSE(Button("StopIt")->isEnabled());
    EXPECT_EQ(focused(), "ResetIt");
    dial.answers.push_back(brindal::testing::DialogName(unplayable));
    space();
    EXPECT_EQ(dial.filtersShown.size(), 2u);

    // A start that fails turns every button after "Midi file" grey: back to "Get file".
    Button("FileGet")->setFocus();
    space();
    EXPECT_FALSE(Button("FileGet")->isEnabled());
    EXPECT_EQ(focused(), "ResetIt");
    dial.answers.push_back(brindal::testing::DialogName(fake));
    space();
    EXPECT_EQ(dial.filtersShown.size(), 3u);

    // A scan that refuses the file while it plays: on to "Stop Play", which stops.
    Button("FileGet")->setFocus();
    space();
    space();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(focused(), "StopIt");
    space();
    EXPECT_EQ(focused(), "ResetIt");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(FocusAndContrastTest, ScrollBarsReadOnTheBlackList) {
    // Forty rows, the sixth far wider than the list.
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) {
        texts.push_back("Text number " + std::to_string(i) + (i == 5 ? std::string(120, 'w') : ""));
    }
    ScanTexts(texts);
    QScrollBar* vertical = List()->verticalScrollBar();
    QScrollBar* horizontal = List()->horizontalScrollBar();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return vertical->isVisible() && horizontal->isVisible(); }, 3000));
    vertical->setValue(vertical->maximum() / 2);
    horizontal->setValue(horizontal->maximum() / 2);

    for (QScrollBar* bar : {vertical, horizontal}) {
        SCOPED_TRACE(bar == vertical ? "vertical" : "horizontal");
        const QImage shown = bar->grab().toImage();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = bar->invertedAppearance();
        const auto part = [&](QStyle::SubControl sub) {
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, bar);
        };
        const QRect thumb = part(QStyle::SC_ScrollBarSlider);
        const QRect before = part(QStyle::SC_ScrollBarSubPage);
        ASSERT_FALSE(thumb.isEmpty());
        ASSERT_FALSE(before.isEmpty());
        const QColor thumbColour = shown.pixelColor(thumb.center());
        const QColor trackColour = shown.pixelColor(before.center());
        EXPECT_GE(Contrast(thumbColour, trackColour), 3.0)
            << qPrintable(thumbColour.name()) << " on " << qPrintable(trackColour.name());

        for (const auto sub : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect button = part(sub);
            ASSERT_FALSE(button.isEmpty());
            // The button's own colour is the one most of it shows; its arrow, in the middle
            // half, is the colour that stands out most from that.
            std::map<QRgb, int> counts;
            for (int y = button.top(); y <= button.bottom(); ++y) {
                for (int x = button.left(); x <= button.right(); ++x) {
                    ++counts[shown.pixel(x, y)];
                }
            }
            const QColor ground(
                std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                    return a.second < b.second;
                })->first);
            const QRect middle = button.adjusted(button.width() / 4, button.height() / 4,
                                                 -button.width() / 4, -button.height() / 4);
            double best = 1.0;
            for (int y = middle.top(); y <= middle.bottom(); ++y) {
                for (int x = middle.left(); x <= middle.right(); ++x) {
                    best = std::max(best, Contrast(shown.pixelColor(x, y), ground));
                }
            }
            EXPECT_GE(best, 3.0) << "arrow on " << qPrintable(ground.name());
        }
    }
}

}  // namespace
}  // namespace brindal::window
