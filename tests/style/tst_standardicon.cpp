/*
 * Checks wzStyle's standard icons: the close and restore pixmaps must be its own 13 by 11
 * pictures, matched at chosen pixels, while other standard pixmaps must be identical to those of
 * Qt's fusion style. PictureOf takes the first size an icon offers. The fusion style comes from
 * QStyleFactory and is owned by the test object through a unique pointer.
 */
#include "style/wzstyle.h"

#include <QStyleFactory>
#include <QtTest>

#include <memory>

namespace {

QImage PictureOf(const QStyle &style, QStyle::StandardPixmap standardPixmap)
{
    const QIcon icon = style.standardIcon(standardPixmap);
    const QList<QSize> sizes = icon.availableSizes();
    // An icon with no sizes yields a null image, which then fails the size comparison.
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

} // namespace

class TestStandardIcon : public QObject
{
    Q_OBJECT

private slots:
    void builtInPictures_data();
    void builtInPictures();
    void otherIconsAreFusions_data();
    void otherIconsAreFusions();

private:
    wzStyle style; // its standardIcon is reached as QStyle's, as Qt does
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("fusion"))};
};

void TestStandardIcon::builtInPictures_data()
{
    QTest::addColumn<int>("standardPixmap");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");

    // Both close pixmaps share one set of rows, as do the two restore pixmaps, so each pair must
    // be one and the same picture.
    const QColor cross(0x222222);
    const QColor ground(0x888888);
    for (const auto close : {QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton}) {
        // A QByteArray name lets each row be labelled by concatenating it with the point's
        // description.
        const QByteArray name = close == QStyle::SP_TitleBarCloseButton ? "title bar close" : "dock close";
        QTest::newRow(name + " corner") << int(close) << QPoint(0, 0) << ground;
        QTest::newRow(name + " stroke start") << int(close) << QPoint(2, 1) << cross;
        QTest::newRow(name + " centre") << int(close) << QPoint(6, 5) << cross;
        QTest::newRow(name + " beside the centre") << int(close) << QPoint(5, 5) << ground;
        QTest::newRow(name + " stroke end") << int(close) << QPoint(11, 9) << cross;
        QTest::newRow(name + " last pixel") << int(close) << QPoint(12, 10) << ground;
    }
    for (const auto restore : {QStyle::SP_TitleBarNormalButton, QStyle::SP_FileDialogStart}) {
        const QByteArray name = restore == QStyle::SP_TitleBarNormalButton ? "title bar normal" : "file dialog start";
        QTest::newRow(name + " corner") << int(restore) << QPoint(0, 0) << ground;
        QTest::newRow(name + " back window") << int(restore) << QPoint(5, 1) << QColor(0x444444);
        QTest::newRow(name + " back window inside") << int(restore) << QPoint(7, 3) << ground;
        QTest::newRow(name + " front frame") << int(restore) << QPoint(1, 4) << cross;
        QTest::newRow(name + " front inside") << int(restore) << QPoint(2, 6) << QColor(0xbbbbbb);
        QTest::newRow(name + " front bottom right") << int(restore) << QPoint(7, 9) << cross;
        QTest::newRow(name + " back joins front") << int(restore) << QPoint(8, 6) << QColor(0x444444);
    }
}

void TestStandardIcon::builtInPictures()
{
    QFETCH(int, standardPixmap);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);

    const QImage picture = PictureOf(style, static_cast<QStyle::StandardPixmap>(standardPixmap));
    // Sizes are compared first so that a wrong picture fails on its size before a pixel outside it
    // is read.
    QCOMPARE(picture.size(), QSize(13, 11));
    QCOMPARE(picture.pixelColor(pixel), colour);
}

void TestStandardIcon::otherIconsAreFusions_data()
{
    QTest::addColumn<int>("standardPixmap");
    QTest::newRow("title bar minimise") << int(QStyle::SP_TitleBarMinButton);
    QTest::newRow("title bar shade") << int(QStyle::SP_TitleBarShadeButton);
    QTest::newRow("message box warning") << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("arrow up") << int(QStyle::SP_ArrowUp);
}

void TestStandardIcon::otherIconsAreFusions()
{
    QFETCH(int, standardPixmap);
    const auto which = static_cast<QStyle::StandardPixmap>(standardPixmap);
    const QPixmap expected = fusion->standardPixmap(which);
    // Cast to const QStyle & so the call goes through QStyle's standardIcon, as the member comment
    // says.
    const QIcon icon = static_cast<const QStyle &>(style).standardIcon(which);
    // The icon must offer exactly one size, that of fusion's pixmap, and its image at that size
    // must match pixel for pixel.
    QCOMPARE(icon.availableSizes(), QList<QSize>{expected.size()});
    QCOMPARE(icon.pixmap(expected.size()).toImage(), expected.toImage());
}

QTEST_MAIN(TestStandardIcon)
#include "tst_standardicon.moc"
