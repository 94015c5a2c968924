/*
 * Exercises wzStyle's complex controls by painting them into transparent ARGB32 images and
 * checking chosen pixels, painted bounds or whole pictures. Painted is the core helper, and
 * PaintedControl and PaintedAtRatio wrap drawComplexControl around it. SpinBoxRect and
 * ComboBoxRect ask the same style for the sub-control geometry on which the pixel checks are
 * placed. initTestCase must run first: it creates the style and installs it for the application,
 * so widgets built in later tests use it. Combo box pictures go through QPixmapCache, which some
 * tests clear so they can compare a picture painted alone with one painted after another.
 */
#include "style/complexcolours.h"
#include "style/drawinghelpers.h"
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Palette colours against which the painted pixels are compared.
const QColor kButtonText(ProgramPalette::kButtonText);
const QColor kBase(ProgramPalette::kBase);
const QColor kHighlight(ProgramPalette::kHighlight);
const QColor kButton(ProgramPalette::kButton);
const QColor kWindow(ProgramPalette::kWindow);

// Paints into a transparent image, so that untouched pixels stay at alpha 0.
QImage Painted(const QSize &size, const std::function<void(QPainter *)> &paint)
{
    QImage image = TransparentImage(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    paint(&painter);
    return image;
}

// What a control that draws nothing leaves.
QImage Blank(const QSize &size)
{
    // An image with nothing painted, for comparison with controls that are expected to draw
    // nothing.
    return Painted(size, [](QPainter *) {});
}

QImage PaintedControl(QStyle *style, QStyle::ComplexControl control, const QStyleOptionComplex &option,
                      const QWidget *widget = nullptr)
{
    // The image grows by twice the rectangle's offset, so a rectangle away from the origin keeps
    // an equal margin on the right and bottom; QRect(10, 10, 100, 21) gives a 120 x 41 image.
    return Painted(option.rect.size() + QSize(option.rect.left() * 2, option.rect.top() * 2),
                   [&](QPainter *painter) { style->drawComplexControl(control, &option, painter, widget); });
}

// What the control paints on a device of the given pixel ratio.
QImage PaintedAtRatio(QStyle *style, QStyle::ComplexControl control, const QStyleOptionComplex &option,
                      qreal devicePixelRatio)
{
    // The image is allocated in device pixels and tagged with the ratio, so the style paints in
    // logical coordinates: a 120 x 24 box at ratio 2 fills a 240 x 48 image.
    QImage image = TransparentImage(option.rect.size() * devicePixelRatio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    style->drawComplexControl(control, &option, &painter, nullptr);
    // Painting is ended explicitly before the image is returned.
    painter.end();
    return image;
}

QStyleOptionSpinBox SpinBoxOption(QAbstractSpinBox::ButtonSymbols symbols = QAbstractSpinBox::UpDownArrows)
{
    // A 100 x 21 spin box at the origin with both step buttons, frame and edit field, and with
    // both steps enabled.
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 100, 21);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame
        | QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = symbols;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return option;
}

QStyleOptionComboBox ComboBoxOption()
{
    // A 120 x 24 combo box at the origin with every sub-control, which the tests then vary in
    // state, editability or direction.
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 120, 24);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    option.subControls = QStyle::SC_All;
    return option;
}

// Offsets of the pixels that an arrow or a plus/minus sets, from the
// button's centre, and one pixel beside them that it leaves alone.
struct Symbol
{
    // Offsets of the pixels that must be in the ButtonText colour.
    QVector<QPoint> set;
    // This pixel must not be in ButtonText, so a symbol drawn larger or shifted fails the check.
    QPoint clear;
};

} // namespace

// Registered so that both types can travel through QTest data columns.
Q_DECLARE_METATYPE(std::shared_ptr<QStyleOptionComplex>)
Q_DECLARE_METATYPE(Symbol)

class TestComplexControls : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and handed to QApplication::setStyle, which takes ownership of it.
    wzStyle *style = nullptr;

    QRect SpinBoxRect(const QStyleOptionSpinBox &option, QStyle::SubControl subControl) const
    {
        // Asks the style under test for the geometry, so the pixel checks follow whatever layout
        // it computes.
        return style->subControlRect(QStyle::CC_SpinBox, &option, subControl, nullptr);
    }

    QRect ComboBoxRect(const QStyleOptionComboBox &option, QStyle::SubControl subControl) const
    {
        return style->subControlRect(QStyle::CC_ComboBox, &option, subControl, nullptr);
    }

