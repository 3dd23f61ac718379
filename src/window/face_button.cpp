#include "window/face_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    const bool framed = ShowsFace() && hasFocus();
    if (framed) {
        // The frame stands for the style's thin focus line, which is hard to see on the face.
        option.state &= ~QStyle::State_HasFocus;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
    if (framed) {
        const QRect outer = FocusFrameRect();
        const QRect inner = outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
        const QRegion frame = QRegion(outer).subtracted(QRegion(inner));
        for (const QRect& part : frame) {
            painter.fillRect(part, kFrameColour);
        }
    }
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
