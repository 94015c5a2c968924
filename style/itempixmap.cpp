#include "style/wzstyle.h"

#include <QPainter>

// A picture laid out in pixels at 96 DPI reaches a screen of another pixel
// ratio scaled: interpolated, so that it is neither jagged nor blocky.
void wzStyle::drawItemPixmap(QPainter *painter, const QRect &rect, int alignment, const QPixmap &pixmap) const
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QProxyStyle::drawItemPixmap(painter, rect, alignment, pixmap);
    painter->restore();
}