private slots:
    void initTestCase()
    {
        style = new wzStyle;
        // Installed for the whole application so that the group boxes built as real widgets in
        // later tests are drawn by it too.
        QApplication::setStyle(style);
    }

    void sharedColoursOfTheProgramPalette();
    void sharedColoursCapScaledComponents();

    void otherControlsAreTheBaseStyles_data();
    void otherControlsAreTheBaseStyles();

    void spinBoxSymbols_data();
    void spinBoxSymbols();
    void spinBoxButtonOutline_data();
    void spinBoxButtonOutline();
    void spinBoxPlusWithoutDownButton();
    void spinBoxWithoutButtons();
    void spinBoxFocusEdge();
    void spinBoxStaysInsideItsRectangle_data();
    void spinBoxStaysInsideItsRectangle();
    void spinBoxKeepsThePaintersClip();

    void comboBoxCacheKey_data();
    void comboBoxCacheKey();
    void comboBoxArrow();
    void comboBoxOpenShowsPressedArrowPanel();
    void comboBoxPictureFollowsPalette();
    void comboBoxFocusOnlyAfterKeyboardNavigation_data();
    void comboBoxFocusOnlyAfterKeyboardNavigation();
    void comboBoxVariantsKeepTheirOwnPictures_data();
    void comboBoxVariantsKeepTheirOwnPictures();

    void groupBoxesShadedByNesting();
    void groupBoxTitle();

    void wrongOptionDrawsNothing_data();
    void wrongOptionDrawsNothing();
    void missingOptionDrawsNothing_data();
    void missingOptionDrawsNothing();
};

void TestComplexControls::sharedColoursOfTheProgramPalette()
{
    const wzComplexColours colours(QApplication::palette());
    // Expected values for the program palette; under it groove and grooveEdge come out the same
    // colour.
    QCOMPARE(colours.buttonShade.name(), QStringLiteral("#3b3b3b"));
    QCOMPARE(colours.groove.name(), QStringLiteral("#4c4c4c"));
    QCOMPARE(colours.grooveEdge.name(), QStringLiteral("#4c4c4c"));
    QCOMPARE(colours.gripDark.name(), QStringLiteral("#454545"));
    QCOMPARE(colours.buttonDark.name(), QStringLiteral("#4d4d4d"));
    QCOMPARE(colours.sliderLight.name(), QStringLiteral("#5c5c5c"));
    QCOMPARE(colours.sliderShade.name(), QStringLiteral("#515151"));
}

// A saturated Button colour: the groove's saturation products pass 255 and
// are capped there, the others are truncated.
void TestComplexControls::sharedColoursCapScaledComponents()
{
    // Hue 200 carries through every derived colour, and only saturation and value change. gridDark
    // is checked as the capped groove colour darker by 110.
    QPalette palette;
    palette.setColor(QPalette::Button, QColor::fromHsv(200, 120, 201));
    const wzComplexColours colours(palette);
    QCOMPARE(colours.buttonShade.rgba(), QColor::fromHsv(200, 228, 140).rgba());
    QCOMPARE(colours.groove.rgba(), QColor::fromHsv(200, 255, 180).rgba());
    QCOMPARE(colours.grooveEdge.rgba(), QColor::fromHsv(200, 255, 180).rgba());
    QCOMPARE(colours.gripDark.rgba(), QColor::fromHsv(200, 255, 180).darker(110).rgba());
}

