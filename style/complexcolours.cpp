#include "style/complexcolours.h"

#include "style/controlcolours.h"
#include "style/drawinghelpers.h"

#include <QPalette>

namespace {

// The product as a colour component: truncated and capped at 255.
int ScaledComponent(int component, double factor)
{
    return wzScaledComponent(component, factor);
}

// The Button colour with its saturation and value scaled, as for the button shade.
QColor ScaledHsv(const QColor &button, double saturationFactor, double valueFactor)
{
    QColor colour;
    colour.setHsv(button.hue(), ScaledComponent(button.saturation(), saturationFactor),
                  ScaledComponent(button.value(), valueFactor));
    return colour;
}

} // namespace

wzComplexColours::wzComplexColours(const QPalette &palette)
{
    const QColor button = palette.button().color();
    buttonShade = wzButtonShade(button);
    groove = ScaledHsv(button, 2.6, 0.9);
    grooveEdge = ScaledHsv(button, 3.0, 0.9);
    gripDark = groove.darker(110);
    buttonDark = button.darker(110);
    sliderLight = button.lighter(108);
    sliderShade = wzMixColors(button.darker(108), buttonShade.lighter(150), 70);
}
