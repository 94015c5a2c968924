/*
 * Paints a header section as nothing but its separator line, through QPixmapCache:
 * wzDrawHeaderSection builds the key, paints the picture on a cache miss, stores it, and draws it
 * at the section's top-left.
 */
#include "style/headersection.h"

#include "style/drawinghelpers.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>

namespace {

QPixmap SeparatorPicture(const QStyleOptionHeader *header, const QColor &lineColour)
{
    const int w = header->rect.width();
    const int h = header->rect.height();
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(lineColour));
    // A section too small for the line's insets gets none.
    if (header->orientation == Qt::Vertical) {
        // Vertical headers get a horizontal line two pixels above the bottom from x 3 to w - 4,
        // none for the End section; horizontal headers get a vertical line in the right-most
        // column from y 3 to h - 4, rows 3 to 16 for a section 20 high.
        if (header->position != QStyleOptionHeader::End && w - 4 >= 3)
            painter.drawLine(3, h - 2, w - 4, h - 2);
    } else if (h - 4 >= 3) {
        painter.drawLine(w - 1, 3, w - 1, h - 4);
    }
    painter.end();
    return picture;
}

} // namespace

QString wzHeaderSectionCacheKey(const QStyleOptionHeader *header)
{
    return wzPixmapCacheKey(QStringLiteral("headersection"), header, header->rect.size())
           + QLatin1Char('-') + QString::number(static_cast<int>(header->position))
           + QLatin1Char('-') + QString::number(static_cast<int>(header->orientation));
}

void wzDrawHeaderSection(const QStyleOption *option, QPainter *painter, const QColor &lineColour)
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    // Empty sections draw nothing and make no zero-size picture.
    if (!header || header->rect.isEmpty())
        return;
    const QString key = wzHeaderSectionCacheKey(header);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = SeparatorPicture(header, lineColour);
        // A picture too large for the cache is not kept and is painted again next time.
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(QPointF(header->rect.topLeft()), picture);
}
