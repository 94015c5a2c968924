#include "style/wzstyle.h"

void wzStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
