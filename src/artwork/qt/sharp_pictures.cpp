/*
 * Enlarges small painted images by repeating pixels and puts them on buttons, pixmaps and icons.
 * PaintButtonFace draws on a reusable canvas and passes a snapshot to SetButtonFace, which keeps
 * it as a property of the button for ButtonFace to read back. DevicePixelImage picks pixels itself
 * to allow fractional ratios, while the icon builders enlarge by whole factors.
 */
#include "artwork/qt/sharp_pictures.h"

#include <QPalette>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "artwork/icon_rows.h"
#include "artwork/painter.h"

namespace brindal::artwork::qt {

namespace {

constexpr int kLargestButtonFactor = 4;
// The face a button shows, kept on the button.
constexpr char kFaceProperty[] = "brindalFace";

QImage EnlargeWithoutSmoothing(const QImage& image, int factor) {
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

QImage DevicePixelImage(const QImage& image, qreal devicePixelRatio) {
    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    const QSize device(qRound(image.width() * ratio), qRound(image.height() * ratio));
    // Each device pixel takes the picture pixel under its centre.
    QImage shown(device, QImage::Format_RGB32);
    for (int y = 0; y < device.height(); ++y) {
        // For 20 rows at ratio 1.25 there are 25 device rows: row 2 samples 2.5 * 20 / 25 = 2.0
        // and row 3 samples 2.8, so both show picture row 2. The upper limit keeps the index
        // inside the image.
        const int from_y = std::min(image.height() - 1,
                                    static_cast<int>((y + 0.5) * image.height() / device.height()));
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < device.width(); ++x) {
            const int from_x = std::min(
                image.width() - 1, static_cast<int>((x + 0.5) * image.width() / device.width()));
            line[x] = image.pixel(from_x, from_y);
        }
    }
    shown.setDevicePixelRatio(ratio);
    return shown;
}

QPixmap SharpPixmap(const QImage& image, qreal devicePixelRatio) {
    return QPixmap::fromImage(DevicePixelImage(image, devicePixelRatio));
}

QImage ButtonFace(const QPushButton& button) {
    return button.property(kFaceProperty).value<QImage>();
}

QIcon SharpIcon(const QImage& image) {
    QIcon icon;
    for (int factor = 1; factor <= kLargestButtonFactor; ++factor) {
        QPixmap pixmap = QPixmap::fromImage(EnlargeWithoutSmoothing(image, factor));
        // The tag gives every version the same logical size: 20 pixels at factor 3 become 60, laid
        // out as 20.
        pixmap.setDevicePixelRatio(factor);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QImage PaintIconImage() {
    ImageSurface surface(QSize(kIconSize, kIconSize), ToQColor(Palette16[0]));
    IconPainter painter;
    painter.IconMake(surface);
    return surface.Image();
}

QIcon WindowIcon(const QImage& icon) {
    QIcon windowIcon;
    // These stay untagged, unlike in SharpIcon, so each counts as a larger icon in its own right.
    for (int factor : {1, 2, 4, 8}) {
        windowIcon.addPixmap(QPixmap::fromImage(EnlargeWithoutSmoothing(icon, factor)));
    }
    return windowIcon;
}

void SetButtonFace(QPushButton& button, const QImage& face) {
    // Every "Get file" paints the same faces again. A new icon for an unchanged face would be
    // cached by the style under a new key each time, so memory would grow with every file.
    if (button.property(kFaceProperty).value<QImage>() == face) {
        return;
    }
    button.setProperty(kFaceProperty, face);
    // This has to come before the text is cleared, or the caption would be lost to screen readers;
    // a name set earlier is kept.
    if (button.accessibleName().isEmpty()) {
        button.setAccessibleName(button.text());
    }
    button.setText(QString());
    button.setIcon(SharpIcon(face));
    button.setIconSize(face.size());
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, ToQColor(Palette16[1]));
    button.setPalette(palette);
}

void PaintButtonFace(ImageSurface& canvas, QPushButton& button, const FaceRows& face) {
    PaintFace(canvas, face);
    SetButtonFace(button, canvas.Image());
}

}  // namespace brindal::artwork::qt
