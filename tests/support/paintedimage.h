#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

// Where a style painted: bounding rectangles of colours in an image, and
// pictures saved for a look.

// A transparent image to paint into, premultiplied as widgets paint. With
// QImage::Format_ARGB32 translucent colours are kept exactly as painted.
QImage TransparentImage(const QSize &size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// What paint draws into a transparent image of that size; the painter ends
// before the image is returned.
QImage PaintedImage(const QSize &size, const std::function<void(QPainter *)> &paint,
                    QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// The colour of one pixel, alpha included, unpremultiplied.
QColor PixelAt(const QImage &image, int x, int y);

// The bounding rectangle of the pixels of exactly that colour (alpha
// included) inside the area; an empty rectangle when there is none.
QRect BoundsOfColour(const QImage &image, const QColor &colour, const QRect &area = QRect());

// The bounding rectangle of the pixels of any other colour than that one.
QRect BoundsOtherThan(const QImage &image, const QColor &colour, const QRect &area = QRect());

// The bounding rectangle of the pixels that are not fully transparent.
QRect PaintedBounds(const QImage &image, const QRect &area = QRect());

// Saves the image as <name>.png into the folder that WZ_STYLE_PICTURES
// names, so that a developer can look at it; nothing without the variable.
void SaveForViewing(const QImage &image, const QString &name);
