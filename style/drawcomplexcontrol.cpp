#include "style/wzstyle.h"

#include "style/complexcontrols.h"

void wzStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                 QPainter *painter, const QWidget *widget) const
{
    // Nothing to draw from, and fusion would dereference the missing option.
    if (!option)
        return;
    switch (control) {
    case CC_SpinBox:
        wzDrawSpinBox(this, option, painter, widget);
        break;
    case CC_ComboBox:
        wzDrawComboBox(this, option, painter, widget);
        break;
    case CC_ScrollBar:
        wzDrawScrollBar(this, option, painter, widget);
        break;
    case CC_GroupBox:
        wzDrawGroupBox(this, option, painter, widget);
        break;
    default:
        baseStyle()->drawComplexControl(control, option, painter, widget);
        break;
    }
}