void TestComplexControls::otherControlsAreTheBaseStyles_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<std::shared_ptr<QStyleOptionComplex>>("option");

    // Each option is filled in enough for the base style to draw something visible, so an empty
    // drawing cannot pass as a match.
    auto slider = std::make_shared<QStyleOptionSlider>();
    slider->orientation = Qt::Horizontal;
    slider->maximum = 100;
    slider->sliderPosition = 40;
    slider->sliderValue = 40;
    slider->subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    slider->tickPosition = QSlider::TicksBelow;
    slider->tickInterval = 10;
    QTest::newRow("slider") << int(QStyle::CC_Slider) << std::shared_ptr<QStyleOptionComplex>(slider);

    auto toolButton = std::make_shared<QStyleOptionToolButton>();
    toolButton->subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    toolButton->features = QStyleOptionToolButton::MenuButtonPopup;
    toolButton->text = QStringLiteral("Tool");
    toolButton->toolButtonStyle = Qt::ToolButtonTextOnly;
    QTest::newRow("tool button") << int(QStyle::CC_ToolButton) << std::shared_ptr<QStyleOptionComplex>(toolButton);

    auto titleBar = std::make_shared<QStyleOptionTitleBar>();
    titleBar->text = QStringLiteral("Title");
    titleBar->titleBarFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    titleBar->subControls = QStyle::SC_All;
    QTest::newRow("title bar") << int(QStyle::CC_TitleBar) << std::shared_ptr<QStyleOptionComplex>(titleBar);

    auto dial = std::make_shared<QStyleOptionSlider>();
    dial->maximum = 100;
    dial->sliderPosition = 30;
    dial->sliderValue = 30;
    dial->subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle;
    QTest::newRow("dial") << int(QStyle::CC_Dial) << std::shared_ptr<QStyleOptionComplex>(dial);
}

// The base style draws these through the program's style, so its own
// primitives (the tool button's panel) appear in them.
void TestComplexControls::otherControlsAreTheBaseStyles()
{
    QFETCH(int, control);
    QFETCH(std::shared_ptr<QStyleOptionComplex>, option);
    // Rect, palette and state are set here rather than in the data rows, the same way for every
    // control.
    option->rect = QRect(0, 0, 90, 40);
    option->palette = QApplication::palette();
    option->state = QStyle::State_Enabled | QStyle::State_Horizontal;
    const auto complexControl = static_cast<QStyle::ComplexControl>(control);

    // The same option is drawn once through wzStyle and once through its base style directly, at
    // the same size. The two must match and must not be blank.
    const QImage drawn = PaintedControl(style, complexControl, *option);
    const QImage base = Painted(drawn.size(), [&](QPainter *painter) {
        style->baseStyle()->drawComplexControl(complexControl, option.get(), painter, nullptr);
    });
    QCOMPARE(drawn, base);
    QVERIFY(drawn != Blank(drawn.size()));
}

