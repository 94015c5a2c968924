#pragma once

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QStyleOption;

// Lengths are given for 96 DPI and scaled by the DPI of the option's font.
// The scaling functions return the unrounded value; callers truncate.
int wzDefaultDpi();
double wzDpi(const QStyleOption *option);
double wzDpiScaledBy(double value, double dpi);
double wzDpiScaled(double value, const QStyleOption *option);

// Key under which a picture painted for this option and size is kept in
// QPixmapCache: "<key>-<state>-<active sub-controls>-<palette>-<w>x<h>", for
// spin boxes followed by "-<button symbols>-<enabled steps>-<frame>".
QString wzPixmapCacheKey(const QString &key, const QStyleOption *option, const QSize &size);

void wzFillRect(QPainter *painter, const QRect &rect, QBrush brush);

// A top-to-bottom linear gradient through the rectangle's horizontal centre
// with the stops of the given gradient; everything else of it is dropped.
QLinearGradient wzMapGradientToRect(const QGradient &gradient, const QRectF &rect);
// Gradient brushes become such a linear gradient; other brushes stay as they are.
QBrush wzMapBrushToRect(const QBrush &brush, const QRectF &rect);

// Each of red, green and blue is second * (100 - factor) / 100 + first * factor / 100,
// both quotients truncated; the alpha is the first colour's.
QColor wzMixColors(const QColor &first, const QColor &second, int factor);
