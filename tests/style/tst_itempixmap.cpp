// Pictures that widgets show (a label's logo, a message box's icon) are laid
// out in pixels at 96 DPI; on a screen of another pixel ratio the style draws
// them scaled with interpolation, never by repeating pixels.

#include "style/wzstyle.h"
#include "support/paintedimage.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QtTest>

namespace {

constexpr int kPictureSize = 4;

// Black and white pixels in a checkerboard: scaling by repeating pixels keeps
// only these two colours.
QPixmap Checkerboard()
{
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return QPixmap::fromImage(image);
}

// The picture as the style draws it on a screen of that pixel ratio.
QImage DrawnAt(const wzStyle &style, const QPixmap &picture, qreal pixelRatio)
{
    const int devicePixels = qCeil(kPictureSize * pixelRatio);
    QImage image = TransparentImage(QSize(devicePixels, devicePixels));
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    style.drawItemPixmap(&painter, QRect(0, 0, kPictureSize, kPictureSize), Qt::AlignCenter, picture);
    painter.end();
    return image;
}

int GreyPixels(const QImage &image)
{
    int greys = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255))
                ++greys;
        }
    }
    return greys;
}

} // namespace

class TestItemPixmap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unscaledAsItIs();
    void scaledSmoothly_data();
    void scaledSmoothly();

private:
    QPointer<wzStyle> style;
};

void TestItemPixmap::initTestCase()
{
    style = new wzStyle;
}

void TestItemPixmap::cleanupTestCase()
{
    delete style;
}

void TestItemPixmap::unscaledAsItIs()
{
    const QPixmap picture = Checkerboard();
    QCOMPARE(DrawnAt(*style, picture, 1).convertToFormat(QImage::Format_RGB32), picture.toImage());
}

void TestItemPixmap::scaledSmoothly_data()
{
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestItemPixmap::scaledSmoothly()
{
    QFETCH(qreal, pixelRatio);
    const QImage drawn = DrawnAt(*style, Checkerboard(), pixelRatio);
    SaveForViewing(drawn, QStringLiteral("itempixmap-%1").arg(pixelRatio));
    QVERIFY(GreyPixels(drawn) > 0);
}

QTEST_MAIN(TestItemPixmap)
#include "tst_itempixmap.moc"