void TestComplexControls::spinBoxSymbols_data()
{
    QTest::addColumn<int>("symbols");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<Symbol>("symbol");

    // The up arrow's listed pixels span 7 columns and 4 rows with the apex at (0, -2); the down
    // arrow mirrors it with the apex at (0, 2). Plus and minus reach 2 pixels from the centre.
    const Symbol arrowUp{{{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-3, 1}, {3, 1}}, {-1, -2}};
    const Symbol arrowDown{{{-3, -1}, {3, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}}, {1, 2}};
    const Symbol plus{{{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {0, 0}}, {-3, 0}};
    const Symbol minus{{{-2, 0}, {0, 0}, {2, 0}}, {0, -1}};
    const int arrows = QAbstractSpinBox::UpDownArrows;
    const int plusMinus = QAbstractSpinBox::PlusMinus;
    QTest::newRow("arrow up") << arrows << int(QStyle::SC_SpinBoxUp) << false << arrowUp;
    QTest::newRow("arrow down") << arrows << int(QStyle::SC_SpinBoxDown) << false << arrowDown;
    QTest::newRow("arrow up pressed") << arrows << int(QStyle::SC_SpinBoxUp) << true << arrowUp;
    QTest::newRow("arrow down pressed") << arrows << int(QStyle::SC_SpinBoxDown) << true << arrowDown;
    QTest::newRow("plus") << plusMinus << int(QStyle::SC_SpinBoxUp) << false << plus;
    QTest::newRow("minus") << plusMinus << int(QStyle::SC_SpinBoxDown) << false << minus;
    QTest::newRow("plus pressed") << plusMinus << int(QStyle::SC_SpinBoxUp) << true << plus;
}

void TestComplexControls::spinBoxSymbols()
{
    QFETCH(int, symbols);
    QFETCH(int, button);
    QFETCH(bool, pressed);
    QFETCH(Symbol, symbol);
    QStyleOptionSpinBox option = SpinBoxOption(static_cast<QAbstractSpinBox::ButtonSymbols>(symbols));
    // A press marks the button as both active and sunken. The symbol is then expected one pixel
    // right of and below the button's centre.
    if (pressed) {
        option.state |= QStyle::State_Sunken;
        option.activeSubControls = static_cast<QStyle::SubControl>(button);
    }

    const QImage image = PaintedControl(style, QStyle::CC_SpinBox, option);
    const QPoint centre = SpinBoxRect(option, static_cast<QStyle::SubControl>(button)).center()
        + (pressed ? QPoint(1, 1) : QPoint());
    for (const QPoint &offset : symbol.set)
        QCOMPARE(image.pixelColor(centre + offset), kButtonText);
    QVERIFY(image.pixelColor(centre + symbol.clear) != kButtonText);
}

void TestComplexControls::spinBoxButtonOutline_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// The outline is the Shadow colour at 0.4 of its alpha, its cut corners at 0.25.
void TestComplexControls::spinBoxButtonOutline()
{
    QFETCH(Qt::LayoutDirection, direction);
    QStyleOptionSpinBox option = SpinBoxOption();
    option.direction = direction;
    const QImage image = PaintedControl(style, QStyle::CC_SpinBox, option);

    const QRect up = SpinBoxRect(option, QStyle::SC_SpinBoxUp);
    const QRect down = SpinBoxRect(option, QStyle::SC_SpinBoxDown);
    const bool leftToRight = direction == Qt::LeftToRight;
    // inner is the button column facing the edit field and outer the one at the box's edge. inward
    // steps from the outer edge toward the interior, so the same checks hold in both directions.
    const int inner = leftToRight ? up.left() : up.right();
    const int outer = leftToRight ? up.right() : up.left();
    const int inward = leftToRight ? -1 : 1;
    // 0.4 * 255 = 102, and 0.25 * 255 = 63.75, which rounds to 64.
    const QColor border(0, 0, 0, 102);
    const QColor corner(0, 0, 0, 64);
    QCOMPARE(image.pixelColor(inner, 10), border);
    QCOMPARE(image.pixelColor(outer, 10), border);
    QCOMPARE(image.pixelColor(up.center().x(), up.top()), border);
    QCOMPARE(image.pixelColor(up.center().x(), up.bottom()), border);
    QCOMPARE(image.pixelColor(up.center().x(), down.bottom()), border);
    QCOMPARE(image.pixelColor(outer + inward, up.top() + 1), border);
    QCOMPARE(image.pixelColor(outer + inward, down.bottom() - 1), border);
    // The pixels diagonal to each cut corner carry the corner alpha, while the outermost corner
    // pixel itself stays empty.
    QCOMPARE(image.pixelColor(outer + inward, up.top()), corner);
    QCOMPARE(image.pixelColor(outer, up.top() + 1), corner);
    QCOMPARE(image.pixelColor(outer, down.bottom() - 1), corner);
    QCOMPARE(image.pixelColor(outer + inward, down.bottom()), corner);
    QCOMPARE(image.pixelColor(outer, up.top()).alpha(), 0);
    // The step buttons get no fill of their own.
    QCOMPARE(image.pixelColor(up.center() + QPoint(5, 0)).alpha(), 0);
}

void TestComplexControls::spinBoxPlusWithoutDownButton()
{
    QStyleOptionSpinBox option = SpinBoxOption(QAbstractSpinBox::PlusMinus);
    // With the down button removed from the sub-controls its rectangle can still be computed. The
    // plus must still appear, while no minus may appear where the down button would be.
    option.subControls &= ~QStyle::SC_SpinBoxDown;
    const QImage image = PaintedControl(style, QStyle::CC_SpinBox, option);

    QCOMPARE(image.pixelColor(SpinBoxRect(option, QStyle::SC_SpinBoxUp).center() + QPoint(0, -2)), kButtonText);
    const QPoint down = SpinBoxRect(option, QStyle::SC_SpinBoxDown).center();
    for (int dx = -2; dx <= 2; ++dx)
        QVERIFY(image.pixelColor(down + QPoint(dx, 0)) != kButtonText);
}

void TestComplexControls::spinBoxWithoutButtons()
{
    const QStyleOptionSpinBox option = SpinBoxOption(QAbstractSpinBox::NoButtons);
    const QImage image = PaintedControl(style, QStyle::CC_SpinBox, option);

    // With no buttons, the Base fill spans columns 2 to 97 and rows 2 to 18 of the 100 x 21 box,
    // including (91, 5) where a button would otherwise sit. The outer pixels stay transparent.
    for (const QPoint &inside : {QPoint(2, 2), QPoint(97, 18), QPoint(91, 5), QPoint(50, 10)})
        QCOMPARE(image.pixelColor(inside), kBase);
    for (const QPoint &outside : {QPoint(1, 1), QPoint(0, 10), QPoint(98, 10), QPoint(99, 20), QPoint(50, 19)})
        QCOMPARE(image.pixelColor(outside).alpha(), 0);
}

// With the focus the edit panel gets a highlighted edge toward the buttons.
void TestComplexControls::spinBoxFocusEdge()
{
    QStyleOptionSpinBox option = SpinBoxOption();
    const QRect editField = SpinBoxRect(option, QStyle::SC_SpinBoxEditField);
    // The column just right of the edit field, level with its centre.
    const QPoint edge(editField.right() + 1, editField.center().y());
    QVERIFY(PaintedControl(style, QStyle::CC_SpinBox, option).pixelColor(edge) != kHighlight);

    option.state |= QStyle::State_HasFocus;
    QCOMPARE(PaintedControl(style, QStyle::CC_SpinBox, option).pixelColor(edge), kHighlight);
}

void TestComplexControls::spinBoxStaysInsideItsRectangle_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("rect");
    // The offset rectangles check that every part of the drawing follows option.rect rather than
    // the origin; the last one is smaller and right to left.
    QTest::newRow("left to right") << Qt::LeftToRight << QRect(10, 10, 100, 21);
    QTest::newRow("right to left") << Qt::RightToLeft << QRect(10, 10, 100, 21);
    QTest::newRow("right to left, low") << Qt::RightToLeft << QRect(4, 6, 60, 12);
}

