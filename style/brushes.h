#pragma once

#include <QBrush>

// Lighter, darker and more transparent versions of any brush: solid and
// pattern colours, the three gradient kinds and textures. Derived textures
// are computed once per operation, factor and texture and then kept in
// QPixmapCache.

// factor is a percentage as QColor::lighter and QColor::darker take it.
QBrush wzBrushLight(QBrush brush, int factor);
QBrush wzBrushDark(QBrush brush, int factor);

// Multiplies the brush's alpha by alpha (0 to 1). A texture's pixels all get
// alpha itself: its own alpha is replaced, not multiplied.
void wzBrushSetAlpha(QBrush *brush, double alpha);
