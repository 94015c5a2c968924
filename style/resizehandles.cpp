#include "style/resizehandles.h"

#include "style/metrics.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

void wzDrawSplitter(const QStyleOption *option, QPainter *painter)
{
    const bool hover = (option->state & QStyle::State_MouseOver) && (option->state & QStyle::State_Enabled);
    const QColor colour = hover ? QColor(wzMetrics::kSplitterHoverColour) : option->palette.color(QPalette::Shadow);
    painter->fillRect(option->rect, colour);
}

void wzDrawSizeGrip(const QStyleOption *option, QPainter *painter, const QColor &buttonShadeColour)
{
    const QRect &rect = option->rect;
    const int s = std::min(rect.width(), rect.height());
    if (s <= 0)
        return;
    const QPen lightPen(QBrush(option->palette.color(QPalette::Light)), 1.0, Qt::SolidLine, Qt::SquareCap);
    const QPen darkPen(QBrush(buttonShadeColour.lighter(120)), 1.0, Qt::SolidLine, Qt::SquareCap);

    painter->save();
    // The lines are drawn in the s x s square in the bottom-right corner of
    // the grip, with that square's top-left corner as the origin; their ends
    // reach one pixel past the square, which the clip keeps inside the grip.
    painter->translate(rect.right() + 1 - s, rect.bottom() + 1 - s);
    painter->setClipRect(QRect(0, 0, s, s), Qt::IntersectClip);
    for (int i = 0; i < wzMetrics::kSizeGripLineCount; ++i) {
        const int sy = wzMetrics::kSizeGripLineSpacing * i;
        if (option->direction == Qt::RightToLeft) {
            const int sx = s - wzMetrics::kSizeGripLineSpacing * i;
            painter->setPen(lightPen);
            painter->drawLine(0, sy - 1, sx + 1, s);
            painter->setPen(darkPen);
            painter->drawLine(0, sy, sx, s);
        } else {
            const int sx = wzMetrics::kSizeGripLineSpacing * i;
            painter->setPen(lightPen);
            painter->drawLine(sx - 1, s, s, sy - 1);
            painter->setPen(darkPen);
            painter->drawLine(sx, s, s, sy);
        }
    }
    painter->restore();
}