void TestComplexControls::spinBoxStaysInsideItsRectangle()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, rect);
    QStyleOptionSpinBox option = SpinBoxOption();
    option.direction = direction;
    option.rect = rect;
    // Uniting the painted bounds with rect leaves rect unchanged only if everything drawn lies
    // within it.
    const QRect painted = PaintedBounds(PaintedControl(style, QStyle::CC_SpinBox, option));
    QVERIFY(!painted.isEmpty());
    QCOMPARE(painted | rect, rect);
}

// A widget that repaints part of itself clips the painter to that part.
void TestComplexControls::spinBoxKeepsThePaintersClip()
{
    QStyleOptionSpinBox option = SpinBoxOption();
    // Focus adds the highlighted edge to what the style draws, and that edge too must stay inside
    // the clip.
    option.state |= QStyle::State_HasFocus;
    const QRect exposed(0, 0, 40, 21);
    const QImage image = Painted(option.rect.size(), [&](QPainter *painter) {
        painter->setClipRect(exposed);
        style->drawComplexControl(QStyle::CC_SpinBox, &option, painter, nullptr);
    });
    QVERIFY(!PaintedBounds(image).isEmpty());
    QCOMPARE(PaintedBounds(image) | exposed, exposed);
}

void TestComplexControls::comboBoxCacheKey_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("suffix");

    // The expected key is the style's base key followed by state words: -sunken for State_On, then
    // -editable, then -enabled. A disabled, closed, non-editable box adds nothing.
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("enabled") << enabled << false << QStringLiteral("-enabled");
    QTest::newRow("disabled") << 0 << false << QString();
    QTest::newRow("open") << (enabled | int(QStyle::State_On)) << false << QStringLiteral("-sunken-enabled");
    QTest::newRow("editable") << enabled << true << QStringLiteral("-editable-enabled");
    QTest::newRow("open editable disabled") << int(QStyle::State_On) << true << QStringLiteral("-sunken-editable");
}

void TestComplexControls::comboBoxCacheKey()
{
    QFETCH(int, state);
    QFETCH(bool, editable);
    QFETCH(QString, suffix);
    QStyleOptionComboBox option = ComboBoxOption();
    option.state = QStyle::State(state);
    option.editable = editable;
    const QString key = wzPixmapCacheKey(QStringLiteral("combobox"), &option, option.rect.size()) + suffix;

    // Cleared here so that the lookup below can only find the entry made by this paint.
    QPixmapCache::clear();
    const QImage first = PaintedControl(style, QStyle::CC_ComboBox, option);
    QPixmap cached;
    QVERIFY(QPixmapCache::find(key, &cached));
    // The rect sits at the origin, so the cached pixmap equals the painted image. A second paint,
    // which can use the cache, must give the same picture.
    QCOMPARE(cached.toImage().convertToFormat(QImage::Format_ARGB32), first);
    QCOMPARE(PaintedControl(style, QStyle::CC_ComboBox, option), first);
}

