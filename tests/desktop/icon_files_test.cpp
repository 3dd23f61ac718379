// The icon files that the build paints for the desktop's icon theme must show exactly the picture
// the window paints: pixel for pixel at 32 x 32, and whole square blocks of those pixels at the
// larger sizes.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <string>

#include "artwork/icon_rows.h"
#include "artwork/qt/sharp_pictures.h"

namespace {

constexpr int kSize = 32;

// The 16 colours written out afresh from their published RGB values, so that a fault in the
// program's own palette or digit decoding shows up here instead of being copied.
constexpr std::array<QRgb, 16> kColours = {
    qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
    qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
};

QRgb ColourOfDigit(char digit) {
    const std::string digits = "0123456789ABCDEF";
    const auto index = digits.find(digit);
    EXPECT_NE(index, std::string::npos) << "icon rows hold only hexadecimal digits";
    return index == std::string::npos ? kColours[0] : kColours[index];
}

QImage DecodedIconRows() {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        const auto row = brindal::artwork::kIconRows[y];
        EXPECT_EQ(row.size(), static_cast<size_t>(kSize)) << "row " << y;
        for (int x = 0; x < kSize; ++x) {
            image.setPixel(x, y, ColourOfDigit(row[x]));
        }
    }
    return image;
}

QImage LoadIcon(int size) {
    const QString path =
        QStringLiteral(BRINDAL_ICON_DIR "/%1x%1/apps/org.brindal.Brindal.png").arg(size);
    const QImage image(path);
    EXPECT_FALSE(image.isNull()) << "cannot read " << path.toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The first pixel that differs, as text, or empty when the images are the same.
std::string FirstDifference(const QImage& actual, const QImage& expected, int factor) {
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb want = expected.pixel(x / factor, y / factor);
            if (actual.pixel(x, y) != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QColor(actual.pixel(x, y)).name().toStdString() + ", not " +
                       QColor(want).name().toStdString();
            }
        }
    }
    return {};
}

TEST(IconFilesTest, RowsDecodeToTheKnownPicture) {
    const QImage decoded = DecodedIconRows();
    // A few landmarks of the picture: the yellow ground, the dark cyan rim of the glass, the
    // red and blue marks on the lens and the black shadow.
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(decoded.pixel(24, 0), qRgb(0, 128, 128));
    EXPECT_EQ(decoded.pixel(25, 6), qRgb(0, 0, 255));
    EXPECT_EQ(decoded.pixel(25, 3), qRgb(255, 0, 0));
    EXPECT_EQ(decoded.pixel(12, 31), qRgb(0, 0, 0));
}

TEST(IconFilesTest, SmallestFileIsThePaintedIconPixelForPixel) {
    const QImage file = LoadIcon(kSize);
    ASSERT_EQ(file.size(), QSize(kSize, kSize));
    EXPECT_EQ(FirstDifference(file, DecodedIconRows(), 1), "");
    EXPECT_EQ(FirstDifference(file, brindal::artwork::qt::PaintIconImage(), 1), "");
}

class LargerIconFileTest : public testing::TestWithParam<int> {};

TEST_P(LargerIconFileTest, IsAWholePixelEnlargement) {
    const int size = GetParam();
    const QImage file = LoadIcon(size);
    ASSERT_EQ(file.size(), QSize(size, size));
    EXPECT_EQ(FirstDifference(file, DecodedIconRows(), size / kSize), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargerIconFileTest, testing::Values(64, 128, 256));

}  // namespace
