#pragma once

class QColor;
class QPainter;
class QStyleOption;

// CE_Splitter: one flat colour, light while the mouse is over an enabled handle.
void wzDrawSplitter(const QStyleOption *option, QPainter *painter);

// CE_SizeGrip: four pairs of light and dark diagonal lines in the corner,
// mirrored for right-to-left.
void wzDrawSizeGrip(const QStyleOption *option, QPainter *painter, const QColor &buttonShadeColour);
