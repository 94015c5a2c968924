/*
 * Computes the control colours once per draw call. wzScaledComponent and wzButtonShade scale HSV
 * components, and wzControlColoursFor derives every field of wzControlColours from the palette's
 * Window, Button and Highlight colours and the widget's background role.
 */
#include "style/controlcolours.h"

#include "style/drawinghelpers.h"

#include <QStyleOption>
#include <QWidget>

int wzScaledComponent(int component, double factor)
{
    // A saturation of 150 by 1.9 is 285 and is capped to 255; a value of 200 by 0.7 is 140.
    const int scaled = static_cast<int>(component * factor);
    return scaled > 255 ? 255 : scaled;
}

QColor wzButtonShade(const QColor &button)
{
    QColor shade;
    shade.setHsv(button.hue(), wzScaledComponent(button.saturation(), 1.9),
                 wzScaledComponent(button.value(), 0.7));
    return shade;
}

wzControlColours wzControlColoursFor(const QStyleOption *option, const QWidget *widget)
{
    const QPalette &palette = option->palette;
    const QColor window = palette.color(QPalette::Window);
    // Without a widget the Window colour serves as the background.
    const QColor background = widget ? palette.color(widget->backgroundRole()) : window;

    wzControlColours colours;
    colours.buttonShadeColour = wzButtonShade(palette.color(QPalette::Button));
    colours.buttonShadeLight = colours.buttonShadeColour.lighter(130);
    colours.windowShadeColour = window.darker(120);
    // The factor weights the first colour: 60 percent window shade, 40 percent light button shade.
    colours.lineColour = wzMixColors(colours.windowShadeColour, colours.buttonShadeLight, 60);
    colours.controlBorderColour = window.darker(178);
    // The corner colour lies halfway between the background and the border.
    colours.controlCornerColour = wzMixColors(background, colours.controlBorderColour, 50);
    colours.highlightMixColour = wzMixColors(palette.color(QPalette::Button),
                                             palette.color(QPalette::Highlight), 58);
    return colours;
}
