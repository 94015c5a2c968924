/*
 * Draws rounded tabs, north, south, west or east, and leaves triangular tabs to the base style.
 * FrameOf turns shape and layout direction into unit steps and corner points named as if the base
 * line lay below the tab, so wzDrawTabShape builds its outline lines and fill in those terms
 * alone. Painting is clipped to the tab widened along the bar and, when selected, toward the base
 * line, inside a saved and restored painter state.
 */
#include "style/tabshape.h"

#include "style/brushes.h"
#include "style/metrics.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QVector>

#include <algorithm>

namespace {

// One algorithm draws every rounded tab as if its base lay below it; the
// frame turns "up", "left" and the corners to the tab's real sides.
struct TabFrame
{
    // Unit steps: up points away from the base line, down toward it, left and right along the bar
    // in reading order.
    QPoint up, down, left, right;
    // Corners in the same terms: top is the side away from the base, left the side where reading
    // starts.
    QPoint topLeft, topRight, bottomLeft, bottomRight;
};

TabFrame FrameOf(QTabBar::Shape shape, Qt::LayoutDirection direction, const QRect &r)
{
    const bool rightToLeft = direction == Qt::RightToLeft;
    const QPoint towardRight = rightToLeft ? QPoint(-1, 0) : QPoint(1, 0);
    const int nearX = rightToLeft ? r.right() : r.left();
    const int farX = rightToLeft ? r.left() : r.right();
    switch (shape) {
    case QTabBar::RoundedSouth:
        return {{0, 1}, {0, -1}, -towardRight, towardRight,
                {nearX, r.bottom()}, {farX, r.bottom()}, {nearX, r.top()}, {farX, r.top()}};
    case QTabBar::RoundedWest:
        return {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, r.topLeft(), r.bottomLeft(), r.topRight(), r.bottomRight()};
    case QTabBar::RoundedEast:
        return {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, r.topRight(), r.bottomRight(), r.topLeft(), r.bottomLeft()};
    default:
        return {{0, -1}, {0, 1}, -towardRight, towardRight,
                {nearX, r.top()}, {farX, r.top()}, {nearX, r.bottom()}, {farX, r.bottom()}};
    }
}

QRect Extended(const QRect &rect, const QPoint &toward, int by)
{
    // Grows only the sides the step points to: toward (-1, 0) by 2 gives adjusted(-2, 0, 0, 0),
    // toward (0, 1) by 3 gives adjusted(0, 0, 0, 3).
    return rect.adjusted(std::min(toward.x(), 0) * by, std::min(toward.y(), 0) * by, std::max(toward.x(), 0) * by,
                         std::max(toward.y(), 0) * by);
}

// Where the tab may paint: its rectangle and what it reaches of its neighbours
// and, when selected, of the base line.
QRect PaintableRect(const QStyleOptionTab &tab, const TabFrame &frame)
{
    using namespace wzMetrics;
    const QRect widened = Extended(Extended(tab.rect, frame.left, kTabReachAside), frame.right, kTabReachAside);
    return tab.state & QStyle::State_Selected ? Extended(widened, frame.down, kSelectedTabJoinDown) : widened;
}

bool IsRounded(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth || shape == QTabBar::RoundedWest
        || shape == QTabBar::RoundedEast;
}

} // namespace

