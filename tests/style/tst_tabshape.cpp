/*
 * Tests how wzStyle paints the CE_TabBarTabShape control: each test paints one tab into a
 * transparent 80 by 44 picture and checks its pixels. northTab checks single probe pixels of north
 * tabs across positions, neighbours, states and corner widgets. otherSidesTurnTheNorthTab paints
 * the same tab for the other rounded shapes and directions, and compares every pixel through a
 * transform back to the north picture. The triangular shapes must match the base style's drawing,
 * and a plain QStyleOption must leave the picture untouched. initTestCase must run first, because
 * PaintedTab and the slots read the `style` member it sets.
 */
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionTab>
#include <QtTest>

#include <functional>

namespace {

// Taken from ProgramPalette, so the probes follow the program palette instead of repeating its
// values.
const QColor kWindow(ProgramPalette::kWindow);
const QColor kButton(ProgramPalette::kButton);
// Button and Highlight mixed 58 to 42.
const QColor kHighlightMix(0x71, 0x7a, 0x86);
// The Shadow colour at 0.4 of its alpha.
const QColor kBorder(0, 0, 0, 102);
const QColor kDisabledBorder(0x66, 0x66, 0x66, 102);
const QColor kBorderOnButton(0x33, 0x33, 0x33);
const QColor kBorderOnWindow(0x29, 0x29, 0x29);
// The colour a probe expects where the style painted nothing and the transparent starting picture
// shows through.
const QColor kNothing(0, 0, 0, 0);

// The tab lies 10 pixels inside the picture on every side.
const QRect kTabRect(10, 10, 60, 24);
// With kTabRect this gives 10 + 60 + 10 = 80 by 10 + 24 + 10 = 44; the tab's pixels run from x 10
// to 69 and from y 10 to 33, since right() and bottom() are inclusive.
const QSize kPictureSize(80, 44);

// Builds the enabled-or-not north tab that every test starts from; callers then override
// selectedPosition, cornerWidgets, shape, direction or rect as the case needs.
QStyleOptionTab TabOption(QStyleOptionTab::TabPosition position, QStyle::State state)
{
    QStyleOptionTab option;
    option.rect = kTabRect;
    option.palette = QApplication::palette();
    option.state = state;
    option.shape = QTabBar::RoundedNorth;
    option.position = position;
    option.text = QStringLiteral("Tab");
    return option;
}

// Each paint goes onto a fresh transparent ARGB32 picture, so pixels the style leaves alone keep
// zero alpha and compare equal to kNothing.
QImage Painted(const std::function<void(QPainter *)> &paint)
{
    QImage image = TransparentImage(kPictureSize, QImage::Format_ARGB32);
    QPainter painter(&image);
    paint(&painter);
    return image;
}

// One expected pixel, in the north tab's corner terms: x counts from the
// tab's left edge, y from its top edge.
struct Probe
{
    // A pixel position in picture coordinates, built from the kTabRect edges.
    QPoint at;
    QColor colour;
};

// The pixels of the rectangle moved one by one.
QRect MappedPixels(const QTransform &transform, const QRect &rect)
{
    // Only the two corner pixels are mapped, and normalized() puts them back in order after a flip
    // or turn. For the west transform (x and y swapped), (10,10) and (69,33) become (10,10) and
    // (33,69): a 24 by 60 tab.
    return QRect(transform.map(rect.topLeft()), transform.map(rect.bottomRight())).normalized();
}

} // namespace

// Registers the probe list as a metatype so it can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(QVector<Probe>)

class TestTabShape : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase; QApplication::setStyle takes ownership, so the test never deletes
    // it.
    wzStyle *style = nullptr;

    // The widget is passed as null, so the option alone decides what the style draws.
    QImage PaintedTab(const QStyleOptionTab &option) const
    {
        return Painted([&](QPainter *painter) {
            style->drawControl(QStyle::CE_TabBarTabShape, &option, painter, nullptr);
        });
    }

private slots:
    void initTestCase()
    {
        style = new wzStyle;
        // Installed as the application style before any test paints a tab.
        QApplication::setStyle(style);
    }

    void northTab_data();
    void northTab();
    void otherSidesTurnTheNorthTab_data();
    void otherSidesTurnTheNorthTab();
    void triangularTabsAreTheBaseStyles_data();
    void triangularTabsAreTheBaseStyles();
    void wrongOptionDrawsNothing();
};

