#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace brindal::window {

// Scroll bars that read on the window's black list and yellow text, whatever the desktop's
// style: a dark grey track, a yellow thumb and yellow arrows. The desktop's style still lays
// them out and handles the mouse; only the colours are the program's own.
//
// Contrast by WCAG 2.1 (non-text contrast asks for 3:1): thumb on track 6.8:1 (bright thumb
// while the pointer is on it or drags it: 12.3:1), arrows on their buttons 12.3:1, and a dimmed
// arrow where the list cannot scroll further 3.1:1.
class ScrollBarStyle : public QProxyStyle {
  public:
    static const QColor kTrack;
    static const QColor kThumb;
    static const QColor kActiveThumb;
    static const QColor kArrow;
    static const QColor kSpentArrow;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

// Gives both scroll bars of `area` the colours above, with a style that `area` owns.
void UseReadableScrollBars(QAbstractScrollArea& area);

}  // namespace brindal::window
