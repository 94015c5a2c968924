/*
 * Derives the complex controls' colours from the palette's Button colour, by scaling its HSV
 * saturation and value or by darkening, lightening and mixing it.
 */
#include "style/complexcolours.h"

#include "style/controlcolours.h"
#include "style/drawinghelpers.h"

#include <QPalette>

namespace {

// The Button colour with its saturation and value scaled, as for the button shade.
QColor ScaledHsv(const QColor &button, double saturationFactor, double valueFactor)
{
    // Alpha stays at the default 255; saturation and value are capped at 255, so a saturation of
    // 100 scaled by 2.6 gives 255, not 260.
    QColor colour;
    colour.setHsv(button.hue(), wzScaledComponent(button.saturation(), saturationFactor),
                  wzScaledComponent(button.value(), valueFactor));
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
    // 70 percent of the darkened button colour and 30 percent of the lightened shade.
    sliderShade = wzMixColors(button.darker(108), buttonShade.lighter(150), 70);
}
