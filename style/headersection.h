#pragma once

#include <QString>

class QColor;
class QPainter;
class QStyleOption;
class QStyleOptionHeader;

// The pixmap-cache key of a header section's separator picture: the style's
// key of the option and size, then the section's position and orientation.
// The text is no part of it; another element draws the text.
QString wzHeaderSectionCacheKey(const QStyleOptionHeader *header);

// CE_HeaderSection: no background, only the separator line, painted once per
// key and then taken from Qt's pixmap cache.
void wzDrawHeaderSection(const QStyleOption *option, QPainter *painter, const QColor &lineColour);
