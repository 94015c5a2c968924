/*
 * Checks pixel by pixel what wzStyle::drawPrimitive paints for frames, button panels, line-edit
 * panels, tree branches and expanders, check boxes, radio buttons, header arrows and the dock
 * resize handle, and that other elements match the base style's drawing exactly. Each test builds
 * an option with MakeOption, which sets the rect, the state and the program palette, then Draw
 * paints it onto a transparent 60 x 40 canvas. The test then probes chosen pixels for exact
 * colours or asserts that whole regions stay transparent. The style is created once in
 * initTestCase and deleted in cleanupTestCase, and the pixmap cache is emptied before every row,
 * so cache-key checks only see what that row drew. Further tests cover options of the wrong kind,
 * missing options and whether the painter's state survives a draw.
 */
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/pixelcheck.h"
#include "support/pixmapcachekeys.h"
#include "support/programpalette.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QSpinBox>
#include <QStyleOption>
#include <QtTest>

namespace {

using State = QStyle::State;

// A fully transparent pixel, which is what the blank canvas holds; qRgb colours carry alpha 255,
// so no drawn opaque colour can ever equal it.
const QRgb kTransparent = 0;
// Grey expected on frame lines and on the sides of the expander box.
const QRgb kBorder = qRgb(0x79, 0x79, 0x79);
const QRgb kBase = ProgramPalette::kBase;
const QRgb kDark = ProgramPalette::kDark;
// The palette's button colour; a pressed or toggled panel shows it on its top rows, while a raised
// panel must not.
const QRgb kSunkenButton = ProgramPalette::kButton;
const QRgb kWindow = ProgramPalette::kWindow;
const QRgb kBlack = qRgb(0, 0, 0);

// The program's palette in the group that the state calls for, as a widget
// would hand it to the style.
QPalette Palette(State state)
{
    // A fresh palette on each call, so a test that changes the option's palette cannot affect
    // later rows.
    QPalette palette = wzBuildPalette();
    // State_Enabled selects the Active group and anything else selects Disabled. For example, the
    // check box row with state 0 gets the disabled group and expects kWindow as its fill.
    palette.setCurrentColorGroup(state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled);
    return palette;
}

// Builds any QStyleOption subclass with rect, state and matching palette filled in; callers then
// set subclass fields such as features, lineWidth or sortIndicator themselves.
template <typename Option>
Option MakeOption(const QRect &rect, State state)
{
    Option option;
    option.rect = rect;
    option.state = state;
    option.palette = Palette(state);
    return option;
}

// Every option rect used below lies inside this size; the largest, the 40 x 40 dock handle,
// reaches x 39 and y 39.
const QSize kCanvasSize(60, 40);

// A blank reference image; comparing a drawn image with it asserts that the style painted nothing
// at all.
QImage Canvas()
{
    return TransparentImage(kCanvasSize);
}

// Whether every pixel of the area is either transparent or the colour, and at
// least one is the colour.
bool DottedIn(const QImage &image, const QRect &area, QRgb colour)
{
    // Records whether the colour appeared at least once. An empty area such as QRect() runs no
    // iteration and returns false, which is why branch skips this check for its "nothing" row.
    bool painted = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Any third colour ends the scan at once, so half-tone or antialiased pixels make the
            // check fail.
            if (pixel != kTransparent && pixel != colour)
                return false;
            painted = painted || pixel == colour;
        }
    }
    return painted;
}

// True when every pixel of the area is transparent; an empty area is trivially untouched. Callers
// keep the area inside the 60 x 40 canvas.
bool Untouched(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != kTransparent)
                return false;
    return true;
}

} // namespace

// These declarations let QTest data columns and QFETCH carry the enum types used by the rows
// below.
Q_DECLARE_METATYPE(QStyle::PrimitiveElement)
Q_DECLARE_METATYPE(QStyleOptionHeader::SortIndicator)
Q_DECLARE_METATYPE(Qt::LayoutDirection)

class TestDrawPrimitive : public QObject
{
    Q_OBJECT

private:
    // A QPointer turns null if the style object is destroyed, so the delete in cleanupTestCase
    // never touches a dangling pointer.
    QPointer<wzStyle> style;

    // Paints one element through the style onto a fresh canvas and returns the result. The widget
    // defaults to null, so the style sees a widget only where a test passes one, as lineEditPanel
    // and expander do.
    QImage Draw(QStyle::PrimitiveElement element, const QStyleOption &option, const QWidget *widget = nullptr)
    {
        return PaintedImage(kCanvasSize,
                            [&](QPainter *painter) { style->drawPrimitive(element, &option, painter, widget); });
    }

private slots:
    void initTestCase() { style = new wzStyle; }
    void cleanupTestCase() { delete style; }
    // QtTest calls init before each data row, so the cache lookups in the panel tests can only
    // succeed through the draw made in that same row.
    void init() { QPixmapCache::clear(); }