// The 7 x 4 arrow picture sits on the centre of the arrow button, in the
// WindowText colour, with a separator line before the button.
void TestComplexControls::comboBoxArrow()
{
    const QStyleOptionComboBox option = ComboBoxOption();
    const QImage image = PaintedControl(style, QStyle::CC_ComboBox, option);
    const QRect arrowRect = ComboBoxRect(option, QStyle::SC_ComboBoxArrow);
    // The pattern's top left is 3 pixels left of and 2 above the button's centre, which puts the
    // centre on the fourth column of the third row.
    const QPoint topLeft = arrowRect.center() - QPoint(3, 2);

    const char *const rows[] = {"*******", " ***** ", "  ***  ", "   *   "};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            const QColor pixel = image.pixelColor(topLeft + QPoint(x, y));
            if (rows[y][x] == '*')
                QCOMPARE(pixel, kButtonText);
            else
                QVERIFY(pixel != kButtonText);
        }
    }
    // The separator: the Button colour darker by 110 and then by 102.
    const QColor separator = QColor::fromRgb(kButton.darker(110).darker(102).rgb());
    // The separator is the column just left of the arrow button. The expected colour was reduced
    // to 8-bit opaque RGB so that it compares equal to a painted pixel.
    QCOMPARE(image.pixelColor(arrowRect.left() - 1, arrowRect.center().y()), separator);
}

// An open list presses the arrow button: a flat panel of the sunken colour.
void TestComplexControls::comboBoxOpenShowsPressedArrowPanel()
{
    QStyleOptionComboBox option = ComboBoxOption();
    const QRect arrowRect = ComboBoxRect(option, QStyle::SC_ComboBoxArrow);
    // Two pixels in from the arrow button's left edge, level with its centre, where a closed box
    // does not show the sunken colour.
    const QPoint beside(arrowRect.left() + 2, arrowRect.center().y());
    // The sunken panel's colour is the Button colour itself.
    const QColor sunken = kButton;
    QVERIFY(PaintedControl(style, QStyle::CC_ComboBox, option).pixelColor(beside) != sunken);

    option.state |= QStyle::State_On;
    QCOMPARE(PaintedControl(style, QStyle::CC_ComboBox, option).pixelColor(beside), sunken);
}

void TestComplexControls::comboBoxPictureFollowsPalette()
{
    QStyleOptionComboBox option = ComboBoxOption();
    const QRect arrowRect = ComboBoxRect(option, QStyle::SC_ComboBoxArrow);
    // With the pattern's top left at the centre minus (3, 2), this is the single pixel of the last
    // row: the arrow's tip.
    const QPoint arrowTip = arrowRect.center() + QPoint(0, 1);
    QCOMPARE(PaintedControl(style, QStyle::CC_ComboBox, option).pixelColor(arrowTip), kButtonText);

    // The cache is not cleared in between, so the palette change must produce a new picture rather
    // than reuse the first.
    option.palette.setColor(QPalette::WindowText, Qt::red);
    QCOMPARE(PaintedControl(style, QStyle::CC_ComboBox, option).pixelColor(arrowTip), QColor(Qt::red));
}

void TestComplexControls::comboBoxFocusOnlyAfterKeyboardNavigation_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("focusShown");

    const int focus = QStyle::State_Enabled | QStyle::State_HasFocus;
    const int keyboard = focus | QStyle::State_KeyboardFocusChange;
    QTest::newRow("focus") << false << focus << false;
    QTest::newRow("keyboard focus") << false << keyboard << true;
    QTest::newRow("keyboard focus, editable") << true << keyboard << false;
    QTest::newRow("keyboard focus, disabled") << false << (keyboard & ~int(QStyle::State_Enabled)) << false;
}