// Enums are stored as int columns and cast back in northTab. Each row lists only the pixels that
// tell its case apart from the others.
void TestTabShape::northTab_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selectedPosition");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("cornerWidgets");
    QTest::addColumn<QVector<Probe>>("probes");

    const int enabled = QStyle::State_Enabled;
    const int selected = enabled | QStyle::State_Selected;
    const int hovered = enabled | QStyle::State_MouseOver;
    // With kTabRect, x1 = 10, x2 = 69, y1 = 10, y2 = 33, and middle = (10 + 69) / 2 = 39.
    const int x1 = kTabRect.left();
    const int x2 = kTabRect.right();
    const int y1 = kTabRect.top();
    const int y2 = kTabRect.bottom();
    const int middle = kTabRect.center().x();

    // Not selected: 3 pixels lower, a Button fill, the left line only.
    QTest::newRow("middle") << int(QStyleOptionTab::Middle) << int(QStyleOptionTab::NotAdjacent) << enabled << 0
                            << QVector<Probe>{{{middle, y1 + 3}, kNothing},
                                              {{middle, y1 + 4}, kButton},
                                              {{middle, y2 - 1}, kButton},
                                              {{middle, y2}, kNothing},
                                              {{x1, y1 + 3}, kNothing},
                                              {{x1, y1 + 4}, kBorderOnButton},
                                              {{x1, y2 - 1}, kBorderOnButton},
                                              {{x1, y2}, kNothing},
                                              {{x2, y1 + 10}, kButton},
                                              {{x2 + 1, y1 + 10}, kNothing}};
    // Its left neighbour is selected: no left line.
    QTest::newRow("after the selected tab")
        << int(QStyleOptionTab::Middle) << int(QStyleOptionTab::PreviousIsSelected) << enabled << 0
        << QVector<Probe>{{{x1, y1 + 10}, kButton}, {{x1 + 1, y1 + 4}, kButton}};
    // At the end: one pixel narrower, with its right line.
    QTest::newRow("end") << int(QStyleOptionTab::End) << int(QStyleOptionTab::NotAdjacent) << enabled << 0
                         << QVector<Probe>{{{x2 - 1, y1 + 3}, kNothing},
                                           {{x2 - 1, y1 + 4}, kBorderOnButton},
                                           {{x2 - 1, y2 - 1}, kBorderOnButton},
                                           {{x2 - 2, y1 + 10}, kButton},
                                           {{x2, y1 + 10}, kNothing}};
    // At the beginning the tab keeps a margin of one pixel on the left.
    QTest::newRow("beginning") << int(QStyleOptionTab::Beginning) << int(QStyleOptionTab::NotAdjacent) << enabled << 0
                               << QVector<Probe>{{{x1, y1 + 10}, kNothing},
                                                 {{x1 + 1, y1 + 10}, kBorderOnButton},
                                                 {{x1 + 2, y1 + 10}, kButton}};
    // Hover: a highlight line two pixels below the top, the fill one lower.
    QTest::newRow("hovered") << int(QStyleOptionTab::Middle) << int(QStyleOptionTab::NotAdjacent) << hovered << 0
                             << QVector<Probe>{{{middle, y1 + 4}, kNothing},
                                               {{middle, y1 + 5}, kHighlightMix},
                                               {{x1 + 1, y1 + 5}, kHighlightMix},
                                               {{x2 + 1, y1 + 5}, kHighlightMix},
                                               {{x2 + 2, y1 + 5}, kNothing},
                                               {{middle, y1 + 6}, kButton}};
    // Disabled: only the outline, in the disabled Shadow colour.
    QTest::newRow("disabled") << int(QStyleOptionTab::Middle) << int(QStyleOptionTab::NotAdjacent) << 0 << 0
                              << QVector<Probe>{{{middle, y1 + 10}, kNothing},
                                                {{x1, y1 + 10}, kDisabledBorder},
                                                {{x1, y1 + 3}, kNothing}};
    // Selected: full height, its top line, a Window fill that runs 3 pixels
    // past the tab toward the base line, and both side lines.
    QTest::newRow("selected") << int(QStyleOptionTab::Middle) << int(QStyleOptionTab::NotAdjacent) << selected << 0
                              << QVector<Probe>{{{middle, y1 - 1}, kNothing},
                                                {{middle, y1}, kBorder},
                                                {{x1 + 1, y1}, kBorder},
                                                {{x2 - 1, y1}, kBorder},
                                                {{x1, y1}, kNothing},
                                                {{middle, y1 + 1}, kWindow},
                                                {{middle, y2 + 2}, kWindow},
                                                {{middle, y2 + 3}, kNothing},
                                                {{x1, y1 + 10}, kBorderOnWindow},
                                                {{x2, y1 + 10}, kBorder},
                                                // The points that join it to the base line.
                                                {{x1, y2 - 2}, kBorderOnWindow},
                                                {{x1, y2 - 1}, kWindow},
                                                {{x1 - 1, y2}, kWindow},
                                                {{x1 - 1, y2 - 1}, kNothing},
                                                {{x2, y2 - 1}, kBorder},
                                                {{x2, y2}, kWindow},
                                                {{x2 + 1, y2 + 1}, kWindow},
                                                {{x2 + 1, y2}, kNothing}};
    // The first tab's left line runs down to the base line instead.
    QTest::newRow("selected at the beginning")
        << int(QStyleOptionTab::Beginning) << int(QStyleOptionTab::NotAdjacent) << selected << 0
        << QVector<Probe>{{{x1, y2}, kBorderOnWindow}, {{x1 - 1, y2}, kNothing}, {{x1 + 1, y1}, kBorder}};
    // With a left corner widget the left line moves one pixel inward to x1 + 1, and the top line
    // starts one pixel later at x1 + 2.
    QTest::newRow("selected, left corner widget")
        << int(QStyleOptionTab::Beginning) << int(QStyleOptionTab::NotAdjacent) << selected
        << int(QStyleOptionTab::LeftCornerWidget)
        << QVector<Probe>{{{x1 + 1, y1}, kNothing}, {{x1 + 2, y1}, kBorder}, {{x1 + 1, y1 + 10}, kBorderOnWindow},
                          {{x1, y1 + 10}, kNothing}};
    // At the end, the top line stops at x2 - 2 and the right line sits at x2 - 1, one pixel inside
    // the tab, as in the unselected "end" row.
    QTest::newRow("selected at the end")
        << int(QStyleOptionTab::End) << int(QStyleOptionTab::NotAdjacent) << selected << 0
        << QVector<Probe>{{{x2 - 2, y1}, kBorder}, {{x2 - 1, y1}, kNothing}, {{x2 - 1, y1 + 10}, kBorder}};
}

