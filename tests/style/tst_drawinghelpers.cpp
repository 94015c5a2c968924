/*
 * Checks the style drawing helpers against hand-computed results: DPI scaling, pixmap cache key
 * text, rectangle filling, gradient and brush remapping, and colour mixing. Each data-driven slot
 * has a matching _data function whose rows QFETCH reads, and the slot compares the helper's output
 * with the row's expected value. Qt::AA_Use96Dpi is application-wide state shared by every slot,
 * so the DPI tests change it only through ScopedAttribute, which puts back whatever value it
 * found. Style options for the cache key rows are held through shared_ptr so each row keeps its
 * derived option type.
 */
#include "style/drawinghelpers.h"
#include "support/programpalette.h"

#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QtTest>

#include <memory>

// Registers the pointer type so it can be a test table column; storing a pointer rather than a
// QStyleOption value keeps the button, slider and spin box fields that the key text depends on.
Q_DECLARE_METATYPE(std::shared_ptr<QStyleOption>)

namespace {

// Sets or clears an application attribute for the lifetime of the object
// (QTEST_MAIN sets Qt::AA_Use96Dpi).
class ScopedAttribute
{
public:
    ScopedAttribute(Qt::ApplicationAttribute which, bool on)
        : attribute(which), wasSet(QCoreApplication::testAttribute(which))
    {
        QCoreApplication::setAttribute(which, on);
    }
    ~ScopedAttribute() { QCoreApplication::setAttribute(attribute, wasSet); }
    // Copying is removed so that two objects never both restore the same attribute.
    ScopedAttribute(const ScopedAttribute &) = delete;
    ScopedAttribute &operator=(const ScopedAttribute &) = delete;

private:
    Qt::ApplicationAttribute attribute;
    bool wasSet;
};

// An option whose font is measured for a device of the given resolution.
QStyleOption OptionAtDpi(int dpi)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    // The resolution is stored as whole dots per meter, so 144 dpi becomes qRound(5669.29) = 5669.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    QStyleOption option;
    // Building the font against the image makes the option's font metrics belong to a device of
    // that resolution, which is what wzDpi reads.
    option.fontMetrics = QFontMetrics(QFont(QFont(), &device));
    return option;
}

} // namespace

class TestDrawingHelpers : public QObject
{
    Q_OBJECT

private slots:
    void dpiScaledBy_data();
    void dpiScaledBy();
    void dpiFollowsTheOptionsFont();
    void use96DpiOverridesEverything();
    void defaultDpiIsThePrimaryScreens();
    void pixmapCacheKey_data();
    void pixmapCacheKey();
    void fillRect();
    void mapGradientToRect();
    void mapBrushToRect_data();
    void mapBrushToRect();
    void mixColors_data();
    void mixColors();
    void mixColorsKeepsTheFirstAlphaExactly();
};

void TestDrawingHelpers::dpiScaledBy_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("scaled");
    // Each expected value is value * dpi / 96, for example 19 * 120 / 96 = 23.75 and 18 * 100 / 96
    // = 18.75.
    QTest::newRow("96 dpi keeps the value") << 18.0 << 96.0 << 18.0;
    QTest::newRow("19 at 120 dpi") << 19.0 << 120.0 << 23.75;
    QTest::newRow("18 at 144 dpi") << 18.0 << 144.0 << 27.0;
    QTest::newRow("18 at 100 dpi") << 18.0 << 100.0 << 18.75;
}

void TestDrawingHelpers::dpiScaledBy()
{
    QFETCH(double, value);
    QFETCH(double, dpi);
    QFETCH(double, scaled);
    QCOMPARE(wzDpiScaledBy(value, dpi), scaled);
}

void TestDrawingHelpers::dpiFollowsTheOptionsFont()
{
    // The attribute is cleared so that the option's own font resolution decides the result instead
    // of the fixed 96.
    const ScopedAttribute use96Dpi(Qt::AA_Use96Dpi, false);
    const QStyleOption option = OptionAtDpi(144);
    QCOMPARE(wzDpi(&option), 144.0);
    // At 144 dpi, 18 scales to 18 * 144 / 96 = 27.
    QCOMPARE(wzDpiScaled(18, &option), 27.0);
}

