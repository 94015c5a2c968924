/*
 * Routes control elements to the style's own drawing helpers and everything else to the base
 * style. The colours are derived once from the option and widget before the switch, and each
 * helper gets only the fields it uses. Every case returns directly.
 */
#include "style/wzstyle.h"

#include "style/buttonrows.h"
#include "style/controlcolours.h"
#include "style/controllabels.h"
#include "style/dockwidgettitle.h"
#include "style/headersection.h"
#include "style/menuitem.h"
#include "style/resizehandles.h"
#include "style/tableprogressbar.h"
#include "style/tabshape.h"

void wzStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    // Nothing here or in fusion can draw without both.
    if (!option || !painter)
        return;
    // Computed even for elements that go on to the base style.
    const wzControlColours colours = wzControlColoursFor(option, widget);

    switch (element) {
    case CE_PushButtonLabel:
        // Push button labels go to QCommonStyle, not to the base style.
        QCommonStyle::drawControl(element, option, painter, widget);
        return;
    case CE_CheckBox:
    case CE_RadioButton:
        wzDrawButtonRow(this, element, option, painter, widget, colours);
        return;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
        // The searchColour member supplies the tint for marked check box labels.
        wzDrawButtonLabel(this, element, option, painter, widget, searchColour);
        return;
    case CE_ComboBoxLabel:
        wzDrawComboBoxLabel(this, baseStyle(), option, painter, widget);
        return;
    case CE_ShapedFrame:
        wzDrawShapedFrame(baseStyle(), option, painter, widget, searchColour);
        return;
    case CE_ProgressBarGroove:
    case CE_ProgressBarContents:
    case CE_ProgressBarLabel:
        // Progress bar parts are drawn with the base style, not with this one.
        wzDrawProgressBarPart(baseStyle(), element, option, painter, widget);
        return;
    case CE_HeaderSection:
        wzDrawHeaderSection(option, painter, colours.lineColour);
        return;
    case CE_Splitter:
        wzDrawSplitter(option, painter);
        return;
    case CE_SizeGrip:
        wzDrawSizeGrip(option, painter, colours.buttonShadeColour);
        return;
    case CE_DockWidgetTitle:
        wzDrawDockWidgetTitle(this, option, painter, widget, colours.lineColour);
        return;
    case CE_TabBarTabShape:
        wzDrawTabShape(this, colours.highlightMixColour, option, painter, widget);
        return;
    case CE_MenuItem:
        wzDrawMenuItem(this, option, painter, widget, colours.controlCornerColour);
        return;
    default:
        // Every other element is left entirely to the base style.
        baseStyle()->drawControl(element, option, painter, widget);
        return;
    }
}
