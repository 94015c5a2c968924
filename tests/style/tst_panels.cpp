/*
 * Paints button panels, frames and a spin box's partial frame into transparent images and checks
 * colours at chosen pixels. wzDrawButtonPanel stores a picture in QPixmapCache under a key built
 * by PanelCacheKey from a name and the option, and the tests check when such an entry exists and
 * that a seeded entry is drawn as it is. Other tests check that the painter's pen, brush, origin,
 * transform and clipping are left as they were, that empty rectangles draw nothing, and how the
 * frame's edges and corners are coloured. init clears the cache before each test, so no test can
 * reuse another test's cached panel.
 */
#include "style/panels.h"
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/pixelcheck.h"
#include "support/pixmapcachekeys.h"
#include "support/programpalette.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>
#include <QtTest>

namespace {

// The colours that the painters read, as the program's dark scheme sets them.
QPalette DarkPalette()
{
    // Only these four roles are set; the painters are expected to read no others.
    QPalette palette;
    palette.setColor(QPalette::Window, ProgramPalette::kWindow);
    palette.setColor(QPalette::Button, ProgramPalette::kButton);
    palette.setColor(QPalette::Base, ProgramPalette::kBase);
    palette.setColor(QPalette::Highlight, ProgramPalette::kHighlight);
    return palette;
}

// Starts transparent, so any pixel the painters do not touch reads 0.
QImage Canvas()
{
    return TransparentImage(QSize(100, 40));
}

// Every option carries the dark palette, so the expected colours do not depend on the platform.
QStyleOption Option(const QRect &rect, QStyle::State state = QStyle::State_Enabled)
{
    QStyleOption option;
    option.rect = rect;
    option.state = state;
    option.palette = DarkPalette();
    return option;
}

const QRect kPanel(5, 3, 80, 24); // left 5, right 84, top 3, bottom 26

} // namespace

