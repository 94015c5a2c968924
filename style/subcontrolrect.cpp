#include "style/wzstyle.h"

QRect wzStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                              const QWidget *widget) const
{
    return baseStyle()->subControlRect(control, option, subControl, widget);
}
