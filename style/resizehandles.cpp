#include "style/resizehandles.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

void wzDrawSplitter(const QStyleOption *option, QPainter *painter)
{
    const bool hover = (option->state & QStyle::State_MouseOver) && (option->state & QStyle::State_Enabled);
    painter->fillRect(option->rect, hover ? QColor(0xcc, 0xcc, 0xcc) : option->palette.color(QPalette::Shadow));
}

void wzDrawSizeGrip(const QStyleOption *option, QPainter *painter, const QColor &buttonShadeColour)
{
    const int x = option->rect.x();
    const int y = option->rect.y();
    const int s = std::min(option->rect.width(), option->rect.height());
    if (s <= 0)
        return;
    const QPen lightPen(QBrush(option->palette.color(QPalette::Light)), 1.0, Qt::SolidLine, Qt::SquareCap);
    const QPen darkPen(QBrush(buttonShadeColour.lighter(120)), 1.0, Qt::SolidLine, Qt::SquareCap);

    painter->save();
    // Into the bottom-right corner of a grip that is not square; s is a
    // coordinate of the moved painter from here on.
    painter->translate(option->rect.width() - s, option->rect.height() - s);
    for (int i = 0; i < 4; ++i) {
        const int sy = y + 4 * i;
        if (option->direction == Qt::RightToLeft) {
            const int sx = x + s - 4 * i;
            painter->setPen(lightPen);
            painter->drawLine(x, sy - 1, sx + 1, s);
            painter->setPen(darkPen);
            painter->drawLine(x, sy, sx, s);
        } else {
            const int sx = x + 4 * i;
            painter->setPen(lightPen);
            painter->drawLine(sx - 1, s, s, sy - 1);
            painter->setPen(darkPen);
            painter->drawLine(sx, s, s, sy);
        }
    }
    painter->restore();
}
