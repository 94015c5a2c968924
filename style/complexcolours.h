#pragma once

#include <QColor>

class QPalette;

// Colours that the complex controls derive from the Button and Window
// colours of the palette's current group.
struct wzComplexColours
{
    explicit wzComplexColours(const QPalette &palette);

    QColor buttonShade;
    QColor groove;
    QColor grooveEdge;
    QColor gripDark;
    QColor buttonDark;
    QColor sliderLight;
    QColor sliderShade;
};
