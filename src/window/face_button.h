#pragma once

#include <QPushButton>

class QPainter;
class QStyleOptionButton;

namespace brindal::window {

// A command button that may show a painted face instead of its caption.
//
// While it shows a face and has the focus, a frame in the window's yellow surrounds the
// picture, in the margin between the picture and the button's edge, so that the focus reads
// plainly on the dark blue without touching a pixel of the face. Return and Enter press the
// focused button as Space does.
class FaceButton : public QPushButton {
  public:
    FaceButton(const QString& caption, QWidget* parent);

    // Where the face's picture lies on the button.
    QRect PictureRect() const;
    // The focus frame's outer edge.
    QRect FocusFrameRect() const;
    // The font the caption is drawn in: the button's own, made smaller where the caption would
    // otherwise not fit inside the button.
    QFont CaptionFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool ShowsFace() const;
    void DrawFace(QPainter& painter, const QStyleOptionButton& option);
};

}  // namespace brindal::window
