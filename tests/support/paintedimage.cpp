/*
 * Creates transparent images, paints into them and finds the bounding rectangles of pixels chosen
 * by colour or by alpha. The bound searches share one template that converts the image to
 * non-premultiplied ARGB32 and scans each pixel of the area, growing a rectangle with each match.
 */
#include "paintedimage.h"

#include <QDir>
#include <QPainter>

QImage TransparentImage(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    return image;
}

QImage PaintedImage(const QSize &size, const std::function<void(QPainter *)> &paint, QImage::Format format)
{
    QImage image = TransparentImage(size, format);
    QPainter painter(&image);
    paint(&painter);
    // Ending the painter flushes its drawing into the image before the image is returned.
    painter.end();
    return image;
}

QColor PixelAt(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

namespace {

// Pixels are compared unpremultiplied, whatever the image's format.
template <typename Matches>
QRect BoundsOf(const QImage &painted, const QRect &area, Matches matches)
{
    const QImage image = painted.convertToFormat(QImage::Format_ARGB32);
    // A null area means the whole image; any other area is clipped to the image, so only its
    // overlap with the image is searched.
    const QRect searched = area.isNull() ? image.rect() : area & image.rect();
    QRect bounds;
    for (int y = searched.top(); y <= searched.bottom(); ++y) {
        for (int x = searched.left(); x <= searched.right(); ++x) {
            if (matches(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

QRect BoundsOfColour(const QImage &image, const QColor &colour, const QRect &area)
{
    // rgba() is unpremultiplied like the converted pixels; half-transparent red is 0x80FF0000 and
    // must match exactly.
    const QRgb wanted = colour.rgba();
    return BoundsOf(image, area, [wanted](QRgb pixel) { return pixel == wanted; });
}

QRect BoundsOtherThan(const QImage &image, const QColor &colour, const QRect &area)
{
    const QRgb other = colour.rgba();
    return BoundsOf(image, area, [other](QRgb pixel) { return pixel != other; });
}

QRect PaintedBounds(const QImage &image, const QRect &area)
{
    // Only alpha is tested, so a pixel of any colour with alpha above 0 counts.
    return BoundsOf(image, area, [](QRgb pixel) { return qAlpha(pixel) != 0; });
}

void SaveForViewing(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("WZ_STYLE_PICTURES");
    // Nothing is saved without the variable, so ordinary test runs write no files.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
