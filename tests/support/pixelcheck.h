#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

// Checking what a style draws: compare painted pixels with the expected
// colours, within the rounding that gradients and blends bring.

// Gradients are sampled at pixel centres and blends are rounded, so such
// pixels may differ from the computed colour by a step or two.
inline bool NearColour(QRgb actual, QRgb expected, int tolerance = 2)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance && qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// An opaque colour at the given alpha laid over an opaque colour.
inline QRgb BlendOver(QRgb top, int alpha, QRgb under)
{
    const auto mix = [alpha](int upper, int lower) { return (upper * alpha + lower * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)));
}

inline QString ColourText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0'));
}

#define COMPARE_COLOUR_NEAR(actual, expected)                                                                          \
    QVERIFY2(NearColour(actual, expected),                                                                            \
             qPrintable(ColourText(actual) + QStringLiteral(" instead of ") + ColourText(expected)))
