/*
 * Paints a whole scroll bar: a window-coloured background, the groove, and the slider's gradient
 * body with its bevel edges and grip lines, followed by the two step buttons with their arrows.
 * Every part's rectangle comes from the style's subControlRect and the colours from a
 * wzComplexColours built from the bar's palette. A part is painted only if its bit is set in
 * subControls. The parts go in that order, so the step buttons are drawn over anything they share
 * pixels with.
 */
#include "style/complexcontrols.h"

#include "style/complexcolours.h"
#include "style/drawinghelpers.h"
#include "style/wzstyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

void DrawGroove(QPainter *painter, const wzComplexColours &colours, const QRect &groove, bool horizontal)
{
    // The groove is filled with no outline, then edged by two lines along its length: top and
    // bottom when horizontal, left and right when vertical.
    painter->setBrush(QBrush(colours.groove));
    painter->setPen(Qt::NoPen);
    painter->drawRect(groove);
    painter->setPen(colours.grooveEdge);
    if (horizontal) {
        painter->drawLine(groove.left(), groove.top(), groove.right(), groove.top());
        painter->drawLine(groove.left(), groove.bottom(), groove.right(), groove.bottom());
    } else {
        painter->drawLine(groove.left(), groove.top(), groove.left(), groove.bottom());
        painter->drawLine(groove.right(), groove.top(), groove.right(), groove.bottom());
    }
}

// Pressed, or hovered while the slider itself is under the mouse, the slider
// is lighter; a button gradient of the palette replaces both.
QGradientStops SliderStops(const QStyleOptionSlider &bar, const wzComplexColours &colours)
{
    // A disabled bar never uses the palette's gradient and is lightened only while sunken.
    const bool sunken = bar.state & QStyle::State_Sunken;
    bool highlighted = sunken;
    if (bar.state & QStyle::State_Enabled) {
        if (const QGradient *buttonGradient = bar.palette.button().gradient())
            return buttonGradient->stops();
        highlighted = sunken
            || ((bar.state & QStyle::State_MouseOver) && (bar.activeSubControls & QStyle::SC_ScrollBarSlider));
    }
    // Lightening is 10% on both stops.
    if (highlighted)
        return {{0.0, colours.sliderLight.lighter(110)}, {1.0, colours.sliderShade.lighter(110)}};
    return {{0.0, colours.sliderLight}, {1.0, colours.sliderShade}};
}

void DrawSliderBody(QPainter *painter, const QStyleOptionSlider &bar, const wzComplexColours &colours,
                    const QRect &slider, bool horizontal)
{
    // The body reaches one pixel back along the bar and is one pixel less across it. The gradient
    // runs across the bar through the centre, top to bottom for a horizontal bar and left to right
    // for a vertical one.
    const QRect r = horizontal ? slider.adjusted(-1, 0, 0, -1) : slider.adjusted(0, -1, -1, 0);
    const QPoint c = r.center();
    QLinearGradient gradient = horizontal ? QLinearGradient(c.x(), r.top(), c.x(), r.bottom())
                                          : QLinearGradient(r.left(), c.y(), r.right(), c.y());
    gradient.setStops(SliderStops(bar, colours));

    if (bar.state & QStyle::State_Enabled)
        painter->setPen(QPen(QBrush(colours.grooveEdge), 0));
    else
        painter->setPen(colours.grooveEdge);
    painter->setBrush(gradient);
    painter->drawRect(r);
}

// Shade along the bottom and right, light along the top and left.
void DrawSliderEdges(QPainter *painter, const QStyleOptionSlider &bar, const wzComplexColours &colours,
                     const QRect &s)
{
    // The offsets follow State_Horizontal: in a horizontal bar the top and bottom lines move one
    // pixel in, in a vertical bar the left and right ones. The light lines are drawn after the
    // shade, so they win at the top-right and bottom-left corners. Example: horizontal s from
    // (10,0) to (40,12) puts shade at y 11 and x 40, and light at y 1 and x 10.
    const bool horizontalState = bar.state & QStyle::State_Horizontal;
    const int sh = horizontalState ? 1 : 0;
    const int sv = horizontalState ? 0 : 1;
    painter->setPen(QPen(QBrush(colours.sliderShade), 0));
    painter->drawLine(s.left() + sv, s.bottom() - sh, s.right() - sv, s.bottom() - sh);
    painter->drawLine(s.right() - sv, s.top() + sh, s.right() - sv, s.bottom() - sh);
    painter->setPen(QPen(QBrush(colours.sliderLight), 0));
    painter->drawLine(s.left() + sv, s.top() + sh, s.right() - sv, s.top() + sh);
    painter->drawLine(s.left() + sv, s.top() + sh, s.left() + sv, s.bottom() - sh);
}

