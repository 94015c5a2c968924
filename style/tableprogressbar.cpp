/*
 * Draws progress bars that sit in QTableWidget cells as a flat translucent fill with a centred
 * label, and leaves every other progress bar to the base style. wzDrawProgressBarPart first checks
 * the class of the widget's grandparent, then sends the contents and label elements to the two
 * helpers; inside a cell any other element, such as the groove, draws nothing.
 */
#include "style/tableprogressbar.h"

#include "foundation/fixedstring.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextOption>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

void DrawCellBar(const QStyleOption *option, QPainter *painter)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (!bar || bar->rect.isEmpty())
        return;
    const QRect &rect = bar->rect;
    QColor colour = bar->palette.color(QPalette::Current, QPalette::Highlight);
    // Alpha 75 of 255 lets the cell's background show through.
    colour.setAlpha(75);

    // Minimum and maximum both zero is a busy bar: the whole cell is filled.
    if (bar->minimum == 0 && bar->maximum == 0) {
        painter->fillRect(rect, colour);
        return;
    }
    if (bar->progress <= bar->minimum)
        return;

    const std::int64_t span = std::max<std::int64_t>(1, std::int64_t(bar->maximum) - bar->minimum);
    // 64-bit arithmetic keeps the product from overflowing; for minimum 0, maximum 200, progress
    // 50 and a width of 100, filled is 50 * 100 / 200 = 25 pixels. A span of at least 1 avoids
    // dividing by zero when minimum equals maximum.
    const int filled = static_cast<int>((std::int64_t(bar->progress) - bar->minimum) * rect.width() / span);
    // Vertical and right-to-left bars fill from the right end; invertedAppearance flips that.
    bool reverse = bar->orientation == Qt::Vertical || bar->direction == Qt::RightToLeft;
    if (bar->invertedAppearance)
        reverse = !reverse;
    const QRect filledRect = reverse ? QRect(QPoint(rect.right() - filled - 1, rect.top()), QPoint(rect.right() + 1, rect.bottom()))
                                     : QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + filled - 1, rect.bottom()));

    painter->save();
    if (bar->progress == bar->maximum) {
        painter->fillRect(filledRect, colour);
    } else {
        // The moving end stays one pixel short of the bar's share.
        painter->setClipRect(
            QRect(QPoint(filledRect.left() - 1, rect.top() - 1), QPoint(filledRect.right() - 1, rect.bottom() + 1)),
            Qt::IntersectClip);
        painter->fillRect(reverse ? filledRect.adjusted(-2, 0, 0, 0) : filledRect.adjusted(0, 0, 2, 0), colour);
    }
    painter->restore();
}

void DrawCellLabel(const QStyleOption *option, QPainter *painter)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (!bar)
        return;
    painter->save();
    painter->setPen(bar->palette.color(QPalette::Current, QPalette::Text));
    painter->drawText(QRectF(bar->rect), bar->text, QTextOption(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter));
    painter->restore();
}

} // namespace

bool wzIsTableCellWidget(const QWidget *widget)
{
    // Both parent and grandparent must exist before the class name is read.
    if (!widget || !widget->parent() || !widget->parent()->parent())
        return false;
    const CFixedString<25> className(widget->parent()->parent()->metaObject()->className());
    return className == kTableWidgetClassName;
}

void wzDrawProgressBarPart(const QStyle *baseStyle, QStyle::ControlElement element, const QStyleOption *option,
                           QPainter *painter, const QWidget *widget)
{
    if (!wzIsTableCellWidget(widget)) {
        baseStyle->drawControl(element, option, painter, widget);
        return;
    }
    if (element == QStyle::CE_ProgressBarContents)
        DrawCellBar(option, painter);
    else if (element == QStyle::CE_ProgressBarLabel)
        DrawCellLabel(option, painter);
}
