/*
 * Checks, pixel by pixel, how wzStyle lays out and paints a scroll bar. Each test builds an option
 * with BarOption, asks the style for part rectangles through SubControl, paints the whole bar with
 * Painted, and compares colours at chosen points against the constants above. initTestCase must
 * run first: it creates the style every helper calls and installs it before any option reads
 * QApplication::palette(). Tests fed by orientations_data run once for a horizontal bar and once
 * for a vertical one.
 */
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QtTest>

namespace {

// Palette colours come from ProgramPalette, and the grey literals are the exact shades the style
// must paint; every comparison uses exact colour equality, so a shade one step off fails.
const QColor kWindow(ProgramPalette::kWindow);
const QColor kButton(ProgramPalette::kButton);
const QColor kGroove(0x4c, 0x4c, 0x4c);
const QColor kGripDark(0x45, 0x45, 0x45);
const QColor kLight(ProgramPalette::kLight);
const QColor kDisabledLight(ProgramPalette::kDisabledLight);
const QColor kSliderLight(0x5c, 0x5c, 0x5c);
const QColor kSliderShade(0x51, 0x51, 0x51);

// An enabled bar 200 pixels long and 13 thick, range 0 to 100 with page step 20 and the slider at
// 30, so the slider sits away from both ends and both page areas have room; SC_All asks for every
// part.
QStyleOptionSlider BarOption(Qt::Orientation orientation, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QStyleOptionSlider option;
    option.orientation = orientation;
    option.direction = direction;
    option.rect = orientation == Qt::Horizontal ? QRect(0, 0, 200, 13) : QRect(0, 0, 13, 200);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    // The horizontal flag mirrors the orientation field, so both describe the same bar.
    if (orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.subControls = QStyle::SC_All;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 20;
    option.singleStep = 1;
    option.sliderPosition = 30;
    // Position and value are kept equal, so the slider's place is the same whichever of the two
    // the style reads.
    option.sliderValue = 30;
    return option;
}

// The slider's colour at the middle of its length, away from the grip:
// the same offset from the centre for both orientations.
QPoint SliderBody(const QRect &slider, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? QPoint(slider.left() + 3, slider.center().y())
                                         : QPoint(slider.center().x(), slider.top() + 3);
}

} // namespace

class TestScrollBar : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and handed to QApplication::setStyle, which takes ownership; it is
    // never deleted here.
    wzStyle *style = nullptr;

    // No widget is passed, so the rectangle depends on the option alone.
    QRect SubControl(const QStyleOptionSlider &option, QStyle::SubControl subControl) const
    {
        return style->subControlRect(QStyle::CC_ScrollBar, &option, subControl, nullptr);
    }

    // BarOption's rectangle starts at the origin and the image has its size, so image coordinates
    // are option coordinates; ARGB32 lets pixelColor return the painted colour unpremultiplied.
    QImage Painted(const QStyleOptionSlider &option) const
    {
        QImage image = TransparentImage(option.rect.size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
        return image;
    }

private slots:
    void initTestCase()
    {
        style = new wzStyle;
        QApplication::setStyle(style);
    }

    void orientations_data();
    // Each of these data functions reuses orientations_data, giving its test one horizontal and
    // one vertical row.
    void grooveAndPages_data() { orientations_data(); }
    void grooveAndPages();
    void barAwayFromTheOrigin_data() { orientations_data(); }
    void barAwayFromTheOrigin();
    void sliderEdgesAndGrip_data() { orientations_data(); }
    void sliderEdgesAndGrip();
    void sliderLighterOnlyWhenItIsActive_data();
    void sliderLighterOnlyWhenItIsActive();
    void disabled();
    void stepButtons_data() { orientations_data(); }
    void stepButtons();
    void noButtonsWithoutSubLine();
    void rightToLeftArrows();
    void buttonGradientOfThePalette();
};

void TestScrollBar::orientations_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("horizontal") << Qt::Horizontal;
    QTest::newRow("vertical") << Qt::Vertical;
}