    // lines is how many top rows must be border-coloured at both ends of the rect; 0 means the
    // whole canvas must stay blank.
    void frames_data()
    {
        QTest::addColumn<QStyle::PrimitiveElement>("element");
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("lines");

        QTest::newRow("plain frame") << QStyle::PE_Frame << 0 << 2 << 0;
        QTest::newRow("group box") << QStyle::PE_FrameGroupBox << 0 << 2 << 0;
        // A flat group box draws only a top line, as many rows thick as lineWidth: one row for
        // width 1 and two for width 2.
        QTest::newRow("flat group box") << QStyle::PE_FrameGroupBox << int(QStyleOptionFrame::Flat) << 1 << 1;
        QTest::newRow("flat group box, two pixels") << QStyle::PE_FrameGroupBox << int(QStyleOptionFrame::Flat) << 2
                                                    << 2;
    }

    void frames()
    {
        QFETCH(QStyle::PrimitiveElement, element);
        QFETCH(int, features);
        QFETCH(int, lineWidth);
        QFETCH(int, lines);

        // The rect spans x 5 to 44 and y 4 to 23, so the probes below sit at its left and right
        // ends.
        auto option = MakeOption<QStyleOptionFrame>(QRect(5, 4, 40, 20),
                                                    QStyle::State_Enabled | QStyle::State_Sunken
                                                        | QStyle::State_HasFocus);
        option.features = QStyleOptionFrame::FrameFeatures(features);
        option.lineWidth = lineWidth;
        const QImage image = Draw(element, option);

        for (int row = 0; row < lines; ++row) {
            QCOMPARE(image.pixel(5, 4 + row), kBorder);
            QCOMPARE(image.pixel(44, 4 + row), kBorder);
        }
        // For lines = 2 this covers rows 6 to 39, so neither the sides nor the bottom edge of the
        // frame may be drawn.
        QVERIFY(Untouched(image, QRect(0, 4 + lines, 60, 36 - lines)));
        QVERIFY(Untouched(image, QRect(0, 0, 60, 4)));
    }

    // The key's first field tells default buttons apart; pressed or toggled
    // buttons are flat, and only an enabled button glows under the mouse.
    void pushButtonPanel_data()
    {
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("glow");

        const int enabled = QStyle::State_Enabled;
        // Hover is built on top of enabled, so the "disabled under the mouse" row below drops
        // State_Enabled and must therefore show no glow.
        const int hover = enabled | QStyle::State_MouseOver;
        const QString plain = QStringLiteral("pushbutton-0");
        QTest::newRow("plain") << 0 << enabled << plain << false << false;
        QTest::newRow("default") << int(QStyleOptionButton::DefaultButton) << enabled << QStringLiteral("pushbutton-1")
                                 << false << false;
        QTest::newRow("auto-default") << int(QStyleOptionButton::AutoDefaultButton) << enabled
                                      << QStringLiteral("pushbutton-1") << false << false;
        QTest::newRow("under the mouse") << 0 << hover << plain << false << true;
        QTest::newRow("disabled under the mouse") << 0 << int(QStyle::State_MouseOver) << plain << false << false;
        // This row is pressed and also under the mouse, but it is flat, and flat rows never reach
        // the glow check.
        QTest::newRow("pressed") << 0 << (hover | QStyle::State_Sunken) << plain << true << false;
        QTest::newRow("toggled on") << 0 << (enabled | QStyle::State_On) << plain << true << false;
    }

