/*
 * Checks the program style's sizes, metrics and hints, each either against fixed numbers or
 * against a Fusion style made by QStyleFactory. Each data function lists cases, and its test
 * function queries both styles with and without a style option. The push-button size test uses a
 * derived style whose default-indicator metric can be set, because Fusion keeps that metric at 0.
 * Both styles are members of the test object, created once and shared by all tests.
 */
#include "style/wzstyle.h"

#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QtTest>

#include <memory>

// Registered so these enums can be QTest data columns read with QFETCH.
Q_DECLARE_METATYPE(QStyle::PixelMetric)
Q_DECLARE_METATYPE(QStyle::StyleHint)
Q_DECLARE_METATYPE(QStyle::ContentsType)

namespace {

// The push-button size asks the style's own default indicator, which fusion
// keeps at 0.
class StyleWithDefaultIndicator : public wzStyle
{
public:
    // Answers PM_ButtonDefaultIndicator with the given value and passes every other metric to
    // wzStyle, so the size calculation can be tested with nonzero indicators.
    explicit StyleWithDefaultIndicator(int indicator) : defaultIndicator(indicator) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override
    {
        if (metric == PM_ButtonDefaultIndicator)
            return defaultIndicator;
        return wzStyle::pixelMetric(metric, option, widget);
    }

private:
    // Fixed at construction.
    int defaultIndicator;
};

} // namespace

class TestMetrics : public QObject
{
    Q_OBJECT

private slots:
    void fixedPixelMetrics_data();
    void fixedPixelMetrics();
    void tabVerticalSpace_data();
    void tabVerticalSpace();
    void otherPixelMetricsAreFusions_data();
    void otherPixelMetricsAreFusions();
    void pushButtonSize_data();
    void pushButtonSize();
    void checkBoxSize_data();
    void checkBoxSize();
    void lineEditGrowsByItsLineWidth_data();
    void lineEditGrowsByItsLineWidth();
    void otherSizesAreFusions_data();
    void otherSizesAreFusions();
    void styleHints_data();
    void styleHints();

private:
    wzStyle style;
    // The Fusion style that the unchanged values are compared against; unique_ptr deletes it with
    // the test object.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("fusion"))};
};

void TestMetrics::fixedPixelMetrics_data()
{
    QTest::addColumn<QStyle::PixelMetric>("metric");
    QTest::addColumn<int>("value");
    QTest::newRow("button margin") << QStyle::PM_ButtonMargin << 14;
    QTest::newRow("default frame width") << QStyle::PM_DefaultFrameWidth << 1;
    QTest::newRow("scroll bar extent") << QStyle::PM_ScrollBarExtent << 13;
    QTest::newRow("dock separator") << QStyle::PM_DockWidgetSeparatorExtent << 5;
    QTest::newRow("dock handle") << QStyle::PM_DockWidgetHandleExtent << 4;
    QTest::newRow("dock title margin") << QStyle::PM_DockWidgetTitleMargin << 4;
    QTest::newRow("dock frame width") << QStyle::PM_DockWidgetFrameWidth << 0;
    QTest::newRow("tab shift horizontal") << QStyle::PM_TabBarTabShiftHorizontal << 0;
    QTest::newRow("tab shift vertical") << QStyle::PM_TabBarTabShiftVertical << 2;
    QTest::newRow("tab overlap") << QStyle::PM_TabBarTabOverlap << 3;
    QTest::newRow("splitter width") << QStyle::PM_SplitterWidth << 3;
    QTest::newRow("dock title button margin") << QStyle::PM_DockWidgetTitleBarButtonMargin << 3;
    QTest::newRow("title bar height") << QStyle::PM_TitleBarHeight << 24;
    QTest::newRow("tab bar base height") << QStyle::PM_TabBarBaseHeight << 1;
    QTest::newRow("tab bar base overlap") << QStyle::PM_TabBarBaseOverlap << 1;
}

// The value must be the same with no option and with a bare QStyleOption, so neither call may
// depend on what kind of option is passed.
void TestMetrics::fixedPixelMetrics()
{
    QFETCH(QStyle::PixelMetric, metric);
    QFETCH(int, value);
    QStyleOption option;
    QCOMPARE(style.pixelMetric(metric), value);
    QCOMPARE(style.pixelMetric(metric, &option), value);
}

void TestMetrics::tabVerticalSpace_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("space");
    QTest::newRow("rounded north") << int(QTabBar::RoundedNorth) << 8;
    QTest::newRow("rounded south") << int(QTabBar::RoundedSouth) << 8;
    QTest::newRow("rounded west") << int(QTabBar::RoundedWest) << 8;
    QTest::newRow("rounded east") << int(QTabBar::RoundedEast) << 8;
    QTest::newRow("triangular west") << int(QTabBar::TriangularWest) << 3;
    QTest::newRow("triangular east") << int(QTabBar::TriangularEast) << 3;
    QTest::newRow("triangular north") << int(QTabBar::TriangularNorth) << 2;
    QTest::newRow("triangular south") << int(QTabBar::TriangularSouth) << 2;
}