// The pages beside the slider show the groove; no page is painted apart.
void TestScrollBar::grooveAndPages()
{
    QFETCH(Qt::Orientation, orientation);
    QStyleOptionSlider option = BarOption(orientation);
    // The add page is marked pressed, so a style that filled a pressed page differently would fail
    // the groove check at that page's centre.
    option.activeSubControls = QStyle::SC_ScrollBarAddPage;
    option.state |= QStyle::State_Sunken;
    const QImage image = Painted(option);

    const QRect groove = SubControl(option, QStyle::SC_ScrollBarGroove);
    const QRect addPage = SubControl(option, QStyle::SC_ScrollBarAddPage);
    const QRect subPage = SubControl(option, QStyle::SC_ScrollBarSubPage);
    QVERIFY(!addPage.isEmpty() && !subPage.isEmpty());
    for (const QRect &page : {addPage, subPage}) {
        QCOMPARE(image.pixelColor(page.center()), kGroove);
        // Besides each page's centre, one point on the groove's first row (horizontal) or first
        // column (vertical) level with that centre must also show the groove.
        QCOMPARE(image.pixelColor(orientation == Qt::Horizontal ? QPoint(page.center().x(), groove.top())
                                                                : QPoint(groove.left(), page.center().y())),
                 kGroove);
    }
}

// A bar that does not sit at the origin shows the same picture in its place.
void TestScrollBar::barAwayFromTheOrigin()
{
    QFETCH(Qt::Orientation, orientation);
    QStyleOptionSlider option = BarOption(orientation);
    const QImage atOrigin = Painted(option);

    // With the bar moved to (30, 20) the image grows by twice the offset on each axis, e.g. 200 x
    // 13 becomes 260 x 53, leaving a margin on every side for paint outside the bar to land in.
    const QPoint place(30, 20);
    option.rect.moveTopLeft(place);
    QImage image = TransparentImage(option.rect.size() + QSize(place.x() * 2, place.y() * 2), QImage::Format_ARGB32);
    QPainter painter(&image);
    style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
    // The painter must finish before the image is read.
    painter.end();
    // The bounds PaintedBounds reports must be exactly the moved rectangle, and the pixels inside
    // must equal the painting at the origin.
    QCOMPARE(PaintedBounds(image), option.rect);
    QCOMPARE(image.copy(option.rect), atOrigin);
}

void TestScrollBar::sliderEdgesAndGrip()
{
    QFETCH(Qt::Orientation, orientation);
    const QStyleOptionSlider option = BarOption(orientation);
    const QImage image = Painted(option);
    const QRect s = SubControl(option, QStyle::SC_ScrollBarSlider);
    const QPoint c = s.center();
    // The slider must be longer than 20 pixels so the samples 8 pixels from its end and the grip
    // ridges up to 4 pixels from its centre fall inside it.
    QVERIFY(s.width() > 20 || s.height() > 20);

    if (orientation == Qt::Horizontal) {
        // The light line is sampled one pixel inside the top edge and on the left column; the
        // shade one pixel inside the bottom edge and on the right column, 8 or 5 pixels along so
        // that corners are avoided.
        QCOMPARE(image.pixelColor(s.left() + 8, s.top() + 1), kSliderLight);
        QCOMPARE(image.pixelColor(s.left(), s.top() + 5), kSliderLight);
        QCOMPARE(image.pixelColor(s.left() + 8, s.bottom() - 1), kSliderShade);
        QCOMPARE(image.pixelColor(s.right(), s.top() + 5), kSliderShade);
        // Three ridges at offsets -3, 0 and 3 from the centre: dark 4 pixels in from both long
        // edges, with a light pixel one step further along on the centre line.
        for (const int i : {-3, 0, 3}) {
            QCOMPARE(image.pixelColor(c.x() + i, s.top() + 4), kGripDark);
            QCOMPARE(image.pixelColor(c.x() + i, s.bottom() - 4), kGripDark);
            QCOMPARE(image.pixelColor(c.x() + i + 1, c.y()), kLight);
        }
        // The row 3 pixels in is not dark, so the grip starts exactly 4 pixels from the edge.
        QVERIFY(image.pixelColor(c.x(), s.top() + 3) != kGripDark);
    } else {
        // The same checks with the axes swapped.
        QCOMPARE(image.pixelColor(s.left() + 1, s.top() + 8), kSliderLight);
        QCOMPARE(image.pixelColor(s.left() + 5, s.top()), kSliderLight);
        QCOMPARE(image.pixelColor(s.right() - 1, s.top() + 8), kSliderShade);
        QCOMPARE(image.pixelColor(s.left() + 5, s.bottom()), kSliderShade);
        for (const int i : {-3, 0, 3}) {
            QCOMPARE(image.pixelColor(s.left() + 4, c.y() + i), kGripDark);
            QCOMPARE(image.pixelColor(s.right() - 4, c.y() + i), kGripDark);
            QCOMPARE(image.pixelColor(c.x(), c.y() + i + 1), kLight);
        }
        QVERIFY(image.pixelColor(s.left() + 3, c.y()) != kGripDark);
    }
}

