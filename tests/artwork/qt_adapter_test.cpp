/*
 * Checks the step from painted pixels to Qt images, pixmaps, icons and buttons. A face is painted
 * onto an ImageSurface, its image is turned into a pixmap or icon for a given screen ratio, and
 * the device pixels are compared with the row text the face came from. One canvas serves several
 * faces in turn, so the tests also make sure that a picture already handed out does not change
 * with the next painting. The last button test looks for the face in a grab of a shown widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "artwork/faces.h"
#include "artwork/icon_rows.h"
#include "artwork/painter.h"
#include "artwork/qt/image_surface.h"
#include "artwork/qt/sharp_pictures.h"
#include "tests/support/expected_colours.h"

namespace brindal::artwork::qt {
namespace {

using testing::ExpectedColour;

// qRgb sets full opacity and QImage::pixel returns the alpha too, so a match also means that the
// pixel is opaque.
QRgb Expected(char c) {
    const Rgb colour = ExpectedColour(c);
    return qRgb(colour.red, colour.green, colour.blue);
}

// Compares an image, enlarged by a whole factor, with the row text: every picture pixel must be
// a factor x factor block of its own colour.
template <typename Rows>
void ExpectPicture(const QImage& image, const Rows& rows, int factor = 1) {
    ASSERT_EQ(image.height(), static_cast<int>(rows.size()) * factor);
    for (int y = 0; y < image.height(); ++y) {
        // Whole division maps a block of device pixels to one digit: at factor 2, device pixel (5,
        // 3) belongs to digit 2 of row 1.
        const PixelRow row = rows[y / factor];
        ASSERT_EQ(image.width(), static_cast<int>(row.size()) * factor);
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), Expected(row[x / factor]))
                << "device pixel (" << x << ", " << y << ")";
        }
    }
}

ImageSurface MakeCanvas() {
    return ImageSurface(QSize(kFaceWidth, kFaceHeight), Qt::white);
}

TEST(ImageSurface, StartsAndClearsToItsBackColour) {
    ImageSurface surface(QSize(3, 2), QColor(10, 20, 30));
    EXPECT_EQ(surface.Width(), 3);
    EXPECT_EQ(surface.Height(), 2);
    EXPECT_EQ(surface.Image().pixel(2, 1), qRgb(10, 20, 30));
    surface.SetPixel(2, 1, Palette16[12]);
    EXPECT_EQ(surface.Image().pixel(2, 1), qRgb(255, 0, 0));
    surface.Clear();
    EXPECT_EQ(surface.Image().pixel(2, 1), qRgb(10, 20, 30));
}

TEST(ImageSurface, ACopyTakenStaysAsItWasWhenTheNextFaceIsPainted) {
    ImageSurface canvas = MakeCanvas();
    PaintFace(canvas, kResetItFace);
    // Copies of a QImage share their pixels until one is written to, so painting the next face
    // must not write into the buffer this copy still holds.
    const QImage first = canvas.Image();
    PaintFace(canvas, kFileGetFace);
    ExpectPicture(first, kResetItFace);
    ExpectPicture(canvas.Image(), kFileGetFace);
}

TEST(SharpPixmap, CoversTheDevicePixelsWithTheNearestPicturePixels) {
    ImageSurface canvas = MakeCanvas();
    PaintFace(canvas, kStopItFace);
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap pixmap = SharpPixmap(canvas.Image(), ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        // The size on screen stays 50 x 20 at every ratio while the device pixels grow, at 2.0 to
        // 100 x 40.
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(50, 20));
        ExpectPicture(pixmap.toImage(), kStopItFace, static_cast<int>(ratio));
    }
    // At 1.5 the picture pixels alternate between one and two device pixels, each taking the
    // picture pixel under its centre.
    const QImage shown = SharpPixmap(canvas.Image(), 1.5).toImage();
    ASSERT_EQ(shown.size(), QSize(75, 30));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 75; ++x) {
            // The centre of device pixel x lies at x + 0.5, which divided by 1.5 is (2x + 1) / 3.
            // Device pixels 0, 1, 2 and 3 thus take picture pixels 0, 1, 1 and 2.
            ASSERT_EQ(shown.pixel(x, y), Expected(kStopItFace[(2 * y + 1) / 3][(2 * x + 1) / 3]))
                << "device pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(SharpIcon, GivesEachScreenItsWholePixelVersionAndADisabledOne) {
    ImageSurface canvas = MakeCanvas();
    PaintFace(canvas, kFileScanFace);
    const QIcon icon = SharpIcon(canvas.Image());
    // The size asked for is in device-independent pixels; the ratio of 2 turns it into 100 x 40
    // device pixels.
    const QPixmap normal = icon.pixmap(QSize(50, 20), 2.0);
    EXPECT_EQ(normal.size(), QSize(100, 40));
    EXPECT_EQ(normal.deviceIndependentSize(), QSizeF(50, 20));
    ExpectPicture(normal.toImage(), kFileScanFace, 2);
    ExpectPicture(icon.pixmap(QSize(50, 20), 1.0).toImage(), kFileScanFace, 1);

    const QImage disabled = icon.pixmap(QSize(50, 20), 2.0, QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(100, 40));
    // Both are brought to one format first, so that a difference in format alone cannot count as a
    // different picture.
    EXPECT_NE(disabled.convertToFormat(QImage::Format_RGB32),
              normal.toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(SetButtonFace, ReplacesTheCaptionButKeepsItAsTheAccessibleName) {
    QPushButton button("Get file");
    ImageSurface canvas = MakeCanvas();
    PaintButtonFace(canvas, button, kResetItFace);
    // The second painting finds the caption already empty and must not replace the accessible name
    // with that empty text.
    PaintButtonFace(canvas, button, kResetItFace);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.accessibleName(), "Get file");
    EXPECT_EQ(button.iconSize(), QSize(50, 20));
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(0, 0, 128));
    ExpectPicture(button.icon().pixmap(QSize(50, 20), 1.0).toImage(), kResetItFace);
}

TEST(SetButtonFace, TheFirstButtonKeepsItsFaceWhenTheNextIsPainted) {
    QPushButton play("Midi file");
    QPushButton scan("Scan File");
    ImageSurface canvas = MakeCanvas();
    // Both buttons are painted from one canvas, so the first icon must hold on to its own pixels
    // when the canvas is painted over.
    PaintButtonFace(canvas, play, kFileGetFace);
    PaintButtonFace(canvas, scan, kFileScanFace);
    ExpectPicture(play.icon().pixmap(QSize(50, 20), 1.0).toImage(), kFileGetFace);
    ExpectPicture(scan.icon().pixmap(QSize(50, 20), 1.0).toImage(), kFileScanFace);
}

// Finds the picture among the device pixels of a grabbed widget.
bool Contains(const QImage& grabbed, const QImage& picture) {
    // One common format on both sides makes the comparison below one of colours, without alpha.
    const QImage haystack = grabbed.convertToFormat(QImage::Format_RGB32);
    const QImage needle = picture.convertToFormat(QImage::Format_RGB32);
    // Tries every place where the picture fits whole: 50 x 20 within 65 x 32 gives 16 columns by
    // 13 rows of positions. A picture larger than the grab has none, and the answer is false.
    for (int y = 0; y + needle.height() <= haystack.height(); ++y) {
        for (int x = 0; x + needle.width() <= haystack.width(); ++x) {
            if (haystack.copy(x, y, needle.width(), needle.height()) == needle) {
                return true;
            }
        }
    }
    return false;
}

// Run once as it is and once more with QT_SCALE_FACTOR=2, which stands in for a HiDPI screen.
TEST(SetButtonFace, AShownButtonDrawsTheFaceInWholePixelsEnabledOrNot) {
    ImageSurface canvas = MakeCanvas();
    PaintFace(canvas, kStopItFace);
    const QIcon expected = SharpIcon(canvas.Image());
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QPushButton button("Stop Play");
        button.resize(65, 32);
        button.setEnabled(enabled);
        SetButtonFace(button, canvas.Image());
        button.show();
        // Lets Qt handle the events that showing the button has queued before the button is
        // grabbed.
        QApplication::processEvents();
        const QPixmap grabbed = button.grab();
        // Without the variable the ratio is taken as 1. The grab has to agree, or the picture
        // sought would have the wrong size.
        const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        ASSERT_EQ(grabbed.devicePixelRatio(), ratio);
        const QImage picture =
            expected.pixmap(QSize(50, 20), ratio, enabled ? QIcon::Normal : QIcon::Disabled)
                .toImage();
        ASSERT_EQ(picture.size(), QSize(50, 20) * ratio);
        // Only the enabled picture has the colours of the row text. The disabled one is held
        // against the icon's own disabled version, through the search in the grab.
        if (enabled) {
            ExpectPicture(picture, kStopItFace, static_cast<int>(ratio));
        }
        EXPECT_TRUE(Contains(grabbed.toImage(), picture));
    }
}

TEST(WindowIcon, IsThePaintedIconAtWholePixelSizes) {
    const QImage painted = PaintIconImage();
    ExpectPicture(painted, kIconRows);
    const QIcon icon = WindowIcon(painted);
    const QList<QSize> sizes = icon.availableSizes();
    for (int factor : {1, 2, 4, 8}) {
        SCOPED_TRACE(factor);
        const QSize size(32 * factor, 32 * factor);
        // The icon must list the size itself, not merely produce something when asked for it. The
        // factors give 32, 64, 128 and 256 pixels a side.
        EXPECT_TRUE(sizes.contains(size));
        ExpectPicture(icon.pixmap(size, 1.0).toImage(), kIconRows, factor);
    }
}

}  // namespace
}  // namespace brindal::artwork::qt