void TestComplexControls::comboBoxFocusOnlyAfterKeyboardNavigation()
{
    QFETCH(bool, editable);
    QFETCH(int, state);
    QFETCH(bool, focusShown);
    QStyleOptionComboBox option = ComboBoxOption();
    option.editable = editable;
    // The reference image drops both focus flags and keeps the rest of the row's state.
    option.state = QStyle::State(state) & ~QStyle::State(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
    const QImage plain = PaintedControl(style, QStyle::CC_ComboBox, option);

    option.state = QStyle::State(state);
    const QImage image = PaintedControl(style, QStyle::CC_ComboBox, option);
    const QRect editField = ComboBoxRect(option, QStyle::SC_ComboBoxEditField);
    // The focus mark is looked for inside the edit field, inset 2 pixels at the top and bottom and
    // 1 on the right.
    const QRect focusRect = editField.adjusted(0, 2, -1, -2);
    QCOMPARE(image.copy(focusRect) != plain.copy(focusRect), focusShown);
    // When no focus is shown, the whole image must equal the reference, not just the focus area;
    // when focus is shown, this check always holds.
    QCOMPARE(image, focusShown ? image : plain);
}

void TestComplexControls::comboBoxVariantsKeepTheirOwnPictures_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("subControls");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<qreal>("devicePixelRatio");

    const int all = int(QStyle::SubControls(QStyle::SC_All));
    const int withoutArrow = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField;
    // Each row changes the variant in ways other than state, palette and size: direction,
    // editability together with direction, a missing arrow, a missing frame, or the device pixel
    // ratio.
    QTest::newRow("right to left") << Qt::RightToLeft << false << all << true << qreal(1);
    QTest::newRow("right to left, editable") << Qt::RightToLeft << true << all << true << qreal(1);
    QTest::newRow("without arrow") << Qt::LeftToRight << false << withoutArrow << true << qreal(1);
    QTest::newRow("without frame") << Qt::LeftToRight << false << all << false << qreal(1);
    QTest::newRow("device pixel ratio 2") << Qt::LeftToRight << false << all << true << qreal(2);
}

// Two boxes of one size that differ in anything but state, palette and size
// each show their own picture, in whichever order they are painted.
void TestComplexControls::comboBoxVariantsKeepTheirOwnPictures()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, editable);
    QFETCH(int, subControls);
    QFETCH(bool, frame);
    QFETCH(qreal, devicePixelRatio);
    QStyleOptionComboBox usual = ComboBoxOption();
    usual.editable = editable;
    QStyleOptionComboBox variant = usual;
    variant.direction = direction;
    variant.subControls = QStyle::SubControls(subControls);
    variant.frame = frame;

    const auto paintUsual = [&] { return PaintedAtRatio(style, QStyle::CC_ComboBox, usual, 1); };
    const auto paintVariant = [&] { return PaintedAtRatio(style, QStyle::CC_ComboBox, variant, devicePixelRatio); };
    // Each picture is first painted with an empty cache to give its reference. Each is then
    // painted right after the other has filled the cache, and must still match its reference.
    QPixmapCache::clear();
    const QImage usualAlone = paintUsual();
    QPixmapCache::clear();
    const QImage variantAlone = paintVariant();
    SaveForViewing(variantAlone, QStringLiteral("combobox-variant-") + QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(paintUsual(), usualAlone);

    QPixmapCache::clear();
    paintUsual();
    QCOMPARE(paintVariant(), variantAlone);
}

