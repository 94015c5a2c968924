/*
 * Rebuilds a pixmap cache key from the caller's text and the option's state, palette cache key and
 * size, and checks whether QPixmapCache holds a picture under it.
 */
#include "pixmapcachekeys.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>

QString PanelCacheKey(const QString &keyText, const QStyleOption &option)
{
    // Example: text "button", state 1, palette key 42 and a 20x10 rect give "button-1-0-42-20x10".
    return QStringLiteral("%1-%2-0-%3-%4x%5")
        .arg(keyText)
        .arg(static_cast<uint>(option.state))
        .arg(option.palette.cacheKey())
        .arg(option.rect.width())
        .arg(option.rect.height());
}

bool IsInPixmapCache(const QString &key)
{
    QPixmap pixmap;
    return QPixmapCache::find(key, &pixmap);
}