void TestDrawingHelpers::use96DpiOverridesEverything()
{
    // With the attribute set, every path reports 96, even for a 144-dpi option or no option at
    // all.
    const ScopedAttribute use96Dpi(Qt::AA_Use96Dpi, true);
    const QStyleOption option = OptionAtDpi(144);
    QCOMPARE(wzDefaultDpi(), 96);
    QCOMPARE(wzDpi(&option), 96.0);
    QCOMPARE(wzDpi(nullptr), 96.0);
    QCOMPARE(wzDpiScaled(18, &option), 18.0);
}

void TestDrawingHelpers::defaultDpiIsThePrimaryScreens()
{
    const ScopedAttribute use96Dpi(Qt::AA_Use96Dpi, false);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The default is the primary screen's logical DPI rounded to an int, and a null option falls
    // back to it.
    QCOMPARE(wzDefaultDpi(), qRound(screen->logicalDotsPerInchX()));
    QCOMPARE(wzDpi(nullptr), double(wzDefaultDpi()));
}

void TestDrawingHelpers::pixmapCacheKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::shared_ptr<QStyleOption>>("option");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expected");

    // {palette} in the expected text stands for the option's palette cache key.
    auto button = std::make_shared<QStyleOptionButton>();
    // The state is written into the key as a plain number; options that are not complex contribute
    // 0 for sub-controls.
    button->state = QStyle::State(65793);
    QTest::newRow("push button") << QStringLiteral("pushbutton-0") << std::shared_ptr<QStyleOption>(button)
                                 << QSize(80, 24) << QStringLiteral("pushbutton-0-65793-0-{palette}-80x24");

    // An empty key still leaves its separator, giving a leading dash, and a negative width prints
    // as -1.
    QTest::newRow("empty key text") << QString() << std::shared_ptr<QStyleOption>(button) << QSize(-1, 0)
                                    << QStringLiteral("-65793-0-{palette}--1x0");

    auto slider = std::make_shared<QStyleOptionSlider>();
    slider->state = QStyle::State_Enabled;
    // State_Enabled is 1 and the two sub-controls are 0x1 | 0x40 = 65, which is why the expected
    // text reads scrollbar-1-65.
    slider->activeSubControls = QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSlider;
    QTest::newRow("complex option") << QStringLiteral("scrollbar") << std::shared_ptr<QStyleOption>(slider)
                                    << QSize(13, 100) << QStringLiteral("scrollbar-1-65-{palette}-13x100");

    auto complex = std::make_shared<QStyleOptionComplex>();
    complex->state = QStyle::State_None;
    // SC_All is all bits set, so it prints unsigned as 4294967295.
    complex->activeSubControls = QStyle::SC_All;
    QTest::newRow("plain complex option") << QStringLiteral("c") << std::shared_ptr<QStyleOption>(complex)
                                          << QSize(1, 2) << QStringLiteral("c-0-4294967295-{palette}-1x2");

    auto spinBox = std::make_shared<QStyleOptionSpinBox>();
    spinBox->state = QStyle::State_Enabled;
    spinBox->activeSubControls = QStyle::SC_SpinBoxUp;
    spinBox->buttonSymbols = QAbstractSpinBox::UpDownArrows;
    spinBox->stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    spinBox->frame = true;
    // Spin boxes add button symbols, step flags and frame: UpDownArrows is 0, StepUp | StepDown is
    // 1 | 2 = 3, and the frame gives 1.
    QTest::newRow("spin box with frame") << QStringLiteral("spinbox") << std::shared_ptr<QStyleOption>(spinBox)
                                         << QSize(100, 21) << QStringLiteral("spinbox-1-1-{palette}-100x21-0-3-1");

    auto bareSpinBox = std::make_shared<QStyleOptionSpinBox>();
    bareSpinBox->state = QStyle::State_None;
    bareSpinBox->activeSubControls = QStyle::SC_None;
    bareSpinBox->buttonSymbols = QAbstractSpinBox::NoButtons;
    // NoButtons is 2 and StepDownEnabled alone is 2, with frame 0, giving the suffix 2-2-0.
    bareSpinBox->stepEnabled = QAbstractSpinBox::StepDownEnabled;
    bareSpinBox->frame = false;
    QTest::newRow("spin box without frame") << QStringLiteral("spinbox") << std::shared_ptr<QStyleOption>(bareSpinBox)
                                            << QSize(5, 5) << QStringLiteral("spinbox-0-0-{palette}-5x5-2-2-0");

    // The percent sign stays literal, so the key text is copied as given rather than used as a
    // format string.
    QTest::newRow("percent sign in key text") << QStringLiteral("a%1b") << std::shared_ptr<QStyleOption>(button)
                                              << QSize(1, 1) << QStringLiteral("a%1b-65793-0-{palette}-1x1");
}