class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test; without it a panel cached earlier could make a cache check pass or
    // supply the wrong picture.
    void init() { QPixmapCache::clear(); }

    // Colours at the panel's corner, edges, inside, glow lines and the
    // column that is never painted.
    void buttonPanel_data()
    {
        QTest::addColumn<bool>("sunken");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<QRgb>("topEdge");
        QTest::addColumn<QRgb>("bottomEdge");
        QTest::addColumn<QRgb>("leftEdge");
        QTest::addColumn<QRgb>("rightEdge");
        QTest::addColumn<QRgb>("middle");
        QTest::addColumn<QRgb>("belowTop");
        QTest::addColumn<QRgb>("twoBelowTop");
        QTest::addColumn<QRgb>("insideLeft");

        // A sunken panel is expected to be a flat Button colour, so every point reads the same.
        const QRgb sunken = ProgramPalette::kButton;
        QTest::newRow("raised") << false << false << qRgb(0x59, 0x59, 0x59) << qRgb(0x5f, 0x5f, 0x5f)
                                << qRgb(0x41, 0x41, 0x41) << qRgb(0x50, 0x50, 0x50) << qRgb(0x4b, 0x4b, 0x4b)
                                << qRgb(0x50, 0x50, 0x50) << qRgb(0x58, 0x58, 0x58) << qRgb(0x58, 0x58, 0x58)
                                << qRgb(0x50, 0x50, 0x50);
        const QRgb hoverTop = qRgb(0x55, 0x56, 0x58);
        const QRgb hoverMiddle = qRgb(0x50, 0x51, 0x53);
        const QRgb highlight = ProgramPalette::kHighlight;
        // Under the mouse, the right edge and the rows below the top are expected to be the
        // highlight blended at the given alpha over the base grey.
        QTest::newRow("hover") << false << true << hoverTop << qRgb(0x5b, 0x5c, 0x5e) << qRgb(0x44, 0x45, 0x47)
                               << qRgb(0x50, 0x50, 0x50) << BlendOver(highlight, 19, qRgb(0x4a, 0x4a, 0x4a)) << hoverMiddle
                               << BlendOver(highlight, 179, hoverTop) << BlendOver(highlight, 115, hoverTop)
                               << BlendOver(highlight, 19, hoverMiddle);
        QTest::newRow("sunken") << true << false << sunken << sunken << sunken << sunken << sunken << sunken << sunken
                                << sunken << sunken;
        QTest::newRow("sunken under the mouse") << true << true << sunken << sunken << sunken << sunken << sunken
                                                << sunken << sunken << sunken << sunken;
    }

    void buttonPanel()
    {
        QFETCH(bool, sunken);
        QFETCH(bool, hover);
        QFETCH(QRgb, corner);
        QFETCH(QRgb, topEdge);
        QFETCH(QRgb, bottomEdge);
        QFETCH(QRgb, leftEdge);
        QFETCH(QRgb, rightEdge);
        QFETCH(QRgb, middle);
        QFETCH(QRgb, belowTop);
        QFETCH(QRgb, twoBelowTop);
        QFETCH(QRgb, insideLeft);

        QImage image = Canvas();
        QPainter painter(&image);
        const QStyleOption option = Option(kPanel);
        // The name is the first part of the cache key, so different names never share a cached
        // picture.
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), sunken, hover, &option, &painter);
        painter.end();

        const int middleY = 15;
        COMPARE_COLOUR_NEAR(image.pixel(5, 3), corner);
        COMPARE_COLOUR_NEAR(image.pixel(40, 3), topEdge);
        COMPARE_COLOUR_NEAR(image.pixel(40, 26), bottomEdge);
        COMPARE_COLOUR_NEAR(image.pixel(5, middleY), leftEdge);
        COMPARE_COLOUR_NEAR(image.pixel(83, middleY), rightEdge);
        COMPARE_COLOUR_NEAR(image.pixel(40, middleY), middle);
        COMPARE_COLOUR_NEAR(image.pixel(40, 4), belowTop);
        COMPARE_COLOUR_NEAR(image.pixel(40, 5), twoBelowTop);
        COMPARE_COLOUR_NEAR(image.pixel(6, middleY), insideLeft);
        // Column 84 lies inside kPanel but stays transparent, as do the column to the left and the
        // rows above and below.
        QCOMPARE(image.pixel(84, middleY), 0u);
        QCOMPARE(image.pixel(4, middleY), 0u);
        QCOMPARE(image.pixel(40, 2), 0u);
        QCOMPARE(image.pixel(40, 27), 0u);
    }
    void panelIsCached()
    {
        QImage image = Canvas();
        QPainter painter(&image);
        // The cached picture is looked up by option, so drawing it at a moved position still uses
        // the cache.
        painter.translate(3, 2); // moving the panel keeps the cache in use
        const QStyleOption option = Option(kPanel);
        wzDrawButtonPanel(QStringLiteral("pushbutton-1"), false, false, &option, &painter);
        QVERIFY(IsInPixmapCache(PanelCacheKey(QStringLiteral("pushbutton-1"), option)));
        // The panel's corner (5, 3) shifted by (3, 2) lands at (8, 5).
        COMPARE_COLOUR_NEAR(image.pixel(8, 5), qRgb(0x59, 0x59, 0x59));
    }

    // A picture already cached under the key is drawn as it stands.
    void cachedPanelIsUsed()
    {
        // MouseOver is in the state because the key is built from this option; the same option
        // must be passed to the draw call for the lookup to find the seeded entry.
        const QStyleOption option = Option(kPanel, QStyle::State_Enabled | QStyle::State_MouseOver);
        QPixmap seeded(kPanel.size());
        seeded.fill(Qt::red);
        QVERIFY(QPixmapCache::insert(PanelCacheKey(QStringLiteral("toolbutton-"), option), seeded));

        QImage image = Canvas();
        QPainter painter(&image);
        wzDrawButtonPanel(QStringLiteral("toolbutton-"), false, true, &option, &painter);
        // Red at both corners, including column 84 that a freshly painted panel leaves
        // transparent, shows that the seeded picture was drawn instead of a new panel.
        QCOMPARE(image.pixel(5, 3), qRgb(0xff, 0, 0));
        QCOMPARE(image.pixel(84, 26), qRgb(0xff, 0, 0));
    }

    // Each state, palette and size is a look of its own.
    void looksAreCachedApart()
    {
        QImage image = Canvas();
        QPainter painter(&image);
        const QStyleOption raised = Option(kPanel);
        QStyleOption pressed = Option(kPanel, QStyle::State_Enabled | QStyle::State_Sunken);
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), false, false, &raised, &painter);
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), true, false, &pressed, &painter);
        // The sunken panel drawn second replaced the raised look at the top edge, and both looks
        // stay cached under separate keys.
        COMPARE_COLOUR_NEAR(image.pixel(40, 3), ProgramPalette::kButton);
        QVERIFY(IsInPixmapCache(PanelCacheKey(QStringLiteral("pushbutton-0"), raised)));
        QVERIFY(IsInPixmapCache(PanelCacheKey(QStringLiteral("pushbutton-0"), pressed)));
    }

    void scalingPainterBypassesCache_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("scaled") << QTransform::fromScale(1.0, 0.5);
        QTest::newRow("rotated") << QTransform().translate(100, 40).rotate(180);
    }

    // A painter that scales or rotates paints the panel directly and caches nothing.
    void scalingPainterBypassesCache()
    {
        QFETCH(QTransform, transform);

        QImage image = Canvas();
        QPainter painter(&image);
        painter.setTransform(transform);
        const QStyleOption option = Option(kPanel);
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), true, false, &option, &painter);
        painter.end();
        QVERIFY(!IsInPixmapCache(PanelCacheKey(QStringLiteral("pushbutton-0"), option)));
        // kPanel's centre is (44, 14); a half-height scale maps it to (44, 7), and a 180-degree
        // turn about the canvas maps it to (56, 26).
        const QPoint inside = transform.map(kPanel.center());
        COMPARE_COLOUR_NEAR(image.pixel(inside), ProgramPalette::kButton);
    }

    void emptyRectanglePaintsNothing_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::newRow("no width") << QRect(5, 3, 0, 24);
        QTest::newRow("no height") << QRect(5, 3, 80, 0);
    }

    // With zero width or zero height, neither the panel nor the frame may draw or cache anything.
    void emptyRectanglePaintsNothing()
    {
        QFETCH(QRect, rect);

        QImage image = Canvas();
        QPainter painter(&image);
        const QStyleOption option = Option(rect);
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), false, true, &option, &painter);
        QVERIFY(!IsInPixmapCache(PanelCacheKey(QStringLiteral("pushbutton-0"), option)));
        wzDrawFrame(&painter, &option, nullptr);
        painter.end();
        QCOMPARE(image, Canvas());
    }

    void painterIsRestored_data()
    {
        QTest::addColumn<bool>("sunken");
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("raised, cached") << false << QTransform();
        QTest::newRow("sunken, cached") << true << QTransform();
        // A 2x scale forces the direct path, so both the cached and the direct routes are checked
        // for leaving the painter as it was.
        QTest::newRow("sunken, direct") << true << QTransform::fromScale(2, 2);
        QTest::newRow("raised, direct") << false << QTransform::fromScale(2, 2);
    }

    void painterIsRestored()
    {
        QFETCH(bool, sunken);
        QFETCH(QTransform, transform);

        QImage image = Canvas();
        QPainter painter(&image);
        painter.setTransform(transform);
        const QPen pen(Qt::green, 3);
        painter.setPen(pen);
        painter.setBrush(Qt::blue);
        painter.setBrushOrigin(7, 9);
        const QStyleOption option = Option(kPanel, QStyle::State_Enabled | QStyle::State_MouseOver);
        wzDrawButtonPanel(QStringLiteral("pushbutton-0"), sunken, !sunken, &option, &painter);
        // The caller's pen, brush, brush origin and transform must survive both paths.
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), QBrush(Qt::blue));
        QCOMPARE(painter.brushOrigin(), QPoint(7, 9));
        QCOMPARE(painter.transform(), transform);

        wzDrawFrame(&painter, &option, nullptr);
        QCOMPARE(painter.pen(), pen);
    }

    // A 10 x 10 frame at the origin: which pixels are dark, light, corner
    // colour or untouched.
    void frame_data()
    {
        QTest::addColumn<QPalette::ColorRole>("background");
        QTest::addColumn<QRgb>("corner");

        // With no widget, the corner colour is expected to be the same as for a widget on the
        // Window background.
        QTest::newRow("no widget") << QPalette::NoRole << qRgb(0x3d, 0x3d, 0x3d);
        QTest::newRow("window background") << QPalette::Window << qRgb(0x3d, 0x3d, 0x3d);
        QTest::newRow("base background") << QPalette::Base << qRgb(0x30, 0x30, 0x30);
    }

    // A 10 x 10 frame: the top and left edges are dark and the bottom and right edges are light,
    // with the inner diagonal pixels in the same colours. The pixels next to each corner take a
    // colour that depends on the widget's background role, while the outer corners and the inside
    // stay untouched.
    void frame()
    {
        QFETCH(QPalette::ColorRole, background);
        QFETCH(QRgb, corner);

        QWidget widget;
        widget.setBackgroundRole(background);
        QImage image = Canvas();
        QPainter painter(&image);
        const QStyleOption option = Option(QRect(0, 0, 10, 10));
        wzDrawFrame(&painter, &option, background == QPalette::NoRole ? nullptr : &widget);
        painter.end();

        const QRgb dark = qRgb(0x2a, 0x2a, 0x2a);
        const QRgb light = qRgb(0x7f, 0x7f, 0x7f);
        // The four outer corners and the centre stay transparent: the frame draws an outline with
        // cut corners.
        for (const QPoint &untouched : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9), QPoint(5, 5)})
            QCOMPARE(image.pixel(untouched), 0u);
        for (const QPoint &darkPoint : {QPoint(1, 1), QPoint(2, 0), QPoint(7, 0), QPoint(0, 2), QPoint(0, 7)})
            QCOMPARE(image.pixel(darkPoint), dark);
        for (const QPoint &lightPoint :
             {QPoint(8, 1), QPoint(1, 8), QPoint(8, 8), QPoint(2, 9), QPoint(7, 9), QPoint(9, 2), QPoint(9, 7)})
            QCOMPARE(image.pixel(lightPoint), light);
        for (const QPoint &cornerPoint : {QPoint(1, 0), QPoint(8, 0), QPoint(1, 9), QPoint(8, 9), QPoint(0, 1),
                                          QPoint(9, 1), QPoint(0, 8), QPoint(9, 8)})
            QCOMPARE(image.pixel(cornerPoint), corner);
    }
    // An edit field from (10, 5) to (49, 20); the panel is cut open toward
    // the step buttons and, with the focus, gets a highlighted edge there.
    void partialFrame_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<int>("openSide");   // the outer highlighted column, or the first unpainted one
        QTest::addColumn<int>("step");       // from the open side toward the field
        QTest::addColumn<int>("closedSide"); // the panel's whole edge on the other side

        // The field spans x 10 to 49. Left to right, the panel is closed at x 8, two columns
        // outside the field, and is cut open at x 50. Right to left, the mirror image puts the
        // closed side at 51 and the open side at 9.
        QTest::newRow("left to right") << Qt::LeftToRight << false << 50 << -1 << 8;
        QTest::newRow("left to right, focused") << Qt::LeftToRight << true << 50 << -1 << 8;
        QTest::newRow("right to left") << Qt::RightToLeft << false << 9 << 1 << 51;
        QTest::newRow("right to left, focused") << Qt::RightToLeft << true << 9 << 1 << 51;
    }

    // Checks the spin-box edit field's panel: Base is painted from rows 3 to 22, the closed side
    // ends with an unpainted corner, and the open side reaches one column past the field, which
    // focus turns into a highlighted edge.
    void partialFrame()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, focus);
        QFETCH(int, openSide);
        QFETCH(int, step);
        QFETCH(int, closedSide);

        wzStyle style;
        QStyleOptionSpinBox option;
        option.rect = QRect(0, 0, 70, 26);
        option.state = QStyle::State_Enabled | (focus ? QStyle::State_HasFocus : QStyle::State_None);
        option.direction = direction;
        option.palette = DarkPalette();
        QImage image = Canvas();
        QPainter painter(&image);
        const QPen pen(Qt::green, 3);
        painter.setPen(pen);
        style.DrawPartialFrame(&painter, &option, QRect(QPoint(10, 5), QPoint(49, 20)), nullptr);
        // The call must leave the caller's pen in place and switch off any clipping it used.
        QCOMPARE(painter.pen(), pen);
        QVERIFY(!painter.hasClipping());
        painter.end();

        const QRgb base = ProgramPalette::kBase;
        const QRgb highlight = ProgramPalette::kHighlight;
        const int middle = 12;
        QCOMPARE(image.pixel(closedSide, middle), base);
        // The closed side's column is unpainted in row 3, so the panel's corner is cut.
        QCOMPARE(image.pixel(closedSide, 3), 0u); // a corner of the panel
        QCOMPARE(image.pixel(closedSide + step, middle), 0u);
        QCOMPARE(image.pixel(30, middle), base);
        QCOMPARE(image.pixel(30, 3), base);
        QCOMPARE(image.pixel(30, 22), base);
        // The column past the open side stays transparent in both focus states.
        QCOMPARE(image.pixel(openSide - step, middle), 0u);
        if (focus) {
            // With focus, the open-side column is pure highlight from row 4 down to row 21.
            QCOMPARE(image.pixel(openSide, middle), highlight);
            QCOMPARE(image.pixel(openSide, 4), highlight);
            QCOMPARE(image.pixel(openSide, 21), highlight);
            // The next column inward is the highlight blended at alpha 166 over Base in the
            // middle, but plain Base in row 4.
            COMPARE_COLOUR_NEAR(image.pixel(openSide + step, middle), BlendOver(highlight, 166, base));
            QCOMPARE(image.pixel(openSide + step, 4), base);
        } else {
            QCOMPARE(image.pixel(openSide, middle), base);
            QCOMPARE(image.pixel(openSide + step, middle), base);
        }
    }
};

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