// The vertical tab space depends on the tab shape only when a QStyleOptionTab is given: 8 for
// rounded shapes, 3 for triangular west and east, and 2 for triangular north and south.
void TestMetrics::tabVerticalSpace()
{
    QFETCH(int, shape);
    QFETCH(int, space);
    QStyleOptionTab tab;
    // The shape travels as an int in the data table and is cast back here.
    tab.shape = static_cast<QTabBar::Shape>(shape);
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabVSpace, &tab), space);

    // Without a tab option the answer is 2, whatever the shape would have been.
    QStyleOption plain;
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabVSpace, &plain), 2);
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabVSpace), 2);
}

void TestMetrics::otherPixelMetricsAreFusions_data()
{
    QTest::addColumn<QStyle::PixelMetric>("metric");
    QTest::newRow("indicator width") << QStyle::PM_IndicatorWidth;
    QTest::newRow("indicator height") << QStyle::PM_IndicatorHeight;
    QTest::newRow("check box label spacing") << QStyle::PM_CheckBoxLabelSpacing;
    QTest::newRow("button default indicator") << QStyle::PM_ButtonDefaultIndicator;
    QTest::newRow("slider thickness") << QStyle::PM_SliderThickness;
    QTest::newRow("small icon size") << QStyle::PM_SmallIconSize;
    QTest::newRow("layout left margin") << QStyle::PM_LayoutLeftMargin;
    QTest::newRow("menu h margin") << QStyle::PM_MenuHMargin;
    QTest::newRow("tab bar tab h space") << QStyle::PM_TabBarTabHSpace;
    QTest::newRow("scroll bar slider min") << QStyle::PM_ScrollBarSliderMin;
}

void TestMetrics::otherPixelMetricsAreFusions()
{
    QFETCH(QStyle::PixelMetric, metric);
    QStyleOption option;
    // Each listed metric must equal Fusion's, both with and without an option.
    QCOMPARE(style.pixelMetric(metric), fusion->pixelMetric(metric));
    QCOMPARE(style.pixelMetric(metric, &option), fusion->pixelMetric(metric, &option));
}

void TestMetrics::pushButtonSize_data()
{
    QTest::addColumn<int>("defaultIndicator");
    QTest::addColumn<QSize>("contents");
    QTest::addColumn<bool>("autoDefault");
    QTest::addColumn<QSize>("size");

    // Width + 14 margin + 2 x 1 frame + 6; height + 14, at least 17.
    // An auto-default button grows by twice the default indicator on both
    // sides, before the minimum height applies; fusion's indicator is 0.
    QTest::newRow("low contents raised to 17") << 0 << QSize(40, 2) << false << QSize(62, 17);
    // 3 + 14 = 17 already meets the minimum, while a height of 2 gives 16 and is raised to 17.
    QTest::newRow("height 3 gives exactly 17") << 0 << QSize(40, 3) << false << QSize(62, 17);
    QTest::newRow("text line") << 0 << QSize(75, 16) << false << QSize(97, 30);
    QTest::newRow("empty") << 0 << QSize(0, 0) << false << QSize(22, 17);
    QTest::newRow("auto default with fusion's indicator") << 0 << QSize(75, 16) << true << QSize(97, 30);
    // Width 75 + 22 + 2 × 3 = 103 and height 16 + 14 + 6 = 36.
    QTest::newRow("auto default with indicator 3") << 3 << QSize(75, 16) << true << QSize(103, 36);
    // Width 0 + 22 + 2 = 24 and height 0 + 14 + 2 = 16, which is then raised to 17.
    QTest::newRow("auto default, then raised to 17") << 1 << QSize(0, 0) << true << QSize(24, 17);
    // Without the AutoDefaultButton feature, the indicator of 3 does not change the size.
    QTest::newRow("indicator only without auto default") << 3 << QSize(75, 16) << false << QSize(97, 30);
}

void TestMetrics::pushButtonSize()
{
    QFETCH(int, defaultIndicator);
    QFETCH(QSize, contents);
    QFETCH(bool, autoDefault);
    QFETCH(QSize, size);

    QStyleOptionButton button;
    button.features = autoDefault ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    // An indicator of 0 is what wzStyle already reports through Fusion, so the derived style is
    // needed only for other values.
    if (defaultIndicator == 0) {
        QCOMPARE(style.sizeFromContents(QStyle::CT_PushButton, &button, contents), size);
    } else {
        const StyleWithDefaultIndicator derived(defaultIndicator);
        QCOMPARE(derived.sizeFromContents(QStyle::CT_PushButton, &button, contents), size);
    }

    // Any other option leaves the contents as they are.
    QStyleOption plain;
    QCOMPARE(style.sizeFromContents(QStyle::CT_PushButton, &plain, contents), contents);
    QCOMPARE(style.sizeFromContents(QStyle::CT_PushButton, nullptr, contents), contents);
}

