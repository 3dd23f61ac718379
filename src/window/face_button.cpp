#include "window/face_button.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "artwork/qt/sharp_pictures.h"

namespace brindal::window {

namespace {

const QColor kFrameColour(255, 255, 0);
constexpr int kFrameWidth = 2;
// The dark blue kept between the picture and the frame.
constexpr int kFrameGap = 2;

// How small a caption may be made to fit: still readable on a screen.
constexpr qreal kSmallestCaptionPoints = 6.0;
constexpr int kSmallestCaptionPixels = 8;

bool Fits(const QFont& font, const QString& text, const QRect& room) {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

// A step smaller, or false when the font is as small as a caption may be.
bool Shrink(QFont& font) {
    if (font.pointSizeF() > 0) {
        if (font.pointSizeF() <= kSmallestCaptionPoints) {
            return false;
        }
        font.setPointSizeF(std::max(kSmallestCaptionPoints, font.pointSizeF() - 0.5));
        return true;
    }
    if (font.pixelSize() <= kSmallestCaptionPixels) {
        return false;
    }
    font.setPixelSize(font.pixelSize() - 1);
    return true;
}

}  // namespace

FaceButton::FaceButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

bool FaceButton::ShowsFace() const {
    return text().isEmpty() && !icon().isNull();
}

QRect FaceButton::PictureRect() const {
    return QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), rect());
}

QRect FaceButton::FocusFrameRect() const {
    const int reach = kFrameGap + kFrameWidth;
    return PictureRect().adjusted(-reach, -reach, reach, reach);
}

QFont FaceButton::CaptionFont() const {
    // The buttons keep the size they were designed at, while a desktop's font (GTK's, say) may be
    // far larger than the one they were designed for.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QFont font = this->font();
    while (!Fits(font, text(), room) && Shrink(font)) {
    }
    return font;
}

void FaceButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool face = ShowsFace();
    const bool framed = face && hasFocus();
    if (framed) {
        // The frame stands for the style's thin focus line, which is hard to see on the face.
        option.state &= ~QStyle::State_HasFocus;
    }
    if (!face) {
        painter.setFont(CaptionFont());
    }
    if (face) {
        // The style would draw the icon's next larger version shrunk smoothly at a fractional
        // scale; the face is drawn below instead, for the screen's own device pixels.
        option.icon = QIcon();
    }
    painter.drawControl(QStyle::CE_PushButton, option);
    if (face) {
        DrawFace(painter, option);
    }
    if (framed) {
        const QRect outer = FocusFrameRect();
        const QRect inner = outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
        const QRegion frame = QRegion(outer).subtracted(QRegion(inner));
        for (const QRect& part : frame) {
            painter.fillRect(part, kFrameColour);
        }
    }
}

void FaceButton::DrawFace(QPainter& painter, const QStyleOptionButton& option) {
    const qreal ratio = devicePixelRatioF();
    QImage shown = artwork::qt::DevicePixelImage(artwork::qt::ButtonFace(*this), ratio);
    if (!isEnabled()) {
        // The style's own grey rendering, pixel by pixel so that the face stays sharp, on the
        // application's palette as Qt's icons make it.
        QStyleOption greying(option);
        greying.palette = QGuiApplication::palette();
        shown = style()
                    ->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(shown), &greying)
                    .toImage();
        shown.setDevicePixelRatio(ratio);
    }
    // On a whole device pixel, so that every device pixel of the picture is drawn as it is.
    const QPoint at = PictureRect().topLeft();
    painter.drawImage(QPointF(qRound(at.x() * ratio) / ratio, qRound(at.y() * ratio) / ratio),
                      shown);
}

void FaceButton::keyPressEvent(QKeyEvent* event) {
    // A window that is no dialog has no default button, so Qt leaves these keys unused.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace brindal::window