void wzDrawTabShape(const wzStyle *style, const QColor &highlightMixColour, const QStyleOption *option,
                    QPainter *painter, const QWidget *widget)
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || tab->rect.isEmpty())
        return;
    if (!IsRounded(tab->shape)) {
        style->baseStyle()->drawControl(QStyle::CE_TabBarTabShape, option, painter, widget);
        return;
    }
    painter->save();

    const bool disabled = !(tab->state & QStyle::State_Enabled);
    const bool selected = tab->state & QStyle::State_Selected;
    const bool mouseOver = (tab->state & QStyle::State_MouseOver) && !selected && !disabled;
    const bool previousSelected = tab->selectedPosition == QStyleOptionTab::PreviousIsSelected;
    const bool leftCornerWidget = tab->cornerWidgets & QStyleOptionTab::LeftCornerWidget;
    const bool first = tab->position == QStyleOptionTab::Beginning || tab->position == QStyleOptionTab::OnlyOneTab;
    const bool atEnd = tab->position == QStyleOptionTab::End || tab->position == QStyleOptionTab::OnlyOneTab;
    const bool atBeginning = first && !leftCornerWidget;
    // Unselected tabs start 3 pixels nearer the base, so the selected one stands taller.
    const int lowerTop = selected ? 0 : 3;
    const int borderThickness = style->proxy()->pixelMetric(QStyle::PM_TabBarBaseOverlap, option, widget);
    // A one-pixel inset at the start of the bar, for an unselected first tab without a left corner
    // widget or a selected first tab with one.
    const int marginLeft = ((atBeginning && !selected) || (selected && leftCornerWidget && first)) ? 1 : 0;
    QBrush border = tab->palette.shadow();
    wzBrushSetAlpha(&border, 0.4);

    TabFrame f = FrameOf(tab->shape, tab->direction, tab->rect);
    // A tab too small for its outline would draw it past its sides.
    painter->setClipRect(PaintableRect(*tab, f), Qt::IntersectClip);
    // The last tab's right corners move one step inward along the bar; the clip was already set
    // from the full rectangle.
    if (atEnd) {
        f.topRight += f.left;
        f.bottomRight += f.left;
    }

    const QLine topLine(f.topLeft + f.right * (marginLeft + (previousSelected ? 0 : 1)) + f.down * lowerTop,
                        f.topRight + f.down * lowerTop + (atEnd || selected ? f.left : QPoint()));
    // A selected tab's left line reaches the bottom corner at the very start of the bar and stops
    // one step higher elsewhere; unselected tabs' side lines stop borderThickness short of the
    // bottom.
    const QPoint leftEndShift = selected ? (atBeginning ? f.down * borderThickness : f.up) : QPoint();
    const QLine leftLine(f.topLeft + f.right * marginLeft + f.down * (lowerTop + 1),
                         f.bottomLeft + f.right * marginLeft + f.up * borderThickness + leftEndShift);
    const QLine rightLine(f.topRight + f.down * (lowerTop + 1), f.bottomRight + f.up * borderThickness);

    if (!disabled) {
        const QPoint start = topLine.p1() + f.down + f.left + (mouseOver ? f.down : QPoint());
        const QPoint end = rightLine.p2();
        if (QRect(start, end).normalized().isValid()) {
            if (selected) {
                // The selected fill, in the window colour, reaches 3 steps past the right line's
                // end toward the base, and the points beside the lines' ends are painted in the
                // same colour.
                painter->fillRect(QRect(start, end + f.left + f.down * 3).normalized(), tab->palette.window());
                painter->setPen(QPen(tab->palette.window(), 0));
                painter->drawPoint(rightLine.p2() + f.down);
                painter->drawPoint(rightLine.p2() + f.down * 2);
                painter->drawPoint(rightLine.p2() + f.down * 2 + f.right);
                if (tab->position != QStyleOptionTab::Beginning) {
                    painter->drawPoint(leftLine.p2() + f.down);
                    painter->drawPoint(leftLine.p2() + f.down * 2);
                    painter->drawPoint(leftLine.p2() + f.down * 2 + f.left);
                }
            } else {
                painter->fillRect(QRect(start, end).normalized(), tab->palette.button());
            }
        }
    }

    QVector<QLine> outline;
    painter->setPen(QPen(border, 0));
    if (selected)
        outline << topLine;
    if (mouseOver) {
        painter->setPen(highlightMixColour);
        // Hover mark two steps below the top, one step longer than the top line at each end.
        painter->drawLine(topLine.p1() + f.down * 2 + f.left, topLine.p2() + f.down * 2 + f.right);
        painter->setPen(QPen(border, 0));
    }
    // Only a selected tab draws its top line; the left line is left out next to a selected tab and
    // the right line is drawn only by the last or selected tab, so between two unselected tabs
    // only the later one's left line is drawn.
    if (!previousSelected)
        outline << leftLine;
    if (atEnd || selected)
        outline << rightLine;
    painter->drawLines(outline);

    painter->restore();
}
