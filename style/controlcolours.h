#pragma once

#include <QColor>

class QStyleOption;
class QWidget;

// The colours that the style's control drawing derives from the option's
// palette (its current colour group) before it looks at the element.
struct wzControlColours
{
    QColor buttonShadeColour;
    QColor buttonShadeLight;
    QColor windowShadeColour;
    QColor lineColour;
    QColor controlBorderColour;
    QColor controlCornerColour;
    QColor highlightMixColour;
};

// The option must not be null; the widget may be.
wzControlColours wzControlColoursFor(const QStyleOption *option, const QWidget *widget);

// component × factor as a colour component: truncated toward zero, capped at 255.
int wzScaledComponent(int component, double factor);

// The Button colour with a deeper saturation and a lower value.
QColor wzButtonShade(const QColor &button);
