#include "style/brushes.h"

#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

#include <utility>

namespace {

// The bytes of value from the least significant one up, each as two
// lower-case hexadecimal digits with the low digit first.
template <typename Integer>
QString ReversedHexBytes(Integer value)
{
    static const char digits[] = "0123456789abcdef";
    const auto bits = static_cast<quint64>(value);
    QString text;
    for (unsigned byte = 0; byte < sizeof(Integer); ++byte) {
        const auto part = static_cast<unsigned>(bits >> (8 * byte)) & 0xffu;
        text += QLatin1Char(digits[part & 0xfu]);
        text += QLatin1Char(digits[part >> 4]);
    }
    return text;
}

QString ShadedTextureKey(QLatin1String operation, int factor, const QPixmap &texture)
{
    return operation + ReversedHexBytes(factor) + ReversedHexBytes(texture.cacheKey());
}

QString AlphaTextureKey(double alpha, const QPixmap &texture)
{
    return QStringLiteral("qbrushtexture-alpha-%1-%2")
        .arg(QString::number(alpha), QString::number(texture.cacheKey()));
}

// The texture with every pixel's colour, taken as opaque, passed through
// recolour; from the cache when it holds the key, otherwise computed and
// stored there. The image is converted first so that every depth is read as
// whole 32-bit pixels.
template <typename Recolour>
QPixmap RecolouredTexture(const QPixmap &texture, const QString &key, Recolour recolour)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image = texture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = recolour(QColor(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))).rgba();
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The gradient with every stop's colour passed through recolour; type,
// points, spread and modes stay.
template <typename Recolour>
QBrush RecolouredGradient(const QGradient &gradient, Recolour recolour)
{
    QGradientStops stops = gradient.stops();
    for (QGradientStop &stop : stops)
        stop.second = recolour(stop.second);
    QGradient copy = gradient;
    copy.setStops(stops);
    return QBrush(copy);
}

template <typename Shade>
QBrush ShadedBrush(QBrush brush, int factor, QLatin1String textureOperation, Shade shade)
{
    const auto recolour = [&](const QColor &colour) { return shade(colour, factor); };
    if (const QGradient *gradient = brush.gradient())
        return RecolouredGradient(*gradient, recolour);
    const QPixmap texture = brush.texture();
    if (!texture.isNull()) {
        brush.setTexture(RecolouredTexture(texture, ShadedTextureKey(textureOperation, factor, texture), recolour));
        return brush;
    }
    brush.setColor(recolour(brush.color()));
    return brush;
}

QColor WithAlphaTimes(QColor colour, double alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

} // namespace

QBrush wzBrushLight(QBrush brush, int factor)
{
    return ShadedBrush(std::move(brush), factor, QLatin1String("qbrushtexture-light"),
                       [](const QColor &colour, int f) { return colour.lighter(f); });
}

QBrush wzBrushDark(QBrush brush, int factor)
{
    return ShadedBrush(std::move(brush), factor, QLatin1String("qbrushtexture-dark"),
                       [](const QColor &colour, int f) { return colour.darker(f); });
}

void wzBrushSetAlpha(QBrush *brush, double alpha)
{
    if (const QGradient *gradient = brush->gradient()) {
        *brush = RecolouredGradient(*gradient, [alpha](const QColor &colour) { return WithAlphaTimes(colour, alpha); });
        return;
    }
    const QPixmap texture = brush->texture();
    if (!texture.isNull()) {
        brush->setTexture(RecolouredTexture(texture, AlphaTextureKey(alpha, texture), [alpha](QColor colour) {
            colour.setAlphaF(alpha);
            return colour;
        }));
        return;
    }
    brush->setColor(WithAlphaTimes(brush->color(), alpha));
}