void TestMetrics::checkBoxSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QSize>("contents");
    QTest::addColumn<int>("extraWidth");

    // A zero extraWidth means no label spacing at all, because there is neither text nor an icon.
    QTest::newRow("no text, no icon") << QString() << false << QSize(0, 0) << 0;
    QTest::newRow("with text") << QStringLiteral("Restart wzClients") << false << QSize(100, 16) << 4;
    QTest::newRow("icon only") << QString() << true << QSize(16, 16) << 4;
    QTest::newRow("tall contents keep their height") << QStringLiteral("x") << false << QSize(10, 40) << 4;
}

void TestMetrics::checkBoxSize()
{
    QFETCH(QString, text);
    QFETCH(bool, withIcon);
    QFETCH(QSize, contents);
    QFETCH(int, extraWidth);

    QStyleOptionButton checkBox;
    checkBox.text = text;
    if (withIcon) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        checkBox.icon = QIcon(picture);
    }
    const int indicatorWidth = fusion->pixelMetric(QStyle::PM_IndicatorWidth);
    const int indicatorHeight = fusion->pixelMetric(QStyle::PM_IndicatorHeight);
    // Text or an icon adds Fusion's label spacing plus the extra 4 pixels.
    const int spacing = extraWidth ? fusion->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + extraWidth : 0;
    // The width adds the indicator and any spacing; the height is the larger of the contents and
    // the indicator, so tall contents keep their height.
    const QSize expected(contents.width() + indicatorWidth + spacing, qMax(contents.height(), indicatorHeight));
    QCOMPARE(style.sizeFromContents(QStyle::CT_CheckBox, &checkBox, contents), expected);

    QStyleOption plain;
    QCOMPARE(style.sizeFromContents(QStyle::CT_CheckBox, &plain, contents), contents);
}

void TestMetrics::lineEditGrowsByItsLineWidth_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::newRow("no frame") << 0;
    QTest::newRow("line width 1") << 1;
    QTest::newRow("line width 3") << 3;
}

// The frame's line width is added once to each dimension: 120 x 18 with width 3 becomes 123 x 21.
void TestMetrics::lineEditGrowsByItsLineWidth()
{
    QFETCH(int, lineWidth);
    QStyleOptionFrame frame;
    frame.lineWidth = lineWidth;
    const QSize contents(120, 18);
    QCOMPARE(style.sizeFromContents(QStyle::CT_LineEdit, &frame, contents),
             contents + QSize(lineWidth, lineWidth));

    QStyleOption plain;
    QCOMPARE(style.sizeFromContents(QStyle::CT_LineEdit, &plain, contents), contents);
}

void TestMetrics::otherSizesAreFusions_data()
{
    QTest::addColumn<QStyle::ContentsType>("type");
    QTest::newRow("radio button") << QStyle::CT_RadioButton;
    QTest::newRow("spin box") << QStyle::CT_SpinBox;
    QTest::newRow("progress bar") << QStyle::CT_ProgressBar;
}

// Content types that wzStyle does not size itself must match Fusion for the same option and
// contents.
void TestMetrics::otherSizesAreFusions()
{
    QFETCH(QStyle::ContentsType, type);
    QStyleOptionComboBox comboBox; // serves each type: these read only the common members
    comboBox.rect = QRect(0, 0, 120, 24);
    const QSize contents(80, 16);
    QCOMPARE(style.sizeFromContents(type, &comboBox, contents), fusion->sizeFromContents(type, &comboBox, contents));
}

void TestMetrics::styleHints_data()
{
    QTest::addColumn<QStyle::StyleHint>("hint");
    QTest::addColumn<bool>("own");
    QTest::newRow("dock widget buttons have no frame") << QStyle::SH_DockWidget_ButtonsHaveFrame << true;
    QTest::newRow("combo box popup") << QStyle::SH_ComboBox_Popup << false;
    QTest::newRow("dialog button layout") << QStyle::SH_DialogButtonLayout << false;
    QTest::newRow("tool tip label opacity") << QStyle::SH_ToolTipLabel_Opacity << false;
}

// A hint of the style's own must read 0 where Fusion's is nonzero; any other hint must equal
// Fusion's, with and without an option.
void TestMetrics::styleHints()
{
    QFETCH(QStyle::StyleHint, hint);
    QFETCH(bool, own);
    QStyleOption option;
    if (own)
        QVERIFY(fusion->styleHint(hint, &option) != 0);
    const int expected = own ? 0 : fusion->styleHint(hint, &option);
    QCOMPARE(style.styleHint(hint, &option), expected);
    QCOMPARE(style.styleHint(hint), own ? 0 : fusion->styleHint(hint));
}

QTEST_MAIN(TestMetrics)
#include "tst_metrics.moc"