// The slider is lighter only when it is the active part and the bar is hovered or pressed;
// pressing counts without hover, while hover over another part or an active slider without hover
// changes nothing.
void TestScrollBar::sliderLighterOnlyWhenItIsActive_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("lighter");

    // States are stored as plain ints in the data columns and cast back to QStyle::State in the
    // test.
    const int enabled = QStyle::State_Enabled | QStyle::State_Horizontal;
    const int hovered = enabled | QStyle::State_MouseOver;
    QTest::newRow("hover over the slider") << hovered << int(QStyle::SC_ScrollBarSlider) << true;
    QTest::newRow("hover over the groove") << hovered << int(QStyle::SC_ScrollBarGroove) << false;
    QTest::newRow("hover over a step button") << hovered << int(QStyle::SC_ScrollBarAddLine) << false;
    QTest::newRow("pressed") << (enabled | int(QStyle::State_Sunken)) << int(QStyle::SC_ScrollBarSlider) << true;
    QTest::newRow("slider active, no hover") << enabled << int(QStyle::SC_ScrollBarSlider) << false;
}

void TestScrollBar::sliderLighterOnlyWhenItIsActive()
{
    QFETCH(int, state);
    QFETCH(int, active);
    QFETCH(bool, lighter);
    // plain stays the untouched enabled bar, painted alongside for comparison at the same point.
    const QStyleOptionSlider plain = BarOption(Qt::Horizontal);
    QStyleOptionSlider option = plain;
    option.state = QStyle::State(state);
    option.activeSubControls = static_cast<QStyle::SubControl>(active);

    // Only state and active part differ from plain, so one slider rectangle serves both paintings.
    const QPoint body = SliderBody(SubControl(option, QStyle::SC_ScrollBarSlider), Qt::Horizontal);
    const QColor plainColour = Painted(plain).pixelColor(body);
    const QColor colour = Painted(option).pixelColor(body);
    if (!lighter) {
        QCOMPARE(colour, plainColour);
        return;
    }
    // Both gradient colours lighter by 110.
    QVERIFY(colour.value() > plainColour.value());
    // Together with the next check, the lighter body colour must lie between the shade and the
    // light colour each lightened by 110, i.e. on the lightened gradient.
    QVERIFY(colour.value() >= kSliderShade.lighter(110).value());
    QVERIFY(colour.value() <= kSliderLight.lighter(110).value());
}

// Disabled: no edge lines on the slider, the grip stays, the buttons have
// no fill. The colours come from the disabled group.
void TestScrollBar::disabled()
{
    QStyleOptionSlider option = BarOption(Qt::Horizontal);
    const QRect s = SubControl(option, QStyle::SC_ScrollBarSlider);
    const QPoint c = s.center();
    // The right column two pixels below the centre, where the enabled slider shows its shade.
    const QPoint rightEdge(s.right(), c.y() + 2);
    QCOMPARE(Painted(option).pixelColor(rightEdge), kSliderShade);

    option.state &= ~QStyle::State_Enabled;
    // Clearing the enabled flag alone is not enough: the palette is switched to its disabled group
    // as well.
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    const QImage image = Painted(option);
    // The right column now equals the pixel two to its left, so there is no separate edge line
    // there.
    QCOMPARE(image.pixelColor(rightEdge), image.pixelColor(rightEdge - QPoint(2, 0)));
    // In the first ridge the dark pixel is at centre minus 3 and its light pixel at centre minus
    // 2, which must be the disabled light colour.
    QCOMPARE(image.pixelColor(c.x() - 2, c.y()), kDisabledLight);
    // The dark ridge pixel must stay darker than the slider body, so the grip is still visible.
    QVERIFY(image.pixelColor(c.x() - 3, c.y()).value() < image.pixelColor(rightEdge).value());

    const QRect subLine = SubControl(option, QStyle::SC_ScrollBarSubLine);
    // One pixel inside the corner shows the window colour, meaning no button fill, while the left
    // column still differs from it.
    QCOMPARE(image.pixelColor(subLine.left() + 1, subLine.top() + 1), kWindow);
    QVERIFY(image.pixelColor(subLine.left(), subLine.center().y()) != kWindow);
}

