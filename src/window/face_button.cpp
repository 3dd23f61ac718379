#include "window/face_button.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "artwork/qt/sharp_pictures.h"

namespace brindal::window {

namespace {

const QColor kFrameColour(255, 255, 0);
constexpr int kFrameWidth = 2;
// The dark blue kept between the picture and the frame.
constexpr int kFrameGap = 2;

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
