#include "style/wzstyle.h"

#include "style/drawinghelpers.h"
#include "style/tabshape.h"

#include <QStyleOption>

void wzStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    if (element == CE_TabBarTabShape && option) {
        const QColor highlightMix =
            wzMixColors(option->palette.button().color(), option->palette.highlight().color(), 58);
        wzDrawTabShape(*this, highlightMix, option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
