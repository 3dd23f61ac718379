// The painted faces and the icon as the window shows them, at the scale factor the test runs
// at (1, 1.25, 1.5, 2 or 3): every device pixel of a picture has the colour of a picture pixel
// it lies over, so no colour is mixed and the lettering stays sharp, enabled or not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyleOption>
#include <cmath>
#include <iostream>
#include <set>

#include "artwork/qt/sharp_pictures.h"
#include "tests/support/window_driver.h"
#include "window/face_button.h"

namespace brindal::window {
namespace {

// Whether each device pixel of `shown` in `place` has the colour that `design` has at one of
// the picture pixels it covers; how many colours it shows there goes to `colours`.
::testing::AssertionResult ShowsSharply(const QImage& shown, const QRect& place,
                                        const QImage& design, int& colours) {
    std::set<QRgb> seen;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const double across = static_cast<double>(design.width()) / place.width();
    const double down = static_cast<double>(design.height()) / place.height();
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x) {
            const QRgb colour = shown.pixel(place.left() + x, place.top() + y) | 0xFF000000;
            seen.insert(colour);
            bool found = false;
            for (int dy = static_cast<int>(y * down); dy <= std::ceil((y + 1) * down) - 1; ++dy) {
                for (int dx = static_cast<int>(x * across); dx <= std::ceil((x + 1) * across) - 1;
                     ++dx) {
                    found = found || (design.pixel(dx, dy) | 0xFF000000) == colour;
                }
            }
            if (!found && result) {
                result = ::testing::AssertionFailure()
                         << "device pixel (" << x << ", " << y << ") of the picture has a colour "
                         << "of none of the picture pixels it covers";
            }
        }
    }
    colours = static_cast<int>(seen.size());
    return result;
}

// Where a picture of `size` drawn at `at` (logical) lies in device pixels.
QRect DeviceRect(QPoint at, QSize size, qreal ratio) {
    return {qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(size.width() * ratio),
            qRound(size.height() * ratio)};
}

class SharpFacesTest : public ::testing::Test, protected testing::WindowDriver<> {};

TEST_F(SharpFacesTest, EveryFaceAndTheIconAreDrawnInWholeDevicePixels) {
    GetFile(WriteTexts({}));  // every face painted; "Scan File" and "Stop Play" grey
    const qreal ratio = window.devicePixelRatioF();
    ASSERT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // The whole window, as it shows: a button may lie at a fractional device pixel.
    const QImage all = window.grab().toImage();
    for (const char* name : {"ResetIt", "FileGet", "FileScan", "StopIt", "ExitUs"}) {
        SCOPED_TRACE(name);
        auto* button = static_cast<FaceButton*>(Button(name));
        const QImage shown = button->grab().toImage();
        QImage design = artwork::qt::ButtonFace(*button);
        ASSERT_FALSE(design.isNull());
        if (!button->isEnabled()) {
            // Grey as Qt makes a disabled icon, pixel by pixel.
            QStyleOption option;
            option.palette = QApplication::palette();
            design = button->style()
                         ->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(design), &option)
                         .toImage();
        }
        int colours = 0;
        EXPECT_TRUE(ShowsSharply(shown,
                                 DeviceRect(button->PictureRect().topLeft(), design.size(), ratio),
                                 design, colours));
        std::set<QRgb> whole;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                whole.insert(shown.pixel(x, y));
            }
        }
        std::cout << name << " at " << ratio << ": " << colours << " colours in the picture, "
                  << whole.size() << " on the whole button\n";
    }
    auto* pico = window.findChild<QLabel*>(QStringLiteral("Pico"));
    const QImage icon = artwork::qt::PaintIconImage();
    int colours = 0;
    EXPECT_TRUE(ShowsSharply(pico->grab().toImage(), DeviceRect({0, 0}, icon.size(), ratio), icon,
                             colours));
    EXPECT_TRUE(ShowsSharply(all, DeviceRect(pico->pos(), icon.size(), ratio), icon, colours))
        << "in the window";
}

}  // namespace
}  // namespace brindal::window