// Both buttons: a Button fill inside, an outline in the groove's edge
// colour, the arrow inset by 3 and 2 pixels. Pressed looks the same except
// for what the arrow primitive does with the state.
void TestScrollBar::stepButtons()
{
    QFETCH(Qt::Orientation, orientation);
    QStyleOptionSlider option = BarOption(orientation);
    const QImage image = Painted(option);

    for (const QStyle::SubControl line : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect button = SubControl(option, line);
        QVERIFY(!button.isEmpty());
        // The outline is sampled at both corners and at the midpoints of the left and top edges.
        QCOMPARE(image.pixelColor(button.topLeft()), kGroove);
        QCOMPARE(image.pixelColor(button.bottomRight()), kGroove);
        QCOMPARE(image.pixelColor(button.left(), button.center().y()), kGroove);
        QCOMPARE(image.pixelColor(button.center().x(), button.top()), kGroove);
        // One pixel inside each corner lies in the fill; the centre holds the arrow instead.
        QCOMPARE(image.pixelColor(button.topLeft() + QPoint(1, 1)), kButton);
        QCOMPARE(image.pixelColor(button.bottomRight() - QPoint(1, 1)), kButton);
        QVERIFY(image.pixelColor(button.center()) != kButton);

        // Pressed copy: sunken with this button active; outline and fill pixels must match the
        // unpressed painting.
        QStyleOptionSlider pressed = option;
        pressed.state |= QStyle::State_Sunken;
        pressed.activeSubControls = line;
        const QImage pressedImage = Painted(pressed);
        for (const QPoint &edge : {button.topLeft(), button.bottomRight(), button.topLeft() + QPoint(1, 1)})
            QCOMPARE(pressedImage.pixelColor(edge), image.pixelColor(edge));
    }
}

// The add-line button is drawn only along with the sub-line button.
void TestScrollBar::noButtonsWithoutSubLine()
{
    QStyleOptionSlider option = BarOption(Qt::Horizontal);
    // Only the sub-line part is removed; both button rectangles must then be covered entirely by
    // the window colour, with no outline, fill or arrow.
    option.subControls &= ~QStyle::SC_ScrollBarSubLine;
    const QImage image = Painted(option);
    for (const QStyle::SubControl line : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect button = SubControl(option, line);
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                QCOMPARE(image.pixelColor(x, y), kWindow);
    }
}

// Right to left, the sub-line button lies on the right and points right,
// as the add-line button does left to right.
void TestScrollBar::rightToLeftArrows()
{
    const QStyleOptionSlider leftToRight = BarOption(Qt::Horizontal);
    const QStyleOptionSlider rightToLeft = BarOption(Qt::Horizontal, Qt::RightToLeft);
    const QRect addLine = SubControl(leftToRight, QStyle::SC_ScrollBarAddLine);
    const QRect subLine = SubControl(rightToLeft, QStyle::SC_ScrollBarSubLine);
    // The right-to-left sub-line button takes the left-to-right add-line rectangle and must look
    // identical there, arrow included.
    QCOMPARE(subLine, addLine);
    QCOMPARE(Painted(rightToLeft).copy(subLine), Painted(leftToRight).copy(addLine));

    const QRect leftButton = SubControl(leftToRight, QStyle::SC_ScrollBarSubLine);
    // Likewise the right-to-left add-line button takes the left-hand place and must look like the
    // left-to-right sub-line button.
    QCOMPARE(SubControl(rightToLeft, QStyle::SC_ScrollBarAddLine), leftButton);
    QCOMPARE(Painted(rightToLeft).copy(leftButton), Painted(leftToRight).copy(leftButton));
}

// A palette whose Button brush is a gradient lends the slider its stops.
void TestScrollBar::buttonGradientOfThePalette()
{
    QStyleOptionSlider option = BarOption(Qt::Horizontal);
    // Both stops are red, so every point of the gradient is exactly red and the slider body
    // sampled at any point must be red if the palette's stops are used.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::red);
    option.palette.setBrush(QPalette::Button, gradient);
    const QRect s = SubControl(option, QStyle::SC_ScrollBarSlider);
    QCOMPARE(Painted(option).pixelColor(SliderBody(s, Qt::Horizontal)), QColor(Qt::red));
}

QTEST_MAIN(TestScrollBar)
#include "tst_scrollbar.moc"