// Paints the row's tab once and checks every probe, reporting the position and both colours as
// #AARRGGBB on a mismatch.
void TestTabShape::northTab()
{
    QFETCH(int, position);
    QFETCH(int, selectedPosition);
    QFETCH(int, state);
    QFETCH(int, cornerWidgets);
    QFETCH(QVector<Probe>, probes);
    QStyleOptionTab option = TabOption(static_cast<QStyleOptionTab::TabPosition>(position), QStyle::State(state));
    option.selectedPosition = static_cast<QStyleOptionTab::SelectedPosition>(selectedPosition);
    option.cornerWidgets = QStyleOptionTab::CornerWidgets(cornerWidgets);
    // Only the "disabled" row has state 0. Its palette is switched to the Disabled group, so
    // colour lookups without an explicit group give the disabled colours.
    if (!(option.state & QStyle::State_Enabled))
        option.palette.setCurrentColorGroup(QPalette::Disabled);

    const QImage image = PaintedTab(option);
    for (const Probe &probe : probes)
        QVERIFY2(image.pixelColor(probe.at) == probe.colour,
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                .arg(probe.at.x())
                                .arg(probe.at.y())
                                .arg(image.pixelColor(probe.at).name(QColor::HexArgb))
                                .arg(probe.colour.name(QColor::HexArgb))));
}

// QTransform(m11, m12, m21, m22, dx, dy) maps x to m11*x + m21*y + dx and y to m12*x + m22*y + dy.
// For east, x becomes 43 - y and y becomes x, so the north pixel (39, 10) lands on (33, 39).
void TestTabShape::otherSidesTurnTheNorthTab_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QTransform>("fromNorth");

    // Each maps the north tab's picture onto the other side's picture.
    const QSize n = kPictureSize;
    QTest::newRow("north, right to left")
        << int(QTabBar::RoundedNorth) << Qt::RightToLeft << QTransform(-1, 0, 0, 1, n.width() - 1, 0);
    QTest::newRow("south") << int(QTabBar::RoundedSouth) << Qt::LeftToRight
                           << QTransform(1, 0, 0, -1, 0, n.height() - 1);
    QTest::newRow("south, right to left") << int(QTabBar::RoundedSouth) << Qt::RightToLeft
                                          << QTransform(-1, 0, 0, -1, n.width() - 1, n.height() - 1);
    // West: the north tab's top is the west tab's left, its left the top.
    QTest::newRow("west") << int(QTabBar::RoundedWest) << Qt::LeftToRight << QTransform(0, 1, 1, 0, 0, 0);
    // Same transform as plain west: the expected picture does not change with the layout direction
    // for a west tab.
    QTest::newRow("west, right to left") << int(QTabBar::RoundedWest) << Qt::RightToLeft
                                         << QTransform(0, 1, 1, 0, 0, 0);
    QTest::newRow("east") << int(QTabBar::RoundedEast) << Qt::LeftToRight
                          << QTransform(0, 1, -1, 0, n.height() - 1, 0);
}