void TestDrawingHelpers::pixmapCacheKey()
{
    QFETCH(QString, key);
    QFETCH(std::shared_ptr<QStyleOption>, option);
    QFETCH(QSize, size);
    QFETCH(QString, expected);

    // The palette cache key is only known at run time, so it is filled into the expected text
    // here.
    expected.replace(QStringLiteral("{palette}"), QString::number(option->palette.cacheKey()));
    QCOMPARE(wzPixmapCacheKey(key, option.get(), size), expected);
}

void TestDrawingHelpers::fillRect()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so it has finished with the image before pixels are
        // read.
        QPainter painter(&image);
        wzFillRect(&painter, QRect(2, 3, 3, 2), QBrush(Qt::red));
    }
    // The rectangle at (2, 3) of size 3x2 covers x 2 to 4 and y 3 to 4; the last three checks are
    // the pixels just outside it.
    QCOMPARE(image.pixelColor(2, 3), QColor(Qt::red));
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::red));
    QCOMPARE(image.pixelColor(1, 3), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 4), QColor(Qt::white));
    QCOMPARE(image.pixelColor(4, 5), QColor(Qt::white));
}

void TestDrawingHelpers::mapGradientToRect()
{
    QRadialGradient source(QPointF(3, 4), 50);
    source.setStops({{0, Qt::red}, {0.4, Qt::green}, {1, Qt::blue}});
    source.setSpread(QGradient::RepeatSpread);
    source.setCoordinateMode(QGradient::ObjectMode);
    source.setInterpolationMode(QGradient::ComponentInterpolation);

    // Whatever the source type, the result runs vertically through the rectangle's centre: x = 10
    // + 30 / 2 = 25, from top y 20 to bottom y 60. Only the stops carry over, while spread,
    // coordinate mode and interpolation fall back to the defaults.
    const QLinearGradient mapped = wzMapGradientToRect(source, QRectF(10, 20, 30, 40));
    QCOMPARE(mapped.start(), QPointF(25, 20));
    QCOMPARE(mapped.finalStop(), QPointF(25, 60));
    QCOMPARE(mapped.stops(), source.stops());
    QCOMPARE(mapped.spread(), QGradient::PadSpread);
    QCOMPARE(mapped.coordinateMode(), QGradient::LogicalMode);
    QCOMPARE(mapped.interpolationMode(), QGradient::ColorInterpolation);
}

void TestDrawingHelpers::mapBrushToRect_data()
{
    QTest::addColumn<QBrush>("brush");
    QTest::addColumn<bool>("remapped");

    const QGradientStops stops{{0, Qt::black}, {1, Qt::white}};
    QLinearGradient linear(0, 0, 100, 0);
    linear.setStops(stops);
    QRadialGradient radial(5, 5, 5);
    radial.setStops(stops);
    QConicalGradient conical(5, 5, 90);
    conical.setStops(stops);
    QImage texture(2, 2, QImage::Format_ARGB32);
    texture.fill(Qt::blue);

    // Only the three gradient styles are remapped; solid, pattern, texture and empty brushes must
    // come back equal to the input.
    QTest::newRow("linear") << QBrush(linear) << true;
    QTest::newRow("radial") << QBrush(radial) << true;
    QTest::newRow("conical") << QBrush(conical) << true;
    QTest::newRow("solid") << QBrush(Qt::red) << false;
    QTest::newRow("pattern") << QBrush(Qt::red, Qt::Dense4Pattern) << false;
    QTest::newRow("texture") << QBrush(texture) << false;
    QTest::newRow("none") << QBrush() << false;
}