    void pushButtonPanel()
    {
        QFETCH(int, features);
        QFETCH(int, state);
        QFETCH(QString, keyText);
        QFETCH(bool, flat);
        QFETCH(bool, glow);

        // The rect spans x 4 to 53 and y 6 to 29; row 6 is its top edge.
        auto option = MakeOption<QStyleOptionButton>(QRect(4, 6, 50, 24), State(state));
        option.features = QStyleOptionButton::ButtonFeatures(features);
        const QImage image = Draw(QStyle::PE_PanelButtonCommand, option);

        // The panel must be stored in the pixmap cache under the key made from keyText and the
        // option; default and auto-default buttons share one key.
        QVERIFY(IsInPixmapCache(PanelCacheKey(keyText, option)));
        const QRgb topEdge = image.pixel(20, 6);
        const QRgb belowTop = image.pixel(20, 7);
        if (flat) {
            QCOMPARE(topEdge, kSunkenButton);
            QCOMPARE(belowTop, kSunkenButton);
        } else {
            // A raised panel's top edge must differ from the pressed colour, even at a tolerance
            // of 0.
            QVERIFY(!NearColour(topEdge, kSunkenButton, 0));
            // Glow shows as blue exceeding red by more than 20 on the row below the top edge, and
            // it must appear exactly for rows that expect it.
            QCOMPARE(qBlue(belowTop) > qRed(belowTop) + 20, glow);
        }
        // At mid-height, x 53 is the rect's last column and stays transparent while x 52 is
        // painted, so the panel leaves its rightmost column empty.
        QCOMPARE(image.pixel(53, 15), kTransparent);
        QVERIFY(image.pixel(52, 15) != kTransparent);
    }

    // An auto-raise tool button gets a panel only while enabled or on; only
    // State_Sunken presses it.
    void toolButtonPanel_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("flat");

