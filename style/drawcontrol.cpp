#include "style/wzstyle.h"

void wzStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}