// Three grooved lines across the middle of the slider.
void DrawGrip(QPainter *painter, const QStyleOptionSlider &bar, const wzComplexColours &colours, const QRect &s,
              bool horizontal)
{
    const QPen dark(QBrush(colours.gripDark), 1.0);
    const QPen light(bar.palette.light(), 1.0);
    const QPoint c = s.center();
    // Each offset draws a dark line and then a light line one pixel later, four pixels in from
    // both sides of the slider. Example: centre x 25 in a horizontal bar gives dark at 22, 25 and
    // 28 and light at 23, 26 and 29.
    for (const int i : {-3, 0, 3}) {
        if (horizontal) {
            painter->setPen(dark);
            painter->drawLine(c.x() + i, s.top() + 4, c.x() + i, s.bottom() - 4);
            painter->setPen(light);
            painter->drawLine(c.x() + i + 1, s.top() + 4, c.x() + i + 1, s.bottom() - 4);
        } else {
            painter->setPen(dark);
            painter->drawLine(s.left() + 4, c.y() + i, s.right() - 4, c.y() + i);
            painter->setPen(light);
            painter->drawLine(s.left() + 4, c.y() + i + 1, s.right() - 4, c.y() + i + 1);
        }
    }
}

// A step button looks the same pressed or not; only its arrow may differ.
void DrawStepButton(const wzStyle *style, QPainter *painter, const QStyleOptionSlider &bar,
                    const wzComplexColours &colours, const QRect &button, QStyle::PrimitiveElement arrow,
                    const QWidget *widget)
{
    // Only an enabled button is filled, one pixel inside its outline; a disabled one shows the
    // window fill painted under the whole bar.
    if (bar.state & QStyle::State_Enabled)
        wzFillRect(painter, button.adjusted(1, 1, -1, -1), bar.palette.button());
    painter->setPen(QPen(QBrush(colours.grooveEdge), 0));
    painter->drawLine(button.left(), button.top(), button.right(), button.top());
    painter->drawLine(button.left(), button.bottom(), button.right(), button.bottom());
    painter->drawLine(button.left(), button.top(), button.left(), button.bottom());
    painter->drawLine(button.right(), button.top(), button.right(), button.bottom());

    // The arrow option copies the bar's state, palette and direction, with a rect 3 pixels in from
    // the top-left and 2 from the bottom-right.
    QStyleOption arrowOption = bar;
    arrowOption.rect = QRect(QPoint(button.left() + 3, button.top() + 3),
                             QPoint(button.right() - 2, button.bottom() - 2));
    style->drawPrimitive(arrow, &arrowOption, painter, widget);
}

void DrawStepButtons(const wzStyle *style, QPainter *painter, const QStyleOptionSlider &bar,
                     const wzComplexColours &colours, const QWidget *widget)
{
    // Without SubLine neither button is drawn, even when AddLine is requested; AddLine is drawn
    // only in addition to it.
    if (!(bar.subControls & QStyle::SC_ScrollBarSubLine))
        return;
    const bool horizontalState = bar.state & QStyle::State_Horizontal;
    const bool rightToLeft = bar.direction == Qt::RightToLeft;
    // Vertical bars use up and down arrows; in a horizontal right-to-left bar the arrows swap, so
    // SubLine shows a right arrow and AddLine a left one.
    const QStyle::PrimitiveElement towardStart = !horizontalState ? QStyle::PE_IndicatorArrowUp
        : rightToLeft                                             ? QStyle::PE_IndicatorArrowRight
                                                                  : QStyle::PE_IndicatorArrowLeft;
    const QStyle::PrimitiveElement towardEnd = !horizontalState ? QStyle::PE_IndicatorArrowDown
        : rightToLeft                                           ? QStyle::PE_IndicatorArrowLeft
                                                                : QStyle::PE_IndicatorArrowRight;

    const QRect subLine = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine, widget);
    DrawStepButton(style, painter, bar, colours, subLine, towardStart, widget);
    if (bar.subControls & QStyle::SC_ScrollBarAddLine) {
        const QRect addLine = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine, widget);
        DrawStepButton(style, painter, bar, colours, addLine, towardEnd, widget);
    }
}

} // namespace

void wzDrawScrollBar(const wzStyle *style, const QStyleOptionSlider &placedBar, QPainter *painter,
                     const QWidget *widget)
{
    // QCommonStyle lays a scroll bar's parts out from the origin, wherever the
    // bar's rectangle lies: the bar is drawn at the origin of a painter moved
    // to its place.
    QStyleOptionSlider bar = placedBar;
    bar.rect.moveTopLeft(QPoint(0, 0));
    painter->translate(placedBar.rect.topLeft());

    const wzComplexColours colours(bar.palette);
    const bool horizontal = bar.orientation == Qt::Horizontal;
    // The whole bar is filled first, so gaps between parts and disabled step buttons show the
    // window brush.
    painter->fillRect(bar.rect, bar.palette.window());

    // Both rectangles are asked for up front; each is drawn only if its sub-control is requested.
    const QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, widget);
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove, widget);
    if (bar.subControls & QStyle::SC_ScrollBarGroove)
        DrawGroove(painter, colours, groove, horizontal);
    if (bar.subControls & QStyle::SC_ScrollBarSlider) {
        DrawSliderBody(painter, bar, colours, slider, horizontal);
        // Bevel edges are added only when enabled; the grip lines are drawn either way.
        if (bar.state & QStyle::State_Enabled)
            DrawSliderEdges(painter, bar, colours, slider);
        DrawGrip(painter, bar, colours, slider, horizontal);
    }
    DrawStepButtons(style, painter, bar, colours, widget);
}
