#pragma once

#include <QString>

class QStyleOption;

// Looking into the style's pixmap cache: the key a plain option's picture is
// kept under, as the style composes it (the caller's text, the state, no
// active sub-controls, the palette's cache key and the option's size).
QString PanelCacheKey(const QString &keyText, const QStyleOption &option);

// Whether Qt's pixmap cache holds a picture under the key.
bool IsInPixmapCache(const QString &key);
