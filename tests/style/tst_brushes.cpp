/*
 * Checks the brush helpers wzBrushLight, wzBrushDark and wzBrushSetAlpha on colour, pattern,
 * gradient and texture brushes. Each data-driven case pairs a _data slot that fills columns with
 * the slot that fetches them, and Apply lets one test body run either shading operation. Shaded
 * and alpha-changed textures pass through QPixmapCache, so init empties the cache before every
 * test. The cases then look up the exact key the helpers must have used, or seed that key
 * beforehand to show that an entry already there is taken as it stands.
 */
#include "style/brushes.h"
#include "support/programpalette.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmapCache>
#include <QtTest>

#include <algorithm>

namespace {

// Colours of the program palette; the data rows below expect shades computed from them.
const QColor kWindow(ProgramPalette::kWindow);
const QColor kButton(ProgramPalette::kButton);
const QColor kHighlight(ProgramPalette::kHighlight);

// Selects which of the two shading helpers a row exercises, so light and dark cases share one test
// body.
enum class Operation { Light, Dark };

QBrush Apply(Operation operation, const QBrush &brush, int factor)
{
    return operation == Operation::Light ? wzBrushLight(brush, factor) : wzBrushDark(brush, factor);
}

// Takes the string by value so the copy can be reversed in place; "00000073" becomes "37000000".
QString Reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// The key's numbers are written byte by byte from the low end, low digit
// first: exactly the big-endian hexadecimal text read backwards.
QString ShadedKey(Operation operation, int factor, const QPixmap &texture)
{
    // Factor and texture cache key are zero-padded to 8 and 16 hex digits before reversing. For
    // factor 115, 0x73 pads to "00000073" and reverses to "37000000". The light prefix has 19
    // characters, so a light key is 19 + 8 + 16 = 43 long and a dark one 42.
    return QLatin1String(operation == Operation::Light ? "qbrushtexture-light" : "qbrushtexture-dark")
           + Reversed(QStringLiteral("%1").arg(static_cast<uint>(factor), 8, 16, QLatin1Char('0')))
           + Reversed(QStringLiteral("%1").arg(static_cast<quint64>(texture.cacheKey()), 16, 16, QLatin1Char('0')));
}

// Converting to unpremultiplied ARGB32 makes pixel() return the straight colour and alpha,
// whatever format the texture pixmap holds.
QImage TextureImage(const QBrush &brush)
{
    return brush.texture().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The first pixel is opaque and the second mostly transparent, so tests can tell whether a helper
// keeps, drops or replaces each pixel's alpha.
QPixmap TwoPixelTexture()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x44, 0x44, 0x44, 0xff));
    image.setPixel(1, 0, qRgba(0x54, 0x54, 0x54, 0x40)); // survives premultiplying
    return QPixmap::fromImage(image);
}

// Positions and 8-bit colours: QColor arithmetic keeps 16 bits that a
// literal colour does not have.
QVector<QPair<qreal, QRgb>> Stops(const QGradient &gradient)
{
    // Comparing 8-bit rgba values lets a stop computed through QColor arithmetic match a literal
    // colour that differs only below the eighth bit.
    QVector<QPair<qreal, QRgb>> stops;
    for (const QGradientStop &stop : gradient.stops())
        stops.append({stop.first, stop.second.rgba()});
    return stops;
}

// Everything but the stops: type, points, radii, angle, spread and modes.
void CompareShape(const QGradient &actual, const QGradient &expected)
{
    // Overwriting the copy's stops with the expected ones leaves the equality operator to compare
    // only the rest; the two modes are then compared explicitly as well.
    QGradient shape = actual;
    shape.setStops(expected.stops());
    QCOMPARE(shape, expected);
    QCOMPARE(actual.coordinateMode(), expected.coordinateMode());
    QCOMPARE(actual.interpolationMode(), expected.interpolationMode());
}

// Builds the same geometry for a given type on every call, with non-default spread, coordinate and
// interpolation modes, so a helper that rebuilt the gradient and lost any of them fails
// CompareShape. Any type other than linear or radial yields a conical gradient.
QGradient Gradient(QGradient::Type type, const QGradientStops &stops)
{
    QGradient gradient;
    switch (type) {
    case QGradient::LinearGradient:
        gradient = QLinearGradient(QPointF(1, 2), QPointF(30, 40));
        break;
    case QGradient::RadialGradient:
        gradient = QRadialGradient(QPointF(10, 12), 20, QPointF(14, 9), 3);
        break;
    default:
        gradient = QConicalGradient(QPointF(5, 6), 33);
        break;
    }
    gradient.setSpread(QGradient::ReflectSpread);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    gradient.setStops(stops);
    return gradient;
}

} // namespace

// These registrations let the enums serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Qt::BrushStyle)
Q_DECLARE_METATYPE(QGradient::Type)