// A group box in the window is lighter than the window, one inside it has
// the window's colour, one inside that is darker, and so is a disabled one.
void TestComplexControls::groupBoxesShadedByNesting()
{
    QWidget window;
    window.resize(400, 300);
    // The boxes are created without parents; the layouts reparent them into the window, which
    // deletes them when it goes out of scope.
    auto *outer = new QGroupBox(QStringLiteral("Outer"));
    auto *middle = new QGroupBox(QStringLiteral("Middle"));
    auto *inner = new QGroupBox(QStringLiteral("Inner"));
    auto *disabled = new QGroupBox(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *windowLayout = new QVBoxLayout(&window);
    windowLayout->addWidget(outer);
    windowLayout->addWidget(disabled);
    (new QVBoxLayout(outer))->addWidget(middle);
    (new QVBoxLayout(middle))->addWidget(inner);
    new QVBoxLayout(inner);
    // The grab reflects the style's painting only once the window has been exposed.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();

    // A point just inside the frame's lower left corner, clear of children.
    const auto background = [&](const QGroupBox *box) {
        return image.pixelColor(box->mapTo(&window, QPoint(3, box->height() - 4)));
    };
    // The window's own background at (1, 1) must be the plain Window colour, the reference for the
    // shaded boxes.
    QCOMPARE(image.pixelColor(1, 1), kWindow);
    QCOMPARE(background(outer), QColor(0x4e, 0x4e, 0x4e));
    QCOMPARE(background(middle), kWindow);
    QCOMPARE(background(inner), QColor(0x3e, 0x3e, 0x3e));
    QCOMPARE(background(disabled), QColor(0x3e, 0x3e, 0x3e));
}

void TestComplexControls::groupBoxTitle()
{
    QGroupBox box(QStringLiteral("Title"));
    box.resize(200, 80);
    QStyleOptionGroupBox option;
    // initFrom takes state, palette and direction from the widget; rect, text, sub-controls and
    // the red text colour are set by hand.
    option.initFrom(&box);
    option.rect = QRect(0, 0, 200, 80);
    option.text = box.title();
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    option.textColor = Qt::red;
    // The label rectangle comes from the same style, so the scan below runs across the drawn
    // title.
    const QRect textRect = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);

    const QColor penBefore(Qt::blue);
    QColor penAfter;
    // The pen is recorded after drawing so the test can check that the style leaves the caller's
    // pen as it was set.
    const auto paint = [&](QPainter *painter) {
        painter->setPen(penBefore);
        style->drawComplexControl(QStyle::CC_GroupBox, &option, painter, &box);
        penAfter = painter->pen().color();
    };
    const QImage plain = Painted(option.rect.size(), paint);
    QCOMPARE(penAfter, penBefore);
    bool titleInTextColour = false;
    // One red pixel anywhere along the label's centre row is enough to show that the title uses
    // textColor.
    for (int x = textRect.left(); x <= textRect.right(); ++x)
        titleInTextColour |= plain.pixelColor(x, textRect.center().y()) == QColor(Qt::red);
    QVERIFY(titleInTextColour);

    // The search fill lies under the title, here in the blank after the text.
    box.setProperty("_SEARCH_COLOR_", false);
    // With the property present on the widget, even set to false, the blank after the text must
    // change to a colour whose green exceeds both red and blue by more than 30.
    const QImage searched = Painted(option.rect.size(), paint);
    const QPoint blank(textRect.right() - 1, textRect.top() + 1);
    QVERIFY(plain.pixelColor(blank) != searched.pixelColor(blank));
    const QColor green = searched.pixelColor(blank);
    QVERIFY2(green.green() > green.red() + 30 && green.green() > green.blue() + 30, qPrintable(green.name()));
}

void TestComplexControls::wrongOptionDrawsNothing_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("spin box") << int(QStyle::CC_SpinBox);
    QTest::newRow("combo box") << int(QStyle::CC_ComboBox);
    QTest::newRow("scroll bar") << int(QStyle::CC_ScrollBar);
    QTest::newRow("group box") << int(QStyle::CC_GroupBox);
}

void TestComplexControls::wrongOptionDrawsNothing()
{
    QFETCH(int, control);
    // A plain QStyleOptionComplex is not the option subclass any of these controls takes, and each
    // control must then draw nothing at all.
    QStyleOptionComplex option;
    option.rect = QRect(0, 0, 40, 20);
    option.palette = QApplication::palette();
    QCOMPARE(PaintedControl(style, static_cast<QStyle::ComplexControl>(control), option), Blank(option.rect.size()));
}

// Without an option nothing is drawn, for the style's own controls and for
// those that fusion would draw.
void TestComplexControls::missingOptionDrawsNothing_data()
{
    // Reuses the four rows above and adds the controls that the base style draws.
    wrongOptionDrawsNothing_data();
    QTest::newRow("slider") << int(QStyle::CC_Slider);
    QTest::newRow("tool button") << int(QStyle::CC_ToolButton);
    QTest::newRow("title bar") << int(QStyle::CC_TitleBar);
    QTest::newRow("dial") << int(QStyle::CC_Dial);
    QTest::newRow("MDI controls") << int(QStyle::CC_MdiControls);
}

void TestComplexControls::missingOptionDrawsNothing()
{
    QFETCH(int, control);
    const QSize size(40, 20);
    // A null option is passed with a null widget, and the image must stay untouched.
    QCOMPARE(Painted(size, [&](QPainter *painter) {
                 style->drawComplexControl(static_cast<QStyle::ComplexControl>(control), nullptr, painter, nullptr);
             }),
             Blank(size));
}

QTEST_MAIN(TestComplexControls)
#include "tst_complexcontrols.moc"