// The other rounded shapes are the north tab mirrored or turned.
void TestTabShape::otherSidesTurnTheNorthTab()
{
    // The north picture is always 80 by 44, while the other picture takes the mapped size, such as
    // 44 by 80 for west and east.
    QFETCH(int, shape);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QTransform, fromNorth);
    const QStyle::State states[] = {QStyle::State_Enabled, QStyle::State_Enabled | QStyle::State_Selected,
                                    QStyle::State_Enabled | QStyle::State_MouseOver};
    for (const QStyle::State state : states) {
        // An End tab is used, so the one-pixel narrowing and the right line make any mirror or
        // turn visible.
        QStyleOptionTab north = TabOption(QStyleOptionTab::End, state);
        north.selectedPosition = QStyleOptionTab::NotAdjacent;
        const QImage northImage = PaintedTab(north);

        QStyleOptionTab other = north;
        other.shape = static_cast<QTabBar::Shape>(shape);
        other.direction = direction;
        // The other tab is placed where the transform sends the north tab, inside a picture of the
        // mapped size.
        other.rect = MappedPixels(fromNorth, kTabRect);
        const QRect otherPicture = MappedPixels(fromNorth, QRect(QPoint(), kPictureSize));
        QImage otherImage = TransparentImage(otherPicture.size(), QImage::Format_ARGB32);
        {
            // Scoped so that the painter ends before the picture is read.
            QPainter painter(&otherImage);
            style->drawControl(QStyle::CE_TabBarTabShape, &other, &painter, nullptr);
        }

        // Every pixel of the north picture is compared, including the transparent margin, so stray
        // paint anywhere fails the test.
        for (int y = 0; y < kPictureSize.height(); ++y)
            for (int x = 0; x < kPictureSize.width(); ++x)
                QCOMPARE(otherImage.pixelColor(fromNorth.map(QPoint(x, y))), northImage.pixelColor(x, y));
    }
}

void TestTabShape::triangularTabsAreTheBaseStyles_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("north") << int(QTabBar::TriangularNorth);
    QTest::newRow("south") << int(QTabBar::TriangularSouth);
    QTest::newRow("west") << int(QTabBar::TriangularWest);
    QTest::newRow("east") << int(QTabBar::TriangularEast);
}

// The triangular shapes must match the base style's own drawing exactly, pixel for pixel.
void TestTabShape::triangularTabsAreTheBaseStyles()
{
    QFETCH(int, shape);
    QStyleOptionTab option = TabOption(QStyleOptionTab::Middle, QStyle::State_Enabled | QStyle::State_Selected);
    option.shape = static_cast<QTabBar::Shape>(shape);
    const QImage drawn = PaintedTab(option);
    QCOMPARE(drawn, Painted([&](QPainter *painter) {
                 style->baseStyle()->drawControl(QStyle::CE_TabBarTabShape, &option, painter, nullptr);
             }));
    // Guards against both pictures being empty, where the equality above would prove nothing.
    QVERIFY(drawn.pixelColor(kTabRect.center()) != kNothing);
}

void TestTabShape::wrongOptionDrawsNothing()
{
    // A plain QStyleOption, not a QStyleOptionTab, even though its rect, palette and state are set
    // as a selected tab's would be.
    QStyleOption option;
    option.rect = kTabRect;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    // A picture that nothing painted on, used as the expected result.
    const QImage empty = Painted([](QPainter *) {});
    QCOMPARE(Painted([&](QPainter *painter) {
                 style->drawControl(QStyle::CE_TabBarTabShape, &option, painter, nullptr);
             }),
             empty);
}

QTEST_MAIN(TestTabShape)
#include "tst_tabshape.moc"
