/*
 * Paints scroll bars in fixed colours and installs that painting on both bars of a scroll area. A
 * scroll bar is drawn from back to front: the track over the whole bar, then the thumb, then the
 * two arrows. The places of thumb and arrows come from subControlRect(), the same geometry the
 * mouse handling uses, so what is drawn matches what can be clicked. Other complex controls go to
 * the underlying style unchanged.
 */
#include "window/scroll_bar_style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>

namespace brindal::window {

const QColor ScrollBarStyle::kTrack(48, 48, 48);
const QColor ScrollBarStyle::kThumb(192, 192, 0);
const QColor ScrollBarStyle::kActiveThumb(255, 255, 0);
const QColor ScrollBarStyle::kArrow(255, 255, 0);
const QColor ScrollBarStyle::kSpentArrow(128, 128, 0);

namespace {

// The blank left around the thumb and inside the arrow buttons.
constexpr int kInset = 2;

// A triangle pointing in the direction the button scrolls.
void DrawArrow(QPainter& painter, const QRectF& button, Qt::ArrowType direction,
               const QColor& colour) {
    // Half the triangle's base: a 16 by 16 button gives 16 / 2 - 2 = 6, so an arrow 12 across and
    // 6 deep. A button 4 pixels or less on its shorter side gets no arrow.
    const qreal size = std::min(button.width(), button.height()) / 2.0 - kInset;
    if (size <= 0) {
        return;
    }
    const QPointF c = button.center();
    QPolygonF triangle;
    switch (direction) {
        case Qt::UpArrow:
            triangle << QPointF(c.x() - size, c.y() + size / 2)
                     << QPointF(c.x() + size, c.y() + size / 2) << QPointF(c.x(), c.y() - size / 2);
            break;
        case Qt::DownArrow:
            triangle << QPointF(c.x() - size, c.y() - size / 2)
                     << QPointF(c.x() + size, c.y() - size / 2) << QPointF(c.x(), c.y() + size / 2);
            break;
        case Qt::LeftArrow:
            triangle << QPointF(c.x() + size / 2, c.y() - size)
                     << QPointF(c.x() + size / 2, c.y() + size) << QPointF(c.x() - size / 2, c.y());
            break;
        // Right, and any direction not named above.
        default:
            triangle << QPointF(c.x() - size / 2, c.y() - size)
                     << QPointF(c.x() - size / 2, c.y() + size) << QPointF(c.x() + size / 2, c.y());
            break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(triangle);
}

}  // namespace

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    // The cast gives null when the option is of another type, and such a call is left to the base
    // style.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The base style paints nothing here, so the track must cover the whole bar, including the
    // ground under the arrows.
    painter->fillRect(bar->rect, kTrack);

    const bool enabled = (bar->state & State_Enabled) != 0;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // When there is nothing to scroll, minimum equals maximum, so both ends count as reached and
    // both arrows are dimmed.
    const bool atStart = bar->sliderValue <= bar->minimum;
    const bool atEnd = bar->sliderValue >= bar->maximum;

    // A disabled bar or one with an empty range shows the bare track without a thumb.
    if (bar->subControls & SC_ScrollBarSlider && enabled && bar->maximum > bar->minimum) {
        // The inset applies only across the bar, so the thumb keeps its full length: on a vertical
        // bar 16 wide it is 12 wide.
        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget)
                                .adjusted(horizontal ? 0 : kInset, horizontal ? kInset : 0,
                                          horizontal ? 0 : -kInset, horizontal ? -kInset : 0);
        // The active part alone is not enough; the bar must also be under the pointer or pressed
        // for the bright colour.
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) != 0 &&
                            (bar->state & (State_MouseOver | State_Sunken)) != 0;
        painter->fillRect(thumb, active ? kActiveThumb : kThumb);
    }
    const struct {
        SubControl part;
        Qt::ArrowType direction;
        bool spent;
    } buttons[] = {
        {SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow, atStart},
        {SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow, atEnd},
    };
    for (const auto& button : buttons) {
        if (bar->subControls & button.part) {
            const QRect place = subControlRect(control, bar, button.part, widget);
            DrawArrow(*painter, place, button.direction,
                      enabled && !button.spent ? kArrow : kSpentArrow);
        }
    }
    // Undoes the antialiasing hint and the pen and brush that DrawArrow() sets.
    painter->restore();
}

void UseReadableScrollBars(QAbstractScrollArea& area) {
    auto* style = new ScrollBarStyle;
    // Made after the scroll bars, so it is deleted after them.
    style->setParent(&area);
    // setStyle() does not take ownership, which is why both bars can share one style and the area
    // has to own it. Only the bars the area has now are styled; one put in later would keep its
    // own style.
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

}  // namespace brindal::window