void TestDrawingHelpers::mapBrushToRect()
{
    QFETCH(QBrush, brush);
    QFETCH(bool, remapped);

    const QRectF rect(10, 20, 30, 40);
    const QBrush mapped = wzMapBrushToRect(brush, rect);
    if (!remapped) {
        QCOMPARE(mapped, brush);
        return;
    }
    QCOMPARE(mapped.style(), Qt::LinearGradientPattern);
    // The cast is sound only because the style was checked as a linear gradient on the line
    // before.
    const auto *gradient = static_cast<const QLinearGradient *>(mapped.gradient());
    QCOMPARE(gradient->start(), QPointF(25, 20));
    QCOMPARE(gradient->finalStop(), QPointF(25, 60));
    QCOMPARE(gradient->stops(), brush.gradient()->stops());
}

void TestDrawingHelpers::mixColors_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<int>("factor");
    QTest::addColumn<QColor>("mixed");

    // Each colour's share is truncated on its own before adding: 255 * 50 / 100 gives 127 and the
    // black share is 0, so the result is 0x7f.
    QTest::newRow("halves truncated before the sum") << QColor(0xffffff) << QColor(Qt::black) << 50 << QColor(0x7f7f7f);
    // For red, 10 * 6 / 100 truncates to 0 and 200 * 94 / 100 = 188; for green, 1 + 94 = 95; for
    // blue, 1 + 0 = 1. The alpha 77 comes from the first colour.
    QTest::newRow("factor 6, first alpha kept") << QColor(10, 20, 30, 77) << QColor(200, 100, 0) << 6
                                                << QColor(188, 95, 1, 77);
    QTest::newRow("factor 100 gives the first") << QColor(10, 20, 30) << QColor(200, 100, 0) << 100
                                                << QColor(10, 20, 30);
    QTest::newRow("factor 0 gives the second with the first alpha")
        << QColor(10, 20, 30, 40) << QColor(200, 100, 0, 255) << 0 << QColor(200, 100, 0, 40);
    // The expected values follow from the ProgramPalette constants, so they change whenever those
    // colours change.
    QTest::newRow("factor 70") << QColor(ProgramPalette::kButton) << QColor(ProgramPalette::kHighlight) << 70
                               << QColor(104, 111, 120);
    // HSV red mixed half with blue gives (127, 0, 127), and the check further down requires the
    // result to be in RGB form.
    QTest::newRow("hsv input comes back rgb") << QColor::fromHsv(0, 255, 255) << QColor(0, 0, 255) << 50
                                              << QColor(127, 0, 127);
}

void TestDrawingHelpers::mixColors()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(int, factor);
    QFETCH(QColor, mixed);

    const QColor result = wzMixColors(first, second, factor);
    QCOMPARE(result, mixed);
    QCOMPARE(result.spec(), QColor::Rgb);
}

// The result is the first colour with new red, green and blue: an alpha set
// finer than 8 bits survives unrounded, so a later alpha product starts from it.
void TestDrawingHelpers::mixColorsKeepsTheFirstAlphaExactly()
{
    QColor first(10, 20, 30);
    first.setAlphaF(0.65);
    const QColor result = wzMixColors(first, QColor(200, 100, 0), 50);
    // Half of each gives 5 + 100 = 105, 10 + 50 = 60 and 15 + 0 = 15.
    QCOMPARE(result.rgb(), qRgb(105, 60, 15));
    QCOMPARE(result.alphaF(), first.alphaF());
}

QTEST_MAIN(TestDrawingHelpers)
#include "tst_drawinghelpers.moc"
