#include "style/wzstyle.h"

#include "style/complexcontrols.h"

#include <QPainter>
#include <QStyleOptionComplex>

namespace {

// Hands the option to a control's drawing when it is of the control's kind
// and not empty; the painter is left as it was found. The parts of a control
// narrower than its buttons reach past it, so the drawing is clipped to it.
template <typename Option>
void DrawAs(void (*draw)(const wzStyle *, const Option &, QPainter *, const QWidget *), const wzStyle *style,
            const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget)
{
    const auto *typed = qstyleoption_cast<const Option *>(option);
    if (!typed || typed->rect.isEmpty())
        return;
    painter->save();
    painter->setClipRect(typed->rect, Qt::IntersectClip);
    draw(style, *typed, painter, widget);
    painter->restore();
}

} // namespace

void wzStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                 QPainter *painter, const QWidget *widget) const
{
    // Nothing to draw from, and fusion would dereference the missing option.
    if (!option)
        return;
    switch (control) {
    case CC_SpinBox:
        DrawAs(wzDrawSpinBox, this, option, painter, widget);
        break;
    case CC_ComboBox:
        DrawAs(wzDrawComboBox, this, option, painter, widget);
        break;
    case CC_ScrollBar:
        DrawAs(wzDrawScrollBar, this, option, painter, widget);
        break;
    case CC_GroupBox:
        DrawAs(wzDrawGroupBox, this, option, painter, widget);
        break;
    default:
        baseStyle()->drawComplexControl(control, option, painter, widget);
        break;
    }
}