        const int autoRaise = QStyle::State_AutoRaise;
        QTest::newRow("enabled") << int(QStyle::State_Enabled) << true << false;
        QTest::newRow("disabled") << 0 << true << false;
        QTest::newRow("auto-raise, enabled") << (autoRaise | QStyle::State_Enabled) << true << false;
        QTest::newRow("auto-raise, on") << (autoRaise | QStyle::State_On) << true << false;
        // Auto-raise with neither State_Enabled nor State_On set: no panel is drawn and nothing is
        // cached.
        QTest::newRow("auto-raise, disabled") << autoRaise << false << false;
        QTest::newRow("pressed") << int(QStyle::State_Enabled | QStyle::State_Sunken) << true << true;
        QTest::newRow("on") << int(QStyle::State_Enabled | QStyle::State_On) << true << false;
    }

    void toolButtonPanel()
    {
        QFETCH(int, state);
        QFETCH(bool, panel);
        QFETCH(bool, flat);

        const auto option = MakeOption<QStyleOptionToolButton>(QRect(4, 6, 30, 24), State(state));
        const QImage image = Draw(QStyle::PE_PanelButtonTool, option);

        // A cache entry must exist exactly when a panel is drawn.
        QCOMPARE(IsInPixmapCache(PanelCacheKey(QStringLiteral("toolbutton-"), option)), panel);
        // The key built from this prefix must continue with a second dash straight after it.
        QCOMPARE(PanelCacheKey(QStringLiteral("toolbutton-"), option).startsWith(QLatin1String("toolbutton--")), true);
        if (!panel) {
            QCOMPARE(image, Canvas());
            return;
        }
        // The top edge at y 6 equals the button colour only when the button is pressed. The rect
        // spans x 4 to 33, so (33, 15) is its last column and must stay clear.
        QCOMPARE(image.pixel(20, 6) == kSunkenButton, flat);
        QCOMPARE(image.pixel(33, 15), kTransparent);
    }

    void lineEditPanel_data()
    {
        // parent names the class that owns the line edit; an empty name means Draw receives no
        // widget.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("drawn");

        QTest::newRow("no widget") << QString() << true;
        QTest::newRow("own line edit") << QStringLiteral("QWidget") << true;
        QTest::newRow("spin box editor") << QStringLiteral("QSpinBox") << false;
        QTest::newRow("double spin box editor") << QStringLiteral("QDoubleSpinBox") << false;
    }

    void lineEditPanel()
    {
        QFETCH(QString, parent);
        QFETCH(bool, drawn);

        // Spin boxes build their own QLineEdit child, which findChild returns. A plain QWidget has
        // none, so one is created; the scoped pointer deletes the owner together with its
        // children.
        QScopedPointer<QWidget> owner(parent == QLatin1String("QSpinBox")         ? new QSpinBox
                                      : parent == QLatin1String("QDoubleSpinBox") ? new QDoubleSpinBox
                                                                                  : new QWidget);
        QLineEdit *lineEdit = owner->findChild<QLineEdit *>();
        if (!lineEdit)
            lineEdit = new QLineEdit(owner.data());
        auto option = MakeOption<QStyleOptionFrame>(QRect(3, 2, 40, 20), QStyle::State_Enabled);
        option.lineWidth = 3;
        // In the "no widget" row a line edit still exists but is not handed to the style.
        const QImage image = Draw(QStyle::PE_PanelLineEdit, option, parent.isEmpty() ? nullptr : lineEdit);

        // A line edit inside a spin box gets no panel, so the canvas must stay blank.
        if (!drawn) {
            QCOMPARE(image, Canvas());
            return;
        }
        // The rect spans x 3 to 42 and y 2 to 21; its four corner pixels stay transparent.
        for (const QPoint &corner : {QPoint(3, 2), QPoint(42, 2), QPoint(3, 21), QPoint(42, 21)})
            QCOMPARE(image.pixel(corner), kTransparent);
        // Pixels right beside each corner, the diagonal neighbour (4, 3) and the middle (20, 11)
        // are all the base colour, so the fill reaches the edges everywhere except the corners.
        for (const QPoint &edge : {QPoint(4, 2), QPoint(41, 2), QPoint(3, 3), QPoint(42, 20), QPoint(20, 21),
                                   QPoint(20, 11), QPoint(4, 3)})
            QCOMPARE(image.pixel(edge), kBase);
        // Nothing may be drawn below row 21 or to the right of column 42.
        QVERIFY(Untouched(image, QRect(0, 22, 60, 18)));
        QVERIFY(Untouched(image, QRect(43, 0, 17, 40)));
    }

    // A 20 x 20 branch at (10, 5): the middle is (20, 15), the expander box
    // spans (15, 10) to (23, 18) around the centre (19, 14).
    void branch_data()
    {
        // State picks which lines are drawn; dotted must hold dark dots and empty must stay clear.
        QTest::addColumn<int>("state");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRect>("dotted");
        QTest::addColumn<QRect>("empty");

        // The line above the middle, from the top row 5 down to row 14, is shared by the "up"
        // rows.
        const QRect up(20, 5, 1, 10);
        // Left to right, an item's line runs from the middle (20, 15) right to x 29, with nothing
        // on x 10 to 19; right to left mirrors this to x 10 to 19, with x 21 to 29 empty.
        QTest::newRow("item") << int(QStyle::State_Item) << Qt::LeftToRight << QRect(20, 15, 10, 1)
                              << QRect(10, 15, 10, 1);
        QTest::newRow("item, right to left") << int(QStyle::State_Item) << Qt::RightToLeft << QRect(10, 15, 10, 1)
                                             << QRect(21, 15, 9, 1);
        QTest::newRow("item, up") << int(QStyle::State_Item) << Qt::LeftToRight << up << QRect(20, 16, 1, 9);
        // A sibling continues down from the middle to row 24 and has no horizontal line.
        QTest::newRow("sibling") << int(QStyle::State_Sibling) << Qt::LeftToRight << QRect(20, 15, 1, 10)
                                 << QRect(21, 15, 9, 1);
        QTest::newRow("sibling, up") << int(QStyle::State_Sibling) << Qt::LeftToRight << up << QRect(10, 15, 10, 1);
        // Open without State_Children keeps the line above and draws nothing below the middle.
        QTest::newRow("open") << int(QStyle::State_Open) << Qt::LeftToRight << up << QRect(20, 15, 1, 10);
        // With no branch flags nothing is drawn; QRect() is null, so the dotted check is skipped
        // and the whole canvas must be clear.
        QTest::newRow("nothing") << 0 << Qt::LeftToRight << QRect() << QRect(0, 0, 60, 40);
    }

    void branch()
    {
        QFETCH(int, state);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRect, dotted);
        QFETCH(QRect, empty);

        // State_Enabled is always added, so the palette is always the active group.
        auto option = MakeOption<QStyleOption>(QRect(10, 5, 20, 20), State(state) | QStyle::State_Enabled);
        option.direction = direction;
        const QImage image = Draw(QStyle::PE_IndicatorBranch, option);

        if (!dotted.isNull())
            QVERIFY(DottedIn(image, dotted, kDark));
        QVERIFY(Untouched(image, empty));
    }

    // corner is the expected colour of the box's four corner pixels; inside says whether the box
    // interior gets painted.
    void expander_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QBrush>("base");
        QTest::addColumn<int>("backgroundRole");
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<bool>("inside");

        const QBrush solid{QColor(kBase)};
        // Dense1Pattern leaves gaps, so the interior rows mix base-coloured dots with transparent
        // ones, which is what DottedIn accepts.
        const QBrush pattern(QColor(kBase), Qt::Dense1Pattern);
        const int none = QPalette::NoRole;
        QTest::newRow("closed") << false << solid << none << qRgb(0x5e, 0x5e, 0x5e) << false;
        QTest::newRow("open") << true << solid << none << qRgb(0x5e, 0x5e, 0x5e) << false;
        // Only this row hands the style a widget, whose background role is Base, and it expects a
        // darker corner than the rows without a widget.
        QTest::newRow("base background") << true << solid << int(QPalette::Base) << qRgb(0x51, 0x51, 0x51) << false;
        QTest::newRow("patterned base") << false << pattern << none << qRgb(0x5e, 0x5e, 0x5e) << true;
    }

    void expander()
    {
        QFETCH(bool, open);
        QFETCH(QBrush, base);
        QFETCH(int, backgroundRole);
        QFETCH(QRgb, corner);
        QFETCH(bool, inside);

        // State_Children makes the branch draw the expander box; State_Open is added only for open
        // rows.
        auto option = MakeOption<QStyleOption>(
            QRect(10, 5, 20, 20), QStyle::State_Enabled | QStyle::State_Children | (open ? QStyle::State_Open : State()));
        option.palette.setBrush(QPalette::Base, base);
        QWidget widget;
        // The widget is passed to the style only when a background role is given.
        widget.setBackgroundRole(QPalette::ColorRole(backgroundRole));
        const QImage image
            = Draw(QStyle::PE_IndicatorBranch, option, backgroundRole == QPalette::NoRole ? nullptr : &widget);

        const QRgb sign = qRgb(0x7f, 0x7f, 0x7f);
        // Each side of the box, one pixel in from every corner, must be the border grey.
        for (const QPoint &edge : {QPoint(16, 10), QPoint(22, 10), QPoint(15, 11), QPoint(15, 17), QPoint(23, 11),
                                   QPoint(16, 18), QPoint(22, 18), QPoint(23, 17)})
            QCOMPARE(image.pixel(edge), kBorder);
        // The extreme corners, such as (15, 10), take the row's corner colour instead of the
        // border grey.
        for (const QPoint &point : {QPoint(15, 10), QPoint(23, 10), QPoint(15, 18), QPoint(23, 18)})
            QCOMPARE(image.pixel(point), corner);
        // The horizontal bar runs through the centre row 14 from x 17 to 21, around the centre
        // column 19.
        for (int x = 17; x <= 21; ++x)
            QCOMPARE(image.pixel(x, 14), sign);
        // When the interior is painted, (16, 11) supplies its colour; otherwise the background is
        // transparent.
        const QRgb background = inside ? image.pixel(16, 11) : kTransparent;
        // The vertical bar at x 19 appears at rows 12 and 16 only when the box is closed (plus);
        // an open box (minus) shows background there.
        QCOMPARE(image.pixel(19, 12), open ? background : sign);
        QCOMPARE(image.pixel(19, 16), open ? background : sign);
        // The interior's top-left 2 x 2 pixels are painted exactly when inside is expected.
        QCOMPARE(!Untouched(image, QRect(16, 11, 2, 2)), inside);
        if (inside) {
            // Rows 11 and 17, from x 16 to 22, must contain base-coloured dots and nothing else.
            QVERIFY(DottedIn(image, QRect(16, 11, 7, 1), kBase));
            QVERIFY(DottedIn(image, QRect(16, 17, 7, 1), kBase));
        }
    }

    // A 15 x 15 box at (3, 4); the 13 x 13 mark sits one pixel in, at (4, 5).
    void checkBox_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QRgb>("fill");
        // Offsets within the 13 x 13 mark; with the mark at (4, 5), (3, 5) lands on canvas pixel
        // (7, 10).
        QTest::addColumn<QRgb>("leftStroke");  // the mark's (3, 5)
        QTest::addColumn<QRgb>("rightStroke"); // the mark's (7, 5)

        const int enabled = QStyle::State_Enabled;
        const QRgb light = qRgb(0xdd, 0xdd, 0xdd);
        // Off shows the fill colour at both stroke points; a partly-on box blackens only the right
        // one.
        QTest::newRow("off") << enabled << light << light << light;
        QTest::newRow("on") << (enabled | QStyle::State_On) << light << kBlack << kBlack;
        QTest::newRow("pressed") << (enabled | QStyle::State_Sunken) << light << kBlack << kBlack;
        QTest::newRow("partly on") << (enabled | QStyle::State_NoChange) << light << light << kBlack;
        // State 0 gives a disabled palette through MakeOption, so the fill becomes kWindow;
        // disabled and on still draws a black mark.
        QTest::newRow("disabled") << 0 << kWindow << kWindow << kWindow;
        QTest::newRow("disabled, on") << int(QStyle::State_On) << kWindow << kBlack << kBlack;
    }

    void checkBox()
    {
        QFETCH(int, state);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, leftStroke);
        QFETCH(QRgb, rightStroke);

        const auto option = MakeOption<QStyleOptionButton>(QRect(3, 4, 15, 15), State(state));
        const QImage image = Draw(QStyle::PE_IndicatorCheckBox, option);

        // The outline colour is checked only for enabled boxes, at the four corners and at the top
        // middle (10, 4).
        if (state & QStyle::State_Enabled) {
            for (const QPoint &outline : {QPoint(3, 4), QPoint(17, 4), QPoint(3, 18), QPoint(17, 18), QPoint(10, 4)})
                QCOMPARE(image.pixel(outline), qRgb(0x41, 0x41, 0x41));
        }
        // (5, 16) lies inside the box, away from the mark strokes.
        QCOMPARE(image.pixel(5, 16), fill);
        QCOMPARE(image.pixel(4 + 3, 5 + 5), leftStroke);
        QCOMPARE(image.pixel(4 + 7, 5 + 5), rightStroke);
        // Nothing may be drawn right of column 17 or below row 18, the box's last column and row.
        QVERIFY(Untouched(image, QRect(18, 0, 42, 40)));
        QVERIFY(Untouched(image, QRect(0, 19, 60, 21)));
    }

    // A box exactly as large as the mark gets it without the inset.
    void checkMarkInSmallBox()
    {
        // The rect is 13 x 13, the mark's own size, so the mark starts at the rect origin (3, 4)
        // instead of one pixel in.
        const auto option = MakeOption<QStyleOptionButton>(QRect(3, 4, 13, 13),
                                                            QStyle::State_Enabled | QStyle::State_On);
        const QImage image = Draw(QStyle::PE_IndicatorCheckBox, option);
        QCOMPARE(image.pixel(3 + 3, 4 + 5), kBlack);
        // The mark's pixel (9, 2) must have this exact colour, which pins the unscaled mark to the
        // rect origin.
        QCOMPARE(image.pixel(3 + 9, 4 + 2), qRgb(0x3a, 0x3e, 0x40));
    }

    // A 13 x 13 button at (2, 2): ring and dot at their own size.
    void radioButton_data()
    {
        QTest::addColumn<int>("state");
        // The colour expected at the centre pixel (8, 8).
        QTest::addColumn<QRgb>("centre");

        const int enabled = QStyle::State_Enabled;
        QTest::newRow("off") << enabled << qRgb(0xfc, 0xfe, 0xfb);
        QTest::newRow("on") << (enabled | QStyle::State_On) << qRgb(0x60, 0x68, 0x6e);
        QTest::newRow("on, pressed") << (enabled | QStyle::State_On | QStyle::State_Sunken) << qRgb(0x60, 0x68, 0x6e);
        // Pressed while off has its own centre colour, while pressed and on keeps the colour of
        // on.
        QTest::newRow("pressed") << (enabled | QStyle::State_Sunken) << qRgb(0x4d, 0x4d, 0x4d);
    }

    void radioButton()
    {
        QFETCH(int, state);
        QFETCH(QRgb, centre);

        const auto option = MakeOption<QStyleOption>(QRect(2, 2, 13, 13), State(state));
        const QImage image = Draw(QStyle::PE_IndicatorRadioButton, option);

        // Ring pixels at the top (5, 2) and left (2, 7) have fixed colours, while the corners (2,
        // 2) and (14, 14) stay transparent, so the button is round.
        QCOMPARE(image.pixel(2 + 6, 2 + 6), centre);
        QCOMPARE(image.pixel(2 + 3, 2), qRgb(0x9d, 0x9b, 0x99));
        QCOMPARE(image.pixel(2, 2 + 5), qRgb(0xab, 0xa0, 0x94));
        QCOMPARE(image.pixel(2, 2), kTransparent);
        QCOMPARE(image.pixel(14, 14), kTransparent);
    }

    void radioButtonIsScaled()
    {
        // A 26 x 26 rect, twice the natural 13 x 13: the button must be scaled to fill it, with
        // transparent corners and an opaque, dark centre at (13, 13).
        const auto option = MakeOption<QStyleOption>(QRect(0, 0, 26, 26), QStyle::State_Enabled | QStyle::State_On);
        const QImage image = Draw(QStyle::PE_IndicatorRadioButton, option);
        QCOMPARE(image.pixel(0, 0), kTransparent);
        QCOMPARE(image.pixel(25, 25), kTransparent);
        QCOMPARE(qAlpha(image.pixel(13, 1)), 255);
        QCOMPARE(qAlpha(image.pixel(13, 13)), 255);
        QVERIFY(qRed(image.pixel(13, 13)) < 0x80);
    }

    // A 30 x 20 header at (0, 0) has its centre at (14, 9); the 11 x 10
    // arrow picture starts at (9, 5).
    void headerArrow_data()
    {
        QTest::addColumn<QStyleOptionHeader::SortIndicator>("indicator");
        // Two black pixels of the arrow: for up the tip (14, 8) sits above the foot (10, 12); down
        // reverses them.
        QTest::addColumn<QPoint>("tip");
        QTest::addColumn<QPoint>("foot");

        QTest::newRow("up") << QStyleOptionHeader::SortUp << QPoint(14, 8) << QPoint(10, 12);
        QTest::newRow("down") << QStyleOptionHeader::SortDown << QPoint(14, 14) << QPoint(10, 10);
        QTest::newRow("none") << QStyleOptionHeader::None << QPoint() << QPoint();
    }

    void headerArrow()
    {
        QFETCH(QStyleOptionHeader::SortIndicator, indicator);
        QFETCH(QPoint, tip);
        QFETCH(QPoint, foot);

        auto option = MakeOption<QStyleOptionHeader>(QRect(0, 0, 30, 20), QStyle::State_Enabled);
        option.sortIndicator = indicator;
        const QImage image = Draw(QStyle::PE_IndicatorHeaderArrow, option);

        if (indicator == QStyleOptionHeader::None) {
            QCOMPARE(image, Canvas());
            return;
        }
        // Both points are black, while the pixel right of the tip and the one left of the foot are
        // transparent, so the arrow has hard edges there.
        QCOMPARE(image.pixel(tip), kBlack);
        QCOMPARE(image.pixel(foot), kBlack);
        QCOMPARE(image.pixel(tip + QPoint(1, 0)), kTransparent);
        QCOMPARE(image.pixel(foot - QPoint(1, 0)), kTransparent);
        // The picture starts at x 9 and is 11 wide, so columns 0 to 8 and 20 onward must stay
        // clear.
        QVERIFY(Untouched(image, QRect(0, 0, 9, 20)));
        QVERIFY(Untouched(image, QRect(20, 0, 40, 40)));
    }

    // The dock handle is a splitter handle turned the other way.
    void dockResizeHandle_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal") << true;
        QTest::newRow("vertical") << false;
    }

    void dockResizeHandle()
    {
        QFETCH(bool, horizontal);

        // The vertical row passes State_None, so the option carries no orientation flag.
        const State orientation = horizontal ? QStyle::State_Horizontal : QStyle::State_None;
        const auto option = MakeOption<QStyleOption>(QRect(0, 0, 40, 40), QStyle::State_Enabled | orientation);
        const QImage handle = Draw(QStyle::PE_IndicatorDockWidgetResizeHandle, option);

        // Flipping State_Horizontal and drawing CE_Splitter must reproduce the handle exactly; the
        // final check keeps two blank images from passing as equal.
        auto turned = option;
        turned.state ^= QStyle::State_Horizontal;
        QCOMPARE(handle, PaintedImage(kCanvasSize, [&](QPainter *painter) {
                     style->drawControl(QStyle::CE_Splitter, &turned, painter);
                 }));
        QVERIFY(handle != Canvas());
    }

    // Elements whose drawing must match what the base style paints for the same option.
    void otherElementsGoToFusion_data()
    {
        QTest::addColumn<QStyle::PrimitiveElement>("element");
        QTest::newRow("arrow down") << QStyle::PE_IndicatorArrowDown;
        QTest::newRow("arrow left") << QStyle::PE_IndicatorArrowLeft;
        QTest::newRow("tool bar handle") << QStyle::PE_IndicatorToolBarHandle;
        QTest::newRow("spin box plus") << QStyle::PE_IndicatorSpinPlus;
    }

    void otherElementsGoToFusion()
    {
        QFETCH(QStyle::PrimitiveElement, element);

        const auto option = MakeOption<QStyleOption>(QRect(2, 2, 30, 20), QStyle::State_Enabled);
        const QImage drawn = Draw(element, option);
        // The base style draws the same option onto its own canvas, and the two images must match
        // exactly.
        QCOMPARE(drawn, PaintedImage(kCanvasSize, [&](QPainter *painter) {
                     style->baseStyle()->drawPrimitive(element, &option, painter);
                 }));
        // Requiring a non-blank image keeps two empty drawings from passing as equal.
        QVERIFY(drawn != Canvas());
    }

    // Options of the wrong kind draw nothing.
    void wrongOptionDrawsNothing_data()
    {
        QTest::addColumn<QStyle::PrimitiveElement>("element");
        QTest::newRow("group box") << QStyle::PE_FrameGroupBox;
        QTest::newRow("push button") << QStyle::PE_PanelButtonCommand;
        QTest::newRow("line edit") << QStyle::PE_PanelLineEdit;
        QTest::newRow("check box") << QStyle::PE_IndicatorCheckBox;
        QTest::newRow("header arrow") << QStyle::PE_IndicatorHeaderArrow;
    }

    void wrongOptionDrawsNothing()
    {
        QFETCH(QStyle::PrimitiveElement, element);

        // A slider option is not the kind these elements read. Its state is enabled and on, so any
        // drawing would show, yet each element must leave the canvas blank.
        auto option = MakeOption<QStyleOptionSlider>(QRect(2, 2, 30, 20), QStyle::State_Enabled | QStyle::State_On);
        QCOMPARE(Draw(element, option), Canvas());
    }

    // Without an option nothing is drawn, for the style's own elements and
    // for those that fusion would draw.
    void missingOptionDrawsNothing_data()
    {
        // The rows mix elements the style draws itself with ones the base style would draw, such
        // as the down arrow and the focus rectangle.
        QTest::addColumn<QStyle::PrimitiveElement>("element");
        QTest::newRow("tool button") << QStyle::PE_PanelButtonTool;
        QTest::newRow("branch") << QStyle::PE_IndicatorBranch;
        QTest::newRow("radio button") << QStyle::PE_IndicatorRadioButton;
        QTest::newRow("dock resize handle") << QStyle::PE_IndicatorDockWidgetResizeHandle;
        QTest::newRow("arrow down") << QStyle::PE_IndicatorArrowDown;
        QTest::newRow("focus rectangle") << QStyle::PE_FrameFocusRect;
    }

    void missingOptionDrawsNothing()
    {
        QFETCH(QStyle::PrimitiveElement, element);

        // The option pointer is null; the painter must still be left with a blank canvas.
        QCOMPARE(PaintedImage(kCanvasSize, [&](QPainter *painter) { style->drawPrimitive(element, nullptr, painter); }),
                 Canvas());
    }

    void painterIsRestored_data()
    {
        QTest::addColumn<QStyle::PrimitiveElement>("element");
        QTest::newRow("flat group box") << QStyle::PE_FrameGroupBox;
        QTest::newRow("push button") << QStyle::PE_PanelButtonCommand;
        QTest::newRow("line edit") << QStyle::PE_PanelLineEdit;
        QTest::newRow("branch") << QStyle::PE_IndicatorBranch;
        QTest::newRow("check box") << QStyle::PE_IndicatorCheckBox;
        QTest::newRow("radio button") << QStyle::PE_IndicatorRadioButton;
        QTest::newRow("header arrow") << QStyle::PE_IndicatorHeaderArrow;
    }

    void painterIsRestored()
    {
        QFETCH(QStyle::PrimitiveElement, element);

        // Sunken and Children are set so every listed element has something to draw; the header
        // sort indicator is set to down.
        QStyleOptionHeader header = MakeOption<QStyleOptionHeader>(
            QRect(2, 2, 30, 20), QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Children);
        header.sortIndicator = QStyleOptionHeader::SortDown;
        QStyleOptionButton button = MakeOption<QStyleOptionButton>(header.rect, header.state);
        QStyleOptionFrame frame = MakeOption<QStyleOptionFrame>(header.rect, header.state);
        frame.features = QStyleOptionFrame::Flat;
        // The header option goes to the arrow, the flat frame to the group box and line edit, and
        // the button option to everything else, including branch and radio button.
        const QStyleOption *option = element == QStyle::PE_IndicatorHeaderArrow ? &header
                                     : element == QStyle::PE_FrameGroupBox || element == QStyle::PE_PanelLineEdit
                                         ? static_cast<const QStyleOption *>(&frame)
                                         : &button;

        // The painter gets a distinctive pen, brush and brush origin, which the style must hand
        // back unchanged.
        QImage image = Canvas();
        QPainter painter(&image);
        const QPen pen(Qt::green, 3);
        const QBrush brush(Qt::blue, Qt::CrossPattern);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setBrushOrigin(7, 9);
        style->drawPrimitive(element, option, &painter);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), brush);
        QCOMPARE(painter.brushOrigin(), QPoint(7, 9));
        // The render hints must be TextAntialiasing alone, so any hint the style switches on must
        // be switched off again before it returns.
        QCOMPARE(painter.renderHints(), QPainter::RenderHints(QPainter::TextAntialiasing));
        // The image must not be blank, so the element really drew while the painter state was
        // being checked.
        QVERIFY(image != Canvas());
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDrawPrimitive)
#include "tst_drawprimitive.moc"