class TestBrushes : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so a cache lookup can only find entries made by the call
    // under test or seeded by that test.
    void init() { QPixmapCache::clear(); }

    void colourBrushes_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QBrush>("brush");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QColor>("colour");

        // The pattern and no-brush rows expect the same colour as the solid rows with the same
        // base colour and factor, so the brush style does not change how the colour is shaded.
        QTest::newRow("solid lighter") << Operation::Light << QBrush(kWindow) << 115 << QColor(0x4e4e4e);
        QTest::newRow("solid darker") << Operation::Dark << QBrush(kButton) << 110 << QColor(0x4d4d4d);
        QTest::newRow("pattern lighter") << Operation::Light << QBrush(kWindow, Qt::Dense4Pattern) << 115
                                         << QColor(0x4e4e4e);
        QTest::newRow("no brush darker") << Operation::Dark << QBrush(kButton, Qt::NoBrush) << 110 << QColor(0x4d4d4d);
    }

    void colourBrushes()
    {
        QFETCH(Operation, operation);
        QFETCH(QBrush, brush);
        QFETCH(int, factor);
        QFETCH(QColor, colour);

        const QBrush result = Apply(operation, brush, factor);
        QCOMPARE(result.color().rgba(), colour.rgba());
        // The style passes through unchanged, so a pattern stays a pattern and a NoBrush brush
        // stays invisible even though its colour is shaded.
        QCOMPARE(result.style(), brush.style());
    }

    void noBrushPenPaintsNothing()
    {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // A darkened NoBrush brush keeps style NoBrush, so the cosmetic pen built from it draws
        // nothing and the pixel on the line stays 0.
        painter.setPen(QPen(wzBrushDark(QBrush(Qt::NoBrush), 110), 0));
        painter.drawLine(0, 1, 3, 1);
        painter.end();
        QCOMPARE(image.pixel(1, 1), 0u);
    }

    void gradients_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QGradient::Type>("type");

        QTest::newRow("linear lighter") << Operation::Light << QGradient::LinearGradient;
        QTest::newRow("linear darker") << Operation::Dark << QGradient::LinearGradient;
        QTest::newRow("radial lighter") << Operation::Light << QGradient::RadialGradient;
        QTest::newRow("radial darker") << Operation::Dark << QGradient::RadialGradient;
        QTest::newRow("conical lighter") << Operation::Light << QGradient::ConicalGradient;
        QTest::newRow("conical darker") << Operation::Dark << QGradient::ConicalGradient;
    }

    // The colours are those of a button's edge lines: the fill gradient made
    // lighter by 107 and darker by 110.
    void gradients()
    {
        QFETCH(Operation, operation);
        QFETCH(QGradient::Type, type);

        // Each stop is shaded on its own. 0x59 lighter by 107 is 89 * 1.07 = 95.2, giving 0x5f.
        // Darker by 110 it is 89 / 1.1 = 80.9, giving 0x51.
        const QGradientStops stops{{0.0, QColor(0x595959)}, {0.3, QColor(0x595959)}, {1.0, QColor(0x474747)}};
        const QGradientStops expectedStops
            = operation == Operation::Light
                  ? QGradientStops{{0.0, QColor(0x5f5f5f)}, {0.3, QColor(0x5f5f5f)}, {1.0, QColor(0x4c4c4c)}}
                  : QGradientStops{{0.0, QColor(0x515151)}, {0.3, QColor(0x515151)}, {1.0, QColor(0x414141)}};
        QBrush brush(Gradient(type, stops));
        // The scale transform must not carry over to the result, which is checked for an identity
        // transform.
        brush.setTransform(QTransform::fromScale(2, 2));

        const QBrush result = Apply(operation, brush, operation == Operation::Light ? 107 : 110);
        QCOMPARE(result.style(), brush.style());
        QVERIFY(result.transform().isIdentity());
        const QGradient *gradient = result.gradient();
        QVERIFY(gradient);
        const QGradient expected = Gradient(type, expectedStops);
        CompareShape(*gradient, expected);
        QCOMPARE(Stops(*gradient), Stops(expected));
    }

    void alphaOfColourBrushes_data()
    {
        QTest::addColumn<QBrush>("brush");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("expected");

        // For colour brushes the alpha is scaled. 200 * 0.5 = 100, an opaque 255 * 0.65 = 165.75
        // rounds to 166, and 0 stays 0.
        QTest::newRow("solid") << QBrush(QColor(10, 20, 30, 200)) << 0.5 << 100;
        QTest::newRow("pattern") << QBrush(QColor(10, 20, 30), Qt::Dense4Pattern) << 0.65 << 166;
        QTest::newRow("transparent") << QBrush(QColor(10, 20, 30, 0)) << 0.5 << 0;
    }

    void alphaOfColourBrushes()
    {
        QFETCH(QBrush, brush);
        QFETCH(double, alpha);
        QFETCH(int, expected);

        QBrush result = brush;
        wzBrushSetAlpha(&result, alpha);
        QCOMPARE(result.color().alpha(), expected);
        // Only the alpha changes; the colour's RGB and the brush style stay as given.
        QCOMPARE(result.color().rgb(), brush.color().rgb());
        QCOMPARE(result.style(), brush.style());
    }

    void alphaOfGradients_data()
    {
        QTest::addColumn<QGradient::Type>("type");
        QTest::newRow("linear") << QGradient::LinearGradient;
        QTest::newRow("radial") << QGradient::RadialGradient;
        QTest::newRow("conical") << QGradient::ConicalGradient;
    }

    void alphaOfGradients()
    {
        QFETCH(QGradient::Type, type);

        // The second stop's alpha of 100 halves to 50, so gradient stops are scaled one by one
        // like colour brushes, with the shape untouched.
        QBrush brush(Gradient(type, {{0.0, kHighlight}, {1.0, QColor(0x10, 0x20, 0x30, 100)}}));
        wzBrushSetAlpha(&brush, 0.5);
        const QGradient *gradient = brush.gradient();
        QVERIFY(gradient);
        const QGradient expected
            = Gradient(type, {{0.0, QColor(0x99, 0xae, 0xcc, 128)}, {1.0, QColor(0x10, 0x20, 0x30, 50)}});
        CompareShape(*gradient, expected);
        QCOMPARE(Stops(*gradient), Stops(expected));
    }

    // Every pixel's colour is read as opaque; its own alpha is dropped.
    void shadedTextures_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QRgb>("first");
        QTest::addColumn<QRgb>("second");

        // 0x44 lighter by 115 is 68 * 1.15 = 78.2, giving 0x4e. 0x54 is 84 * 1.15 = 96.6, and the
        // expected 0x61 shows rounding rather than truncation. Darker by 110, 68 / 1.1 = 61.8
        // gives 0x3e and 84 / 1.1 = 76.4 gives 0x4c.
        QTest::newRow("lighter") << Operation::Light << 115 << qRgb(0x4e, 0x4e, 0x4e) << qRgb(0x61, 0x61, 0x61);
        QTest::newRow("darker") << Operation::Dark << 110 << qRgb(0x3e, 0x3e, 0x3e) << qRgb(0x4c, 0x4c, 0x4c);
    }

    void shadedTextures()
    {
        QFETCH(Operation, operation);
        QFETCH(int, factor);
        QFETCH(QRgb, first);
        QFETCH(QRgb, second);

        const QPixmap texture = TwoPixelTexture();
        const QBrush result = Apply(operation, QBrush(texture), factor);
        QCOMPARE(result.style(), Qt::TexturePattern);
        const QImage image = TextureImage(result);
        // The shaded picture keeps the texture's size: one result pixel for each source pixel.
        QCOMPARE(image.size(), QSize(2, 1));
        QCOMPARE(image.pixel(0, 0), first);
        QCOMPARE(image.pixel(1, 0), second);

        QPixmap cached;
        // The result is stored under ShadedKey, and the brush holds that very cached pixmap, as
        // the matching cache keys show.
        QVERIFY(QPixmapCache::find(ShadedKey(operation, factor, texture), &cached));
        QCOMPARE(cached.cacheKey(), result.texture().cacheKey());
    }

    void alphaOfTexture()
    {
        const QPixmap texture = TwoPixelTexture();
        QBrush brush(texture);
        wzBrushSetAlpha(&brush, 0.5);
        const QImage image = TextureImage(brush);
        // Both pixels get alpha 128, including the one that was 0x40. For textures the alpha is
        // therefore set to 0.5 of full rather than scaled.
        QCOMPARE(image.pixel(0, 0), qRgba(0x44, 0x44, 0x44, 128));
        QCOMPARE(image.pixel(1, 0), qRgba(0x54, 0x54, 0x54, 128));

        QPixmap cached;
        // This key holds the factor as QString::arg prints a double, and the texture's cache key
        // in decimal rather than the reversed hex of the shading keys.
        QVERIFY(QPixmapCache::find(QStringLiteral("qbrushtexture-alpha-0.5-%1").arg(texture.cacheKey()), &cached));
        QCOMPARE(cached.cacheKey(), brush.texture().cacheKey());
    }

    void textureKeys_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("factorText");

        // Each factor's hex digits, padded and reversed. 107 is 0x6b and 110 is 0x6e. 300 is
        // 0x12c, which pads to "0000012c" and reverses to "c2100000".
        QTest::newRow("lighter 107") << Operation::Light << 107 << QStringLiteral("b6000000");
        QTest::newRow("lighter 115") << Operation::Light << 115 << QStringLiteral("37000000");
        QTest::newRow("darker 110") << Operation::Dark << 110 << QStringLiteral("e6000000");
        QTest::newRow("darker 300") << Operation::Dark << 300 << QStringLiteral("c2100000");
    }

    void textureKeys()
    {
        QFETCH(Operation, operation);
        QFETCH(int, factor);
        QFETCH(QString, factorText);

        const QPixmap texture = TwoPixelTexture();
        const QString key = ShadedKey(operation, factor, texture);
        // The factor text starts right after the prefix: at 19 for the light prefix and at 18 for
        // the dark one.
        QCOMPARE(key.mid(operation == Operation::Light ? 19 : 18, 8), factorText);
        QCOMPARE(key.size(), operation == Operation::Light ? 43 : 42);
        // The returned brush is discarded; the call matters only for the cache entry it leaves
        // under the key built above.
        Apply(operation, QBrush(texture), factor);
        QPixmap cached;
        QVERIFY(QPixmapCache::find(key, &cached));
    }

    // A picture already in the cache under the key is taken as it stands.
    void cachedTexturesAreReused_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("lighter") << Operation::Light;
        QTest::newRow("darker") << Operation::Dark;
    }

    void cachedTexturesAreReused()
    {
        QFETCH(Operation, operation);

        const QPixmap texture = TwoPixelTexture();
        QPixmap seeded(3, 3);
        seeded.fill(Qt::red);
        // A 3 x 3 red pixmap cannot come from shading the 2 x 1 texture. Getting its cache key
        // back shows the helper returned the cached entry instead of computing a new one.
        QVERIFY(QPixmapCache::insert(ShadedKey(operation, 120, texture), seeded));
        const QBrush result = Apply(operation, QBrush(texture), 120);
        QCOMPARE(result.texture().cacheKey(), seeded.cacheKey());
    }

    void cachedAlphaTextureIsReused()
    {
        const QPixmap texture = TwoPixelTexture();
        QPixmap seeded(3, 3);
        seeded.fill(Qt::red);
        // The same check for the alpha key, here with a factor of 0.65 in the key text.
        QVERIFY(QPixmapCache::insert(QStringLiteral("qbrushtexture-alpha-0.65-%1").arg(texture.cacheKey()), seeded));
        QBrush brush(texture);
        wzBrushSetAlpha(&brush, 0.65);
        QCOMPARE(brush.texture().cacheKey(), seeded.cacheKey());
    }

    void repeatedCallsShareOnePicture()
    {
        const QBrush brush(TwoPixelTexture());
        // The second call finds the first call's cache entry, so both brushes share one pixmap.
        const QBrush first = wzBrushDark(brush, 110);
        const QBrush second = wzBrushDark(brush, 110);
        QCOMPARE(second.texture().cacheKey(), first.texture().cacheKey());
    }

    // Textures of other depths are read as whole pixels, never past their end.
    void texturesOfOtherFormats_data()
    {
        QTest::addColumn<QPixmap>("texture");
        QTest::addColumn<QRgb>("expected");

        QBitmap bitmap(9, 3);
        bitmap.fill(Qt::color1);
        // A monochrome bitmap filled with color1 is expected to read as opaque black in every
        // pixel.
        QTest::newRow("monochrome") << QPixmap(bitmap) << qRgb(0x00, 0x00, 0x00);

        QImage premultiplied(9, 3, QImage::Format_ARGB32_Premultiplied);
        premultiplied.fill(QColor(0x40, 0x60, 0x80, 0x80));
        // Converting the premultiplied fill gives its straight colour. The expectation forces that
        // colour opaque because alpha 1.0 sets every pixel to 255.
        const QRgb unpremultiplied = premultiplied.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        QTest::newRow("premultiplied") << QPixmap::fromImage(premultiplied) << (unpremultiplied | 0xff000000u);

        QImage rgb16(9, 3, QImage::Format_RGB16);
        rgb16.fill(QColor(0xff, 0xff, 0xff));
        QTest::newRow("16 bits") << QPixmap::fromImage(rgb16) << qRgb(0xff, 0xff, 0xff);
    }

    void texturesOfOtherFormats()
    {
        QFETCH(QPixmap, texture);
        QFETCH(QRgb, expected);

        QBrush brush(texture);
        // An alpha of 1.0 makes every pixel opaque, so each format can be compared as a plain
        // colour over the whole image, including the last column of the odd 9-pixel width.
        wzBrushSetAlpha(&brush, 1.0);
        const QImage image = TextureImage(brush);
        QCOMPARE(image.size(), texture.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), expected);
    }
};

QTEST_MAIN(TestBrushes)
#include "tst_brushes.moc"
