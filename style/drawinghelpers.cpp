/*
 * Shared drawing helpers: DPI lookup and scaling against 96 dpi, pixmap cache keys built from
 * style options, re-mapping gradients onto a rectangle, and per-channel colour mixing.
 */
#include "style/drawinghelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

int wzDefaultDpi()
{
    // Qt::AA_Use96Dpi pins 96 here and in wzDpi alike.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With no screen the default is 100.
    if (screens.isEmpty() || !screens.first())
        return 100;
    return qRound(screens.first()->logicalDotsPerInchX());
}

double wzDpi(const QStyleOption *option)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    // With an option its font's DPI is used; a null option falls back to the default.
    if (option)
        return option->fontMetrics.fontDpi();
    return wzDefaultDpi();
}

double wzDpiScaledBy(double value, double dpi)
{
    // A length of 4 at 144 dpi becomes 6.
    return value * dpi / 96;
}

double wzDpiScaled(double value, const QStyleOption *option)
{
    return wzDpiScaledBy(value, wzDpi(option));
}

QString wzPixmapCacheKey(const QString &key, const QStyleOption *option, const QSize &size)
{
    // The option must not be null, since its state and palette are read; a non-complex option
    // counts 0 active sub-controls.
    const auto *complex = qstyleoption_cast<const QStyleOptionComplex *>(option);
    // The caller's text goes in front rather than through arg(), so that a "%"
    // in it can never be taken for a placeholder.
    QString cacheKey = key
        + QStringLiteral("-%1-%2-%3-%4x%5")
              .arg(static_cast<uint>(option->state))
              .arg(complex ? static_cast<uint>(complex->activeSubControls) : 0u)
              .arg(option->palette.cacheKey())
              .arg(size.width())
              .arg(size.height());
    // Spin boxes add their button symbols, step flags and frame, which change their picture.
    if (const auto *spinBox = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
        cacheKey += QStringLiteral("-%1-%2-%3")
                        .arg(static_cast<int>(spinBox->buttonSymbols))
                        .arg(static_cast<int>(spinBox->stepEnabled))
                        .arg(spinBox->frame ? 1 : 0);
    }
    return cacheKey;
}

void wzFillRect(QPainter *painter, const QRect &rect, QBrush brush)
{
    painter->fillRect(rect, brush);
}

QLinearGradient wzMapGradientToRect(const QGradient &gradient, const QRectF &rect)
{
    const qreal centreX = rect.x() + rect.width() * 0.5;
    // Any gradient becomes a vertical linear one from the rect's top to its bottom at its
    // horizontal centre, keeping only the stops: rect (10, 20, 100, 40) gives (60, 20) to (60,
    // 60). Radial and conical gradients lose their shape.
    QLinearGradient mapped(centreX, rect.y(), centreX, rect.y() + rect.height());
    mapped.setStops(gradient.stops());
    return mapped;
}

QBrush wzMapBrushToRect(const QBrush &brush, const QRectF &rect)
{
    // Brushes that are not gradients come back unchanged.
    switch (brush.style()) {
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern:
        return QBrush(wzMapGradientToRect(*brush.gradient(), rect));
    default:
        return brush;
    }
}

QColor wzMixColors(const QColor &first, const QColor &second, int factor)
{
    const auto mix = [factor](int firstComponent, int secondComponent) {
        // factor is the first colour's weight in percent: 60 with 200 and 100 gives 40 + 120 =
        // 160, each term divided in integers.
        return secondComponent * (100 - factor) / 100 + firstComponent * factor / 100;
    };
    // A copy of the first colour keeps its alpha at full precision.
    QColor mixed = first;
    mixed.setRed(mix(first.red(), second.red()));
    mixed.setGreen(mix(first.green(), second.green()));
    mixed.setBlue(mix(first.blue(), second.blue()));
    return mixed;
}
