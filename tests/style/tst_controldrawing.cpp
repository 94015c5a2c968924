/*
 * Checks how the program's wzStyle draws control elements by painting them into images and
 * comparing pixels with what the tests expect. initTestCase installs the style as the application
 * style and keeps a pointer to it, and every test needs that pointer. Most tests paint through
 * Paint, which uses that style, or through PaintByBase, which uses the style's base style as the
 * reference. The results are then checked with the helpers PaintedBounds, BoundsOfColour, PixelAt
 * and TransparentImage. Each _data function supplies rows that its test function fetches, and
 * options travel as std::shared_ptr<QStyleOption> so that every row keeps its own option subclass.
 * BarPlacement puts a progress bar either in a table cell or in a plain widget, because the tests
 * expect the style to treat table-cell bars differently.
 */
#include "style/controlcolours.h"
#include "style/headersection.h"
#include "style/tableprogressbar.h"
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/pixelcheck.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QStyleOption>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

// These registrations let QTest::addColumn and QFETCH carry the types in QVariant. The shared_ptr
// column holds options of any subclass behind a base pointer, so the style can still cast the
// option to its real type when it draws.
Q_DECLARE_METATYPE(QStyle::ControlElement)
Q_DECLARE_METATYPE(Qt::LayoutDirection)
Q_DECLARE_METATYPE(Qt::Orientation)
Q_DECLARE_METATYPE(QStyleOptionHeader::SectionPosition)
Q_DECLARE_METATYPE(std::shared_ptr<QStyleOption>)

namespace {

// The colour expected for header separators and dock-title outlines. It equals the lineColour that
// sharedColoursOfTheProgramPalette reads from the palette (0x40 in each channel, #404040).
const QColor kLineColour(0x40, 0x40, 0x40);
// The colour expected across the whole row of a hovered, enabled check box or radio button.
const QColor kHoverBand(0x47, 0x47, 0x47);

// Returns a square pixmap of the given extent, 16 by default, filled entirely with one colour, so
// its colour can be found pixel by pixel in a painted image.
QPixmap SolidPixmap(const QColor &colour, int extent = 16)
{
    QPixmap pixmap(extent, extent);
    pixmap.fill(colour);
    return pixmap;
}

// An icon with a different colour per mode, so that the drawn mode shows.
QIcon ModeIcon()
{
    QIcon icon;
    icon.addPixmap(SolidPixmap(Qt::green), QIcon::Normal);
    // The anIconReplacesTheIndicator rows expect blue only for a focused, enabled check box. Green
    // is expected for every other enabled case and red for disabled ones.
    icon.addPixmap(SolidPixmap(Qt::blue), QIcon::Active);
    icon.addPixmap(SolidPixmap(Qt::red), QIcon::Disabled);
    return icon;
}

// An option in the program's palette.
template <typename Option>
Option MakeOption(const QRect &rect, QStyle::State state)
{
    // The option is default-constructed and only rect, palette and state are set. Every other
    // field keeps its default unless the caller sets it.
    Option option;
    option.rect = rect;
    // Taking the application palette makes the drawn colours come from the program's palette,
    // which the ProgramPalette constants in the expectations rely on.
    option.palette = QApplication::palette();
    option.state = state;
    return option;
}

// A progress bar either as a cell widget of a table or directly in a dialog.
struct BarPlacement
{
    // owner owns the top-level widget. bar is a non-owning pointer into owner's widget tree, valid
    // only while owner lives, so keep the placement alive for as long as the bar is drawn.
    std::unique_ptr<QWidget> owner;
    QProgressBar *bar = nullptr;

    static BarPlacement InTable()
    {
        BarPlacement placement;
        // The table has no parent, so owner alone deletes it. Deleting the table also deletes the
        // cell widget, because setCellWidget gives the table ownership.
        auto *table = new QTableWidget(1, 1);
        placement.owner.reset(table);
        // The bar is created without a parent. setCellWidget below reparents it into the table,
        // which is what makes it a cell widget for wzIsTableCellWidget.
        placement.bar = new QProgressBar;
        table->setCellWidget(0, 0, placement.bar);
        return placement;
    }

    static BarPlacement InDialog()
    {
        BarPlacement placement;
        // A plain widget as the parent makes the bar a direct child of something that is not a
        // table. tableCellTest expects such a bar not to count as a table cell widget.
        placement.owner = std::make_unique<QWidget>();
        placement.bar = new QProgressBar(placement.owner.get());
        return placement;
    }
};

} // namespace

class TestControlDrawing : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase and used by every test. The application owns the style after
    // QApplication::setStyle, so this pointer is never deleted here.
    wzStyle *style = nullptr;

    // Draws one control element into a fresh image of the given size. It uses painterStyle when
    // one is given and the installed wzStyle otherwise. The lambda captures the option and widget
    // by reference.
    QImage Paint(QStyle::ControlElement element, const QStyleOption &option, const QWidget *widget, QSize size,
                 const QStyle *painterStyle = nullptr) const
    {
        const QStyle *drawingStyle = painterStyle ? painterStyle : style;
        return PaintedImage(size, [&](QPainter *painter) { drawingStyle->drawControl(element, &option, painter, widget); });
    }

    // Draws the same element with the wzStyle's base style. Tests compare images from this and
    // from Paint for equality wherever wzStyle is expected to pass an element through unchanged.
    QImage PaintByBase(QStyle::ControlElement element, const QStyleOption &option, const QWidget *widget, QSize size) const
    {
        return Paint(element, option, widget, size, style->baseStyle());
    }

    // The bar's rect starts at x = 4 and is 100 wide, so the cell spans x 4 to 103 and pixels
    // painted left of the cell show up in the image. The text is always "50%", whatever the
    // progress.
    static QStyleOptionProgressBar BarOption(int minimum, int maximum, int progress)
    {
        auto option = MakeOption<QStyleOptionProgressBar>(QRect(4, 0, 100, 20), QStyle::State_Enabled | QStyle::State_Horizontal);
        option.minimum = minimum;
        option.maximum = maximum;
        option.progress = progress;
        option.orientation = Qt::Horizontal;
        option.textVisible = true;
        option.text = QStringLiteral("50%");
        return option;
    }

private slots:
    void initTestCase()
    {
        // QApplication takes ownership of the new style. The qobject_cast confirms that the
        // installed style really is a wzStyle before any test relies on it.
        QApplication::setStyle(new wzStyle);
        style = qobject_cast<wzStyle *>(QApplication::style());
        QVERIFY(style);
    }

    // With a null widget, wzControlColoursFor derives every colour from the option's palette
    // alone. The checked names are the values that the program palette yields.
    void sharedColoursOfTheProgramPalette()
    {
        QStyleOption option;
        option.palette = QApplication::palette();
        const wzControlColours colours = wzControlColoursFor(&option, nullptr);
        QCOMPARE(colours.buttonShadeColour.name(), QStringLiteral("#3b3b3b"));
        QCOMPARE(colours.buttonShadeLight.name(), QStringLiteral("#4d4d4d"));
        QCOMPARE(colours.windowShadeColour.name(), QStringLiteral("#393939"));
        QCOMPARE(colours.lineColour.name(), QStringLiteral("#404040"));
        QCOMPARE(colours.controlBorderColour.name(), QStringLiteral("#262626"));
        QCOMPARE(colours.controlCornerColour.name(), QStringLiteral("#353535"));
        QCOMPARE(colours.highlightMixColour.name(), QStringLiteral("#717a86"));
        QCOMPARE(colours.buttonShadeColour.alpha(), 255);

        // The corner colour follows the widget's background role.
        QWidget widget;
        // Giving the widget the Base background role changes only the expected corner colour here,
        // from #353535 to #282828.
        widget.setBackgroundRole(QPalette::Base);
        const QColor corner = wzControlColoursFor(&option, &widget).controlCornerColour;
        QCOMPARE(corner.name(), QStringLiteral("#282828"));
    }

    // Rows carry only the element-specific fields; rect, palette and state are set in the test
    // function. The push button option is shared by two rows, so the test mutates the same object
    // twice, writing the same values each time.
    void delegatedElementsMatchTheBaseStyle_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<std::shared_ptr<QStyleOption>>("option");

        auto button = std::make_shared<QStyleOptionButton>();
        button->text = QStringLiteral("Continue");
        auto header = std::make_shared<QStyleOptionHeader>();
        header->text = QStringLiteral("Name");
        auto toolButton = std::make_shared<QStyleOptionToolButton>();
        toolButton->text = QStringLiteral("Browse");
        toolButton->toolButtonStyle = Qt::ToolButtonTextOnly;
        auto menuBarItem = std::make_shared<QStyleOptionMenuItem>();
        menuBarItem->text = QStringLiteral("File");
        menuBarItem->state |= QStyle::State_Selected;
        auto tab = std::make_shared<QStyleOptionTab>();
        tab->text = QStringLiteral("Settings");

        QTest::newRow("push button") << QStyle::CE_PushButton << std::shared_ptr<QStyleOption>(button);
        QTest::newRow("push button bevel") << QStyle::CE_PushButtonBevel << std::shared_ptr<QStyleOption>(button);
        QTest::newRow("whole header") << QStyle::CE_Header << std::shared_ptr<QStyleOption>(header);
        QTest::newRow("header label") << QStyle::CE_HeaderLabel << std::shared_ptr<QStyleOption>(header);
        QTest::newRow("menu bar item") << QStyle::CE_MenuBarItem << std::shared_ptr<QStyleOption>(menuBarItem);
        QTest::newRow("tab label") << QStyle::CE_TabBarTabLabel << std::shared_ptr<QStyleOption>(tab);
        QTest::newRow("tool button label") << QStyle::CE_ToolButtonLabel << std::shared_ptr<QStyleOption>(toolButton);
    }

    // The drawing must match the base style's exactly. The bounds check makes sure the match is
    // not just two blank images.
    void delegatedElementsMatchTheBaseStyle()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(std::shared_ptr<QStyleOption>, option);
        option->rect = QRect(2, 2, 90, 24);
        option->palette = QApplication::palette();
        option->state |= QStyle::State_Enabled;
        const QImage ours = Paint(element, *option, nullptr, QSize(96, 28));
        QCOMPARE(ours, PaintByBase(element, *option, nullptr, QSize(96, 28)));
        QVERIFY(!PaintedBounds(ours).isEmpty());
    }

    // Calling QCommonStyle::drawControl by its qualified name skips virtual dispatch, so the
    // expected image is the common style's own label drawing, with the & mnemonic, and not any
    // override in the base style.
    void pushButtonLabelIsTheCommonStyles()
    {
        auto button = MakeOption<QStyleOptionButton>(QRect(0, 0, 90, 24), QStyle::State_Enabled);
        button.text = QStringLiteral("&Install");
        const QImage expected = PaintedImage(QSize(90, 24), [&](QPainter *painter) {
            static_cast<QCommonStyle *>(style)->QCommonStyle::drawControl(QStyle::CE_PushButtonLabel, &button, painter, nullptr);
        });
        QCOMPARE(Paint(QStyle::CE_PushButtonLabel, button, nullptr, QSize(90, 24)), expected);
    }

    // Every element listed needs a specific option subclass. The test function passes a bare
    // QStyleOption and expects a fully transparent image.
    void optionsOfTheWrongKindDrawNothing_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::newRow("check box") << QStyle::CE_CheckBox;
        QTest::newRow("radio button") << QStyle::CE_RadioButton;
        QTest::newRow("check box label") << QStyle::CE_CheckBoxLabel;
        QTest::newRow("radio button label") << QStyle::CE_RadioButtonLabel;
        QTest::newRow("header section") << QStyle::CE_HeaderSection;
        QTest::newRow("dock widget title") << QStyle::CE_DockWidgetTitle;
        QTest::newRow("combo box label") << QStyle::CE_ComboBoxLabel;
        QTest::newRow("menu item") << QStyle::CE_MenuItem;
        QTest::newRow("progress bar contents") << QStyle::CE_ProgressBarContents;
        QTest::newRow("progress bar label") << QStyle::CE_ProgressBarLabel;
    }

    // Hover, focus and a table cell widget are all set, so that no state-dependent drawing path
    // can paint with the wrong option type.
    void optionsOfTheWrongKindDrawNothing()
    {
        QFETCH(QStyle::ControlElement, element);
        const BarPlacement cell = BarPlacement::InTable();
        auto plain = MakeOption<QStyleOption>(QRect(0, 0, 40, 20), QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus);
        QCOMPARE(Paint(element, plain, cell.bar, QSize(40, 20)), TransparentImage(QSize(40, 20)));

        // No option at all draws nothing either, for these and for delegated elements.
        const QImage image = PaintedImage(QSize(40, 20), [&](QPainter *painter) {
            // Null options are drawn into the same image. Both the listed element and the
            // delegated CE_PushButton must paint nothing and must not crash.
            style->drawControl(element, nullptr, painter, cell.bar);
            style->drawControl(QStyle::CE_PushButton, nullptr, painter, nullptr);
        });
        QCOMPARE(image, TransparentImage(QSize(40, 20)));
    }

    // Rows exercise the richer paths: an icon with the partial state, a vertical dock title, an
    // editable combo with an icon, and a submenu item with a tab-separated shortcut and a check
    // mark. These are the paths most likely to change painter state.
    void painterStateIsKept_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<std::shared_ptr<QStyleOption>>("option");

        auto checkBox = std::make_shared<QStyleOptionButton>();
        checkBox->text = QStringLiteral("Restart wzClients");
        checkBox->state |= QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_On;
        // The copy inherits the text and the hover, focus and on states from checkBox before
        // adding its icon and NoChange.
        auto iconBox = std::make_shared<QStyleOptionButton>(*checkBox);
        iconBox->icon = ModeIcon();
        iconBox->iconSize = QSize(16, 16);
        iconBox->state |= QStyle::State_NoChange;
        auto header = std::make_shared<QStyleOptionHeader>();
        auto dock = std::make_shared<QStyleOptionDockWidget>();
        dock->title = QStringLiteral("Log");
        dock->verticalTitleBar = true;
        auto combo = std::make_shared<QStyleOptionComboBox>();
        combo->editable = true;
        combo->currentIcon = ModeIcon();
        combo->iconSize = QSize(16, 16);
        auto menuItem = std::make_shared<QStyleOptionMenuItem>();
        menuItem->text = QStringLiteral("Open\tCtrl+O");
        menuItem->menuItemType = QStyleOptionMenuItem::SubMenu;
        menuItem->checkType = QStyleOptionMenuItem::NonExclusive;

        QTest::newRow("check box") << QStyle::CE_CheckBox << std::shared_ptr<QStyleOption>(checkBox);
        QTest::newRow("check box with icon") << QStyle::CE_CheckBox << std::shared_ptr<QStyleOption>(iconBox);
        QTest::newRow("header section") << QStyle::CE_HeaderSection << std::shared_ptr<QStyleOption>(header);
        QTest::newRow("splitter") << QStyle::CE_Splitter << std::make_shared<QStyleOption>();
        QTest::newRow("size grip") << QStyle::CE_SizeGrip << std::make_shared<QStyleOption>();
        QTest::newRow("dock widget title") << QStyle::CE_DockWidgetTitle << std::shared_ptr<QStyleOption>(dock);
        QTest::newRow("combo box label") << QStyle::CE_ComboBoxLabel << std::shared_ptr<QStyleOption>(combo);
        QTest::newRow("menu item") << QStyle::CE_MenuItem << std::shared_ptr<QStyleOption>(menuItem);
        QTest::newRow("progress bar contents") << QStyle::CE_ProgressBarContents
                                               << std::shared_ptr<QStyleOption>(std::make_shared<QStyleOptionProgressBar>(BarOption(0, 100, 50)));
        QTest::newRow("progress bar label") << QStyle::CE_ProgressBarLabel
                                            << std::shared_ptr<QStyleOption>(std::make_shared<QStyleOptionProgressBar>(BarOption(0, 100, 50)));
    }

    // The painter gets an unusual pen, brush, font, clip and translation. After drawControl each
    // must be equal to what it was before, so an element that changes painter state has to restore
    // it before returning.
    void painterStateIsKept()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(std::shared_ptr<QStyleOption>, option);
        option->rect = QRect(0, 0, 120, 24);
        option->palette = QApplication::palette();
        option->state |= QStyle::State_Enabled;
        const BarPlacement cell = BarPlacement::InTable();

        QImage image = TransparentImage(QSize(120, 24));
        QPainter painter(&image);
        const QPen pen(Qt::magenta, 3);
        const QBrush brush(Qt::cyan, Qt::Dense3Pattern);
        QFont font = painter.font();
        font.setPixelSize(7);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        painter.setClipRect(QRect(1, 1, 110, 20));
        painter.translate(2, 1);
        // The transform and clip are read after translate, so the comparisons below use the
        // translated state that the caller set up.
        const QTransform transform = painter.transform();
        const QRegion clip = painter.clipRegion();

        style->drawControl(element, option.get(), &painter, cell.bar);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), brush);
        QCOMPARE(painter.font(), font);
        QCOMPARE(painter.transform(), transform);
        QCOMPARE(painter.clipRegion(), clip);
    }

    // States are stored as int and turned back with QStyle::State(state). A hovered row without
    // State_Enabled must show no band.
    void checkAndRadioRowsShowAHoverBand_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("band");
        const int enabled = QStyle::State_Enabled;
        const int hover = QStyle::State_MouseOver;
        QTest::newRow("check box, hover") << QStyle::CE_CheckBox << (enabled | hover) << true;
        QTest::newRow("check box, no hover") << QStyle::CE_CheckBox << enabled << false;
        QTest::newRow("check box, hover, disabled") << QStyle::CE_CheckBox << hover << false;
        QTest::newRow("radio button, hover") << QStyle::CE_RadioButton << (enabled | hover) << true;
        QTest::newRow("radio button, no hover") << QStyle::CE_RadioButton << enabled << false;
    }

    void checkAndRadioRowsShowAHoverBand()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(int, state);
        QFETCH(bool, band);
        auto option = MakeOption<QStyleOptionButton>(QRect(0, 0, 120, 20), QStyle::State(state));
        // A button option with no text, so the image holds only the band and the indicator.
        const QImage image = Paint(element, option, nullptr, QSize(120, 20));
        SaveForViewing(image, QStringLiteral("row-%1-%2").arg(int(element)).arg(state));
        // Pixel (115, 10) lies near the right end of the 120-wide row, away from the indicator, so
        // only the band can colour it.
        QCOMPARE(PixelAt(image, 115, 10), band ? kHoverBand : QColor(Qt::transparent));

        // The band, and the indicator where the style puts it, drawn as the primitive draws it.
        const bool checkBox = element == QStyle::CE_CheckBox;
        // The indicator option copies the row's option but takes the indicator rect that the style
        // itself reports.
        QStyleOptionButton indicator(option);
        indicator.rect = style->subElementRect(checkBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                                               &option, nullptr);
        const QImage expected = PaintedImage(QSize(120, 20), [&](QPainter *painter) {
            if (band)
                painter->fillRect(option.rect, kHoverBand);
            style->drawPrimitive(checkBox ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &indicator,
                                 painter, nullptr);
        });
        // Exact equality means that nothing besides the band and the indicator primitive is
        // painted.
        QCOMPARE(image, expected);
        QVERIFY(!PaintedBounds(image, indicator.rect).isEmpty());
    }

    void anIconReplacesTheIndicator_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("iconColour");
        const int enabled = QStyle::State_Enabled;
        const int focus = QStyle::State_HasFocus;
        QTest::newRow("check box") << QStyle::CE_CheckBox << enabled << QColor(Qt::green);
        QTest::newRow("check box with focus") << QStyle::CE_CheckBox << (enabled | focus) << QColor(Qt::blue);
        QTest::newRow("check box, disabled") << QStyle::CE_CheckBox << 0 << QColor(Qt::red);
        QTest::newRow("radio button") << QStyle::CE_RadioButton << enabled << QColor(Qt::green);
        QTest::newRow("radio button with focus") << QStyle::CE_RadioButton << (enabled | focus) << QColor(Qt::green);
        QTest::newRow("radio button, disabled") << QStyle::CE_RadioButton << 0 << QColor(Qt::red);
    }

    // For a 20-high row and a 16-pixel icon, the expected top is (20 - 16) / 2 = 2, at x = 0 where
    // the indicator would sit.
    void anIconReplacesTheIndicator()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(int, state);
        QFETCH(QColor, iconColour);
        auto option = MakeOption<QStyleOptionButton>(QRect(0, 0, 120, 20), QStyle::State(state));
        option.icon = ModeIcon();
        option.iconSize = QSize(16, 16);
        const QImage image = Paint(element, option, nullptr, QSize(120, 20));
        // Left and vertically centred in the row, in place of the indicator.
        QCOMPARE(BoundsOfColour(image, iconColour), QRect(0, 2, 16, 16));

        QImage withoutIcon = image.copy();
        option.icon = QIcon();
        // The indicator rect is taken with the icon cleared, matching the second painting.
        const QRect indicator = style->subElementRect(element == QStyle::CE_CheckBox ? QStyle::SE_CheckBoxIndicator
                                                                                      : QStyle::SE_RadioButtonIndicator,
                                                      &option, nullptr);
        // Without the icon the indicator area must look different, either in where it paints or in
        // its pixels. This shows that the icon really replaced the indicator.
        withoutIcon = Paint(element, option, nullptr, QSize(120, 20));
        QVERIFY(PaintedBounds(withoutIcon, indicator) != PaintedBounds(image, indicator)
                || withoutIcon.copy(indicator) != image.copy(indicator));
    }

    // Enabled rows expect a grey square over the icon. Disabled rows expect it in the palette's
    // window colour.
    void partialCheckBoxWithIconShowsAQuestionMark_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("enabled") << int(QStyle::State_Enabled | QStyle::State_NoChange) << QColor(0x90, 0x90, 0x90);
        QTest::newRow("disabled") << int(QStyle::State_NoChange) << QColor(ProgramPalette::kWindow);
    }

    void partialCheckBoxWithIconShowsAQuestionMark()
    {
        QFETCH(int, state);
        QFETCH(QColor, fill);
        auto option = MakeOption<QStyleOptionButton>(QRect(0, 0, 120, 24), QStyle::State(state));
        option.icon = ModeIcon();
        option.iconSize = QSize(16, 16);
        const QImage image = Paint(QStyle::CE_CheckBox, option, nullptr, QSize(120, 24));
        SaveForViewing(image, QStringLiteral("partial-icon-%1").arg(state));
        // Pixels (1, 1) and (14, 14) lie inside the square. Pixel (15, 15) still shows the icon
        // (green, or red when disabled), so the square leaves the icon's last column and row
        // uncovered.
        QCOMPARE(PixelAt(image, 1, 1), fill);
        QCOMPARE(PixelAt(image, 14, 14), fill);
        QCOMPARE(PixelAt(image, 15, 15), state & QStyle::State_Enabled ? QColor(Qt::green) : QColor(Qt::red));
        const QRect questionMark = BoundsOfColour(image, QColor(0x33, 0x33, 0x33));
        QVERIFY(!questionMark.isEmpty());
        // Centred in the icon's width and in the row's height less two pixels.
        QVERIFY(QRect(QPoint(0, 0), QPoint(15, 21)).contains(questionMark));
        QVERIFY2(qAbs(questionMark.center().x() - 7) <= 1, qPrintable(QString::number(questionMark.center().x())));

        // Without the partial state the icon shows whole.
        option.state &= ~QStyle::State_NoChange;
        // Clearing NoChange must remove the question mark altogether.
        QVERIFY(BoundsOfColour(Paint(QStyle::CE_CheckBox, option, nullptr, QSize(120, 24)), QColor(0x33, 0x33, 0x33)).isEmpty());
    }

    // Each row's rect is empty or too small for the element's drawing. The test function expects
    // no painted pixel at all.
    void piecesWithoutRoomDrawNothing_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<std::shared_ptr<QStyleOption>>("option");

        auto grip = std::make_shared<QStyleOption>(MakeOption<QStyleOption>(QRect(5, 5, 0, 0), QStyle::State_Enabled));
        auto flatGrip = std::make_shared<QStyleOption>(MakeOption<QStyleOption>(QRect(5, 5, 10, 0), QStyle::State_Enabled));
        auto dock = std::make_shared<QStyleOptionDockWidget>(
            MakeOption<QStyleOptionDockWidget>(QRect(2, 2, 5, 3), QStyle::State_Enabled));
        dock->title = QStringLiteral("Log");
        auto verticalDock = std::make_shared<QStyleOptionDockWidget>(*dock);
        verticalDock->rect = QRect(2, 2, 3, 5);
        verticalDock->verticalTitleBar = true;
        // Too low for the two-pixel margins of the edit field.
        auto combo = std::make_shared<QStyleOptionComboBox>(
            MakeOption<QStyleOptionComboBox>(QRect(0, 0, 120, 3), QStyle::State_Enabled));
        combo->editable = true;
        combo->currentIcon = ModeIcon();
        combo->iconSize = QSize(16, 16);

        QTest::newRow("size grip without area") << QStyle::CE_SizeGrip << std::shared_ptr<QStyleOption>(grip);
        QTest::newRow("size grip without height") << QStyle::CE_SizeGrip << std::shared_ptr<QStyleOption>(flatGrip);
        QTest::newRow("dock widget title") << QStyle::CE_DockWidgetTitle << std::shared_ptr<QStyleOption>(dock);
        QTest::newRow("vertical dock widget title") << QStyle::CE_DockWidgetTitle
                                                    << std::shared_ptr<QStyleOption>(verticalDock);
        QTest::newRow("editable combo box label") << QStyle::CE_ComboBoxLabel << std::shared_ptr<QStyleOption>(combo);
        // A full bar with zero width, right to left. The table-cell path must still paint nothing.
        auto bar = std::make_shared<QStyleOptionProgressBar>(BarOption(0, 100, 100));
        bar->rect = QRect(20, 0, 0, 20);
        bar->direction = Qt::RightToLeft;
        QTest::newRow("full progress bar in a cell without width")
            << QStyle::CE_ProgressBarContents << std::shared_ptr<QStyleOption>(bar);
    }

    void piecesWithoutRoomDrawNothing()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(std::shared_ptr<QStyleOption>, option);
        const BarPlacement cell = BarPlacement::InTable();
        // The table cell bar is passed as the widget, so progress elements take the cell path.
        QCOMPARE(PaintedBounds(Paint(element, *option, cell.bar, QSize(130, 30))), QRect());
    }

    // An icon only 2 pixels wide. No grey square (0x90) may be painted, but the question mark
    // colour (0x33) must still appear.
    void partialMarkOfANarrowIcon()
    {
        // Too narrow for the square, yet the "?" still shows.
        auto option = MakeOption<QStyleOptionButton>(QRect(0, 0, 120, 24), QStyle::State_Enabled | QStyle::State_NoChange);
        option.icon = ModeIcon();
        option.iconSize = QSize(2, 16);
        const QImage image = Paint(QStyle::CE_CheckBox, option, nullptr, QSize(120, 24));
        QVERIFY(BoundsOfColour(image, QColor(0x90, 0x90, 0x90)).isEmpty());
        QVERIFY(!BoundsOfColour(image, QColor(0x33, 0x33, 0x33)).isEmpty());
    }

    // Only the check box label is filled, and only when the widget has the property. A radio
    // button label with the property stays unfilled.
    void searchColourFillsTheLabel_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<bool>("hasProperty");
        QTest::addColumn<bool>("filled");
        QTest::newRow("check box label with the property") << QStyle::CE_CheckBoxLabel << true << true;
        QTest::newRow("check box label without") << QStyle::CE_CheckBoxLabel << false << false;
        QTest::newRow("radio button label with the property") << QStyle::CE_RadioButtonLabel << true << false;
    }

    void searchColourFillsTheLabel()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(bool, hasProperty);
        QFETCH(bool, filled);
        QWidget widget;
        if (hasProperty)
            widget.setProperty("_SEARCH_COLOR_", false);  // only its presence counts
        auto option = MakeOption<QStyleOptionButton>(QRect(0, 0, 100, 20), QStyle::State_Enabled);
        option.text = QStringLiteral("Restart");
        const QImage image = Paint(element, option, &widget, QSize(100, 20));
        // Pixel (98, 1) is the top-right corner of the 100 by 20 label, away from the text, so
        // only a fill can colour it.
        const QColor corner = PixelAt(image, 98, 1);
        if (filled)
            COMPARE_COLOUR_NEAR(corner.rgba(), style->searchColour.rgba());
        else
            QCOMPARE(corner.alpha(), 0);
        // The text is drawn either way; no widget means no search fill.
        QVERIFY(!BoundsOfColour(image, QColor(ProgramPalette::kWindowText)).isEmpty() || filled);
        // The same option with no widget has no property to read, so the corner stays transparent.
        QCOMPARE(PixelAt(Paint(element, option, nullptr, QSize(100, 20)), 98, 1).alpha(), 0);
    }

    // Without the property the frame must match the base style's exactly.
    void shapedFrameIsTheBaseStylesWithTheSearchFill()
    {
        QWidget widget;
        auto frame = MakeOption<QStyleOptionFrame>(QRect(0, 0, 60, 30), QStyle::State_Enabled);
        frame.frameShape = QFrame::Box;
        frame.lineWidth = 1;
        const QImage plain = Paint(QStyle::CE_ShapedFrame, frame, &widget, QSize(60, 30));
        QCOMPARE(plain, PaintByBase(QStyle::CE_ShapedFrame, frame, &widget, QSize(60, 30)));

        // With the property, the expected image is the plain frame with the search colour filled
        // over the whole rect, painted after the frame.
        widget.setProperty("_SEARCH_COLOR_", 1);
        QImage expected = plain.copy();
        QPainter painter(&expected);
        painter.fillRect(frame.rect, style->searchColour);
        painter.end();
        QCOMPARE(Paint(QStyle::CE_ShapedFrame, frame, &widget, QSize(60, 30)), expected);
    }

    // Active uses black, inactive uses the palette's inactive shadow, and enabled hover uses 0xcc
    // grey. Hover without State_Enabled falls back to black.
    void splitterColours_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("group");
        QTest::addColumn<QColor>("colour");
        const int enabled = QStyle::State_Enabled;
        const int hover = QStyle::State_MouseOver;
        QTest::newRow("active") << enabled << int(QPalette::Active) << QColor(Qt::black);
        QTest::newRow("inactive") << enabled << int(QPalette::Inactive) << QColor(ProgramPalette::kInactiveShadow);
        QTest::newRow("hover") << (enabled | hover) << int(QPalette::Active) << QColor(0xcc, 0xcc, 0xcc);
        QTest::newRow("hover, disabled") << hover << int(QPalette::Active) << QColor(Qt::black);
    }

    void splitterColours()
    {
        QFETCH(int, state);
        QFETCH(int, group);
        QFETCH(QColor, colour);
        // A 3-wide splitter at x = 1 on a 5-wide canvas. It must be filled entirely with the one
        // expected colour, with nothing outside its rect.
        auto option = MakeOption<QStyleOption>(QRect(1, 0, 3, 40), QStyle::State(state));
        // Switching the palette's current colour group selects which group the style reads its
        // colours from.
        option.palette.setCurrentColorGroup(QPalette::ColorGroup(group));
        const QImage image = Paint(QStyle::CE_Splitter, option, nullptr, QSize(5, 40));
        QCOMPARE(BoundsOfColour(image, colour), option.rect);
        QCOMPARE(PaintedBounds(image), option.rect);
    }

    void sizeGripMirrorsForRightToLeft()
    {
        auto option = MakeOption<QStyleOption>(QRect(0, 0, 16, 16), QStyle::State_Enabled);
        // One column wider than the grip: the right-to-left lines lie one
        // pixel to the right of the mirrored left-to-right ones.
        const QImage leftToRight = Paint(QStyle::CE_SizeGrip, option, nullptr, QSize(17, 17));
        option.direction = Qt::RightToLeft;
        const QImage rightToLeft = Paint(QStyle::CE_SizeGrip, option, nullptr, QSize(17, 17));
        SaveForViewing(leftToRight.scaled(68, 68), QStringLiteral("sizegrip-ltr"));
        SaveForViewing(rightToLeft.scaled(68, 68), QStringLiteral("sizegrip-rtl"));

        // The left-to-right grip draws lines along diagonals of constant x + y. Pixels where x + y
        // is 16 or 20 are dark, 15 is light, and (4, 4), where x + y is 8, stays empty.
        const QColor light(ProgramPalette::kLight);
        const QColor dark(0x47, 0x47, 0x47);
        QCOMPARE(PixelAt(leftToRight, 8, 8), dark);     // x + y = 16
        QCOMPARE(PixelAt(leftToRight, 7, 8), light);    // x + y = 15
        QCOMPARE(PixelAt(leftToRight, 12, 8), dark);    // x + y = 20
        QCOMPARE(PixelAt(leftToRight, 4, 4), QColor(Qt::transparent));
        // The compared area covers columns 1 to 15 and rows 0 to 15, leaving out the extra column
        // and row of the 17 by 17 canvas.
        const QRect shared(1, 0, 15, 16);
        QCOMPARE(rightToLeft.copy(shared), leftToRight.mirrored(true, false).copy(shared));
    }

    // In a 30 by 16 rect the grip must occupy only the right-hand 16 by 16 square. Columns 14 to
    // 30 of the 31 by 17 image must equal the 17 by 17 image of a square grip at the origin.
    void sizeGripSitsInTheCornerOfAnOblongGrip()
    {
        auto option = MakeOption<QStyleOption>(QRect(0, 0, 30, 16), QStyle::State_None);
        const QImage oblong = Paint(QStyle::CE_SizeGrip, option, nullptr, QSize(31, 17));
        option.rect = QRect(0, 0, 16, 16);
        const QImage square = Paint(QStyle::CE_SizeGrip, option, nullptr, QSize(17, 17));
        QCOMPARE(oblong.copy(14, 0, 17, 17), square);
    }

    // Rows cover both directions, with a square rect at the origin and wide and tall rects away
    // from it.
    void sizeGripStaysInsideItsRectangle_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const char *name = direction == Qt::LeftToRight ? "left to right" : "right to left";
            QTest::addRow("%s, square at the origin", name) << QRect(0, 0, 16, 16) << direction;
            QTest::addRow("%s, wide, away from the origin", name) << QRect(140, 100, 120, 40) << direction;
            QTest::addRow("%s, tall, away from the origin", name) << QRect(30, 20, 16, 50) << direction;
        }
    }

    // Wherever the grip sits, it shows the lines that a square grip at the
    // origin shows, in its bottom-right corner.
    void sizeGripStaysInsideItsRectangle()
    {
        QFETCH(QRect, rect);
        QFETCH(Qt::LayoutDirection, direction);
        auto option = MakeOption<QStyleOption>(rect, QStyle::State_Enabled);
        option.direction = direction;
        // The canvas extends 20 pixels past the rect's right and bottom, so any drawing that leaks
        // outside the rect would be seen.
        const QSize canvas(rect.right() + 20, rect.bottom() + 20);
        const QImage image = Paint(QStyle::CE_SizeGrip, option, nullptr, canvas);

        // The grip keeps the shorter side as a square in the bottom-right corner. For QRect(140,
        // 100, 120, 40): s = 40, and the corner is (220, 100, 40, 40).
        const int s = std::min(rect.width(), rect.height());
        const QRect corner(rect.right() + 1 - s, rect.bottom() + 1 - s, s, s);
        const QRect painted = PaintedBounds(image);
        QVERIFY(!painted.isEmpty());
        QVERIFY2(corner.contains(painted), qPrintable(QStringLiteral("painted %1,%2 to %3,%4")
                                                          .arg(painted.left())
                                                          .arg(painted.top())
                                                          .arg(painted.right())
                                                          .arg(painted.bottom())));
        option.rect = QRect(0, 0, s, s);
        const QImage atOrigin = Paint(QStyle::CE_SizeGrip, option, nullptr, QSize(s, s));
        // The corner must match, pixel for pixel, a grip of size s drawn at the origin on an s by
        // s canvas.
        QCOMPARE(image.copy(corner), atOrigin);
    }

    // Horizontal sections expect a one-pixel vertical line at the right edge, x = 69, inset three
    // pixels at top and bottom: rows 8 to 21, 14 tall. Vertical sections expect a horizontal line
    // at y = 23, inset three pixels at both ends: x 13 to 66. A vertical End section expects no
    // line at all.
    void headerSectionDrawsOnlyItsSeparator_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QStyleOptionHeader::SectionPosition>("position");
        QTest::addColumn<QRect>("line");
        // The section is 60 x 20 at (10, 5).
        QTest::newRow("horizontal, middle") << Qt::Horizontal << QStyleOptionHeader::Middle << QRect(69, 8, 1, 14);
        QTest::newRow("horizontal, end") << Qt::Horizontal << QStyleOptionHeader::End << QRect(69, 8, 1, 14);
        QTest::newRow("horizontal, only one") << Qt::Horizontal << QStyleOptionHeader::OnlyOneSection << QRect(69, 8, 1, 14);
        QTest::newRow("vertical, beginning") << Qt::Vertical << QStyleOptionHeader::Beginning << QRect(13, 23, 54, 1);
        QTest::newRow("vertical, middle") << Qt::Vertical << QStyleOptionHeader::Middle << QRect(13, 23, 54, 1);
        QTest::newRow("vertical, end") << Qt::Vertical << QStyleOptionHeader::End << QRect();
    }

    void headerSectionDrawsOnlyItsSeparator()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QStyleOptionHeader::SectionPosition, position);
        QFETCH(QRect, line);
        auto header = MakeOption<QStyleOptionHeader>(QRect(10, 5, 60, 20), QStyle::State_Enabled | QStyle::State_Raised);
        header.orientation = orientation;
        header.position = position;
        header.text = QStringLiteral("Path");
        // The second pass must give the same image, now taken from the pixmap cache, and the cache
        // must then hold an entry under the style's key.
        for (int pass = 0; pass < 2; ++pass) {  // painted, then from the cache
            const QImage image = Paint(QStyle::CE_HeaderSection, header, nullptr, QSize(80, 30));
            QCOMPARE(BoundsOfColour(image, kLineColour), line);
            QCOMPARE(PaintedBounds(image), line);
        }
        QVERIFY(QPixmapCache::find(wzHeaderSectionCacheKey(&header), nullptr));
    }

    // Going by the three-pixel insets above, a section 5 high or 5 wide leaves no length for the
    // separator, and nothing may be painted.
    void headerSectionTooSmallForItsSeparator_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("horizontal, 5 high") << Qt::Horizontal << QRect(10, 5, 60, 5);
        QTest::newRow("vertical, 5 wide") << Qt::Vertical << QRect(10, 5, 5, 20);
    }

    void headerSectionTooSmallForItsSeparator()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QRect, rect);
        auto header = MakeOption<QStyleOptionHeader>(rect, QStyle::State_Enabled);
        header.orientation = orientation;
        header.position = QStyleOptionHeader::Middle;
        QCOMPARE(PaintedBounds(Paint(QStyle::CE_HeaderSection, header, nullptr, QSize(80, 30))), QRect());
    }

    // Qt numbers Middle as 1, End as 2, Horizontal as 1 and Vertical as 2. So the key ends with
    // the size, then the position, then the orientation: "-60x20-1-1" for a horizontal Middle
    // section of 60 by 20.
    void headerSectionCacheKeys()
    {
        auto header = MakeOption<QStyleOptionHeader>(QRect(0, 0, 60, 20), QStyle::State_None);
        header.orientation = Qt::Horizontal;
        header.position = QStyleOptionHeader::Middle;
        header.text = QStringLiteral("Path");
        const QString key = wzHeaderSectionCacheKey(&header);
        QVERIFY2(key.startsWith(QStringLiteral("headersection-")), qPrintable(key));
        QVERIFY2(key.endsWith(QStringLiteral("-60x20-1-1")), qPrintable(key));

        QStyleOptionHeader otherText(header);
        otherText.text = QStringLiteral("Size");
        // The text is not part of the key, so sections of the same size and kind share one cached
        // pixmap.
        QCOMPARE(wzHeaderSectionCacheKey(&otherText), key);

        QStyleOptionHeader otherPosition(header);
        otherPosition.position = QStyleOptionHeader::End;
        QVERIFY(wzHeaderSectionCacheKey(&otherPosition) != key);
        QVERIFY(wzHeaderSectionCacheKey(&otherPosition).endsWith(QStringLiteral("-2-1")));

        QStyleOptionHeader vertical(header);
        vertical.orientation = Qt::Vertical;
        QVERIFY(wzHeaderSectionCacheKey(&vertical).endsWith(QStringLiteral("-1-2")));

        QStyleOptionHeader moved(header);
        moved.rect.moveTo(40, 0);
        QCOMPARE(wzHeaderSectionCacheKey(&moved), key);  // only the size counts
    }

    void dockWidgetTitle_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("horizontal") << false;
        QTest::newRow("vertical") << true;
    }

    // The outline must lie exactly on the given corners. The title text must lie inside it, with
    // its long side running along the bar.
    void dockWidgetTitle()
    {
        QFETCH(bool, vertical);
        auto dock = MakeOption<QStyleOptionDockWidget>(vertical ? QRect(0, 0, 24, 140) : QRect(0, 0, 140, 24), QStyle::State_Enabled);
        dock.title = QStringLiteral("Installation log");
        dock.verticalTitleBar = vertical;
        const QImage image = Paint(QStyle::CE_DockWidgetTitle, dock, nullptr, dock.rect.size());
        SaveForViewing(image, vertical ? QStringLiteral("dock-vertical") : QStringLiteral("dock-horizontal"));

        // The outline is drawn before the turn, inside the title bar.
        // A stroked rectangle covers one more column and row than its corners name.
        const QRect outline = vertical ? QRect(QPoint(3, 1), QPoint(20, 139)) : QRect(QPoint(1, 3), QPoint(139, 20));
        QCOMPARE(BoundsOfColour(image, kLineColour), outline);

        const QRect text = PaintedBounds(image, outline.adjusted(1, 1, -1, -1));
        QVERIFY(!text.isEmpty());
        if (vertical)
            QVERIFY2(text.height() > 3 * text.width(), "the title reads upward");
        else
            QVERIFY(text.width() > 3 * text.height());
    }

    // Painting one "L" and comparing the two halves of its bounds tells which way the turned text
    // reads. The lower half must hold more than twice the painted pixels of the upper half.
    void verticalDockWidgetTitleReadsUpward()
    {
        // Turned to read upward, the stem of an "L" lies along the bottom of the glyph and its foot
        // rises on the right; read downward, the stem would be on top.
        QStyleOptionDockWidget dock;
        dock.palette = QApplication::palette();
        dock.state = QStyle::State_Enabled;
        dock.title = QStringLiteral("L");
        dock.rect = QRect(0, 0, 24, 140);
        dock.verticalTitleBar = true;
        const QImage image = Paint(QStyle::CE_DockWidgetTitle, dock, nullptr, dock.rect.size());
        SaveForViewing(image, QStringLiteral("dock-upward"));
        const QRect text = PaintedBounds(image, QRect(QPoint(4, 2), QPoint(19, 138)));
        QVERIFY(!text.isEmpty());
        // Counts the pixels with non-zero alpha inside an area, including its right and bottom
        // edges.
        const auto paintedPixels = [&image](const QRect &area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += qAlpha(image.pixel(x, y)) != 0;
            return count;
        };
        const int half = text.height() / 2;
        const QRect upper(text.left(), text.top(), text.width(), half);
        const QRect lower(text.left(), text.top() + half, text.width(), text.height() - half);
        QVERIFY2(paintedPixels(lower) > 2 * paintedPixels(upper),
                 qPrintable(QStringLiteral("%1 %2").arg(paintedPixels(lower)).arg(paintedPixels(upper))));
    }

    // Without an icon the label must equal the base style's label drawn with a pen taken from the
    // palette's Text brush, whether or not the combo is editable.
    void comboBoxLabelWithoutIconIsTheBaseStyles()
    {
        auto combo = MakeOption<QStyleOptionComboBox>(QRect(0, 0, 120, 24), QStyle::State_Enabled);
        combo.currentText = QStringLiteral("Update");
        const auto baseLabelInTextColour = [&](QPainter *painter) {
            painter->setPen(QPen(combo.palette.brush(QPalette::Text), 0));
            style->baseStyle()->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, nullptr);
        };
        QCOMPARE(Paint(QStyle::CE_ComboBoxLabel, combo, nullptr, QSize(120, 24)),
                 PaintedImage(QSize(120, 24), baseLabelInTextColour));

        combo.editable = true;
        QCOMPARE(Paint(QStyle::CE_ComboBoxLabel, combo, nullptr, QSize(120, 24)),
                 PaintedImage(QSize(120, 24), baseLabelInTextColour));
    }

    void editableComboBoxLabelShowsOnlyItsIcon()
    {
        auto combo = MakeOption<QStyleOptionComboBox>(QRect(0, 0, 120, 24), QStyle::State_Enabled);
        combo.currentText = QStringLiteral("Update");
        combo.currentIcon = ModeIcon();
        combo.iconSize = QSize(16, 16);
        combo.editable = true;
        const QImage image = Paint(QStyle::CE_ComboBoxLabel, combo, nullptr, QSize(120, 24));
        SaveForViewing(image, QStringLiteral("combo-editable-icon"));

        // The edit field rect, less two pixels at the left, top and bottom, is where the icon
        // goes.
        const QRect editRect = style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, nullptr)
                                   .adjusted(2, 2, 0, -2);
        // A slot 21 wide and as high as the edit area, at its left and vertically centred. The
        // painted bounds must be exactly this slot.
        const QRect iconRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter,
                                                   QSize(21, editRect.height()), editRect);
        QCOMPARE(PaintedBounds(image), iconRect);
        // The slot's top-left pixel is expected in the palette's base colour, so the slot is
        // filled before the icon is drawn.
        QCOMPARE(PixelAt(image, iconRect.left(), iconRect.top()), QColor(ProgramPalette::kBase));
        // The green (Normal mode) 16 by 16 icon must sit centred in the slot.
        QCOMPARE(BoundsOfColour(image, Qt::green),
                 QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(16, 16), iconRect));

        // With State_None the icon is drawn in its disabled mode, which is red in ModeIcon.
        combo.state = QStyle::State_None;
        QCOMPARE(BoundsOfColour(Paint(QStyle::CE_ComboBoxLabel, combo, nullptr, QSize(120, 24)), Qt::red).size(),
                 QSize(16, 16));
    }

    // Only a bar placed with setCellWidget counts as a table cell widget. A null widget, a
    // parentless bar, a bar in a plain widget, a grandchild and a direct child of a table all do
    // not.
    void tableCellTest()
    {
        QVERIFY(!wzIsTableCellWidget(nullptr));
        QProgressBar alone;
        QVERIFY(!wzIsTableCellWidget(&alone));
        const BarPlacement dialog = BarPlacement::InDialog();
        QVERIFY(!wzIsTableCellWidget(dialog.bar));
        QWidget outer;
        QWidget inner(&outer);
        QProgressBar nested(&inner);
        QVERIFY(!wzIsTableCellWidget(&nested));
        const BarPlacement cell = BarPlacement::InTable();
        QVERIFY(wzIsTableCellWidget(cell.bar));
        QTableWidget table;
        QWidget onTable(&table);  // a direct child of the table, not a cell widget
        QVERIFY(!wzIsTableCellWidget(&onTable));
    }

    // Rows give the expected painted bounds of the contents. At 0 % and below the minimum nothing
    // is painted, and an indeterminate range (0 to 0) fills the whole cell. A vertical orientation
    // and an inverted appearance both expect the right-hand half, while inverting a right-to-left
    // bar gives back the left-hand half.
    void progressBarInATableCell_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("progress");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QRect>("bar");
        // The cell is 100 x 20 at (4, 0): x1 = 4, x2 = 103.
        const auto ltr = Qt::LeftToRight;
        const auto rtl = Qt::RightToLeft;
        const auto horizontal = Qt::Horizontal;
        QTest::newRow("0 %") << 0 << 100 << 0 << ltr << horizontal << false << QRect();
        QTest::newRow("below the minimum") << 10 << 20 << 5 << ltr << horizontal << false << QRect();
        QTest::newRow("50 %") << 0 << 100 << 50 << ltr << horizontal << false << QRect(QPoint(4, 0), QPoint(52, 19));
        QTest::newRow("50 % of 10 to 20") << 10 << 20 << 15 << ltr << horizontal << false << QRect(QPoint(4, 0), QPoint(52, 19));
        QTest::newRow("100 %") << 0 << 100 << 100 << ltr << horizontal << false << QRect(QPoint(4, 0), QPoint(103, 19));
        QTest::newRow("indeterminate") << 0 << 0 << 0 << ltr << horizontal << false << QRect(QPoint(4, 0), QPoint(103, 19));
        QTest::newRow("50 %, right to left") << 0 << 100 << 50 << rtl << horizontal << false << QRect(QPoint(51, 0), QPoint(103, 19));
        QTest::newRow("100 %, right to left") << 0 << 100 << 100 << rtl << horizontal << false << QRect(QPoint(2, 0), QPoint(104, 19));
        QTest::newRow("50 %, inverted") << 0 << 100 << 50 << ltr << horizontal << true << QRect(QPoint(51, 0), QPoint(103, 19));
        QTest::newRow("50 %, right to left, inverted") << 0 << 100 << 50 << rtl << horizontal << true << QRect(QPoint(4, 0), QPoint(52, 19));
        QTest::newRow("50 %, vertical") << 0 << 100 << 50 << ltr << Qt::Vertical << false << QRect(QPoint(51, 0), QPoint(103, 19));
        // INT_MAX / 2 is just below half of INT_MAX, and the expected bar ends at 51, one pixel
        // short of the 50 % row. The row checks that a range near int's limit still gives a
        // half-width bar.
        QTest::newRow("huge range") << 0 << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() / 2
                                    << ltr << horizontal << false << QRect(QPoint(4, 0), QPoint(51, 19));
    }

    void progressBarInATableCell()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, progress);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(bool, inverted);
        QFETCH(QRect, bar);
        const BarPlacement cell = BarPlacement::InTable();
        QStyleOptionProgressBar option = BarOption(minimum, maximum, progress);
        option.direction = direction;
        option.orientation = orientation;
        option.invertedAppearance = inverted;

        // In a table cell the groove must paint nothing, so the cell's background shows where the
        // bar is empty.
        QVERIFY(PaintedBounds(Paint(QStyle::CE_ProgressBarGroove, option, cell.bar, QSize(110, 20))).isEmpty());
        const QImage image = Paint(QStyle::CE_ProgressBarContents, option, cell.bar, QSize(110, 20));
        QCOMPARE(PaintedBounds(image), bar);
        if (!bar.isEmpty()) {
            // The centre pixel must have alpha 75 and, once made opaque, be within 3 of the
            // palette's highlight colour in each channel.
            QColor pixel = PixelAt(image, bar.center().x(), bar.center().y());
            QCOMPARE(pixel.alpha(), 75);
            pixel.setAlpha(255);
            QVERIFY2(NearColour(pixel.rgba(), ProgramPalette::kHighlight, 3), qPrintable(pixel.name()));
        }
    }

    void progressBarLabelInATableCell()
    {
        const BarPlacement cell = BarPlacement::InTable();
        // A range of 0 to 0 is indeterminate, and the label must still be drawn, centred within
        // two pixels in the cell and in the window-text colour.
        QStyleOptionProgressBar option = BarOption(0, 0, 0);  // indeterminate bars keep their label
        const QImage image = Paint(QStyle::CE_ProgressBarLabel, option, cell.bar, QSize(110, 20));
        const QRect text = PaintedBounds(image);
        QVERIFY(!text.isEmpty());
        QVERIFY2(qAbs(text.center().x() - option.rect.center().x()) <= 2, "centred");
        QVERIFY2(qAbs(text.center().y() - option.rect.center().y()) <= 2, "centred");
        QVERIFY(!BoundsOfColour(image, QColor(ProgramPalette::kWindowText)).isEmpty());
    }

    // Every progress element at 0, 50 and 100 %, with a bar in a plain widget or with no widget.
    // Outside a table each must match the base style exactly.
    void progressBarOutsideATableIsTheBaseStyles_data()
    {
        QTest::addColumn<QStyle::ControlElement>("element");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("inDialog");
        const QList<QStyle::ControlElement> elements = {QStyle::CE_ProgressBarGroove, QStyle::CE_ProgressBarContents,
                                                        QStyle::CE_ProgressBarLabel, QStyle::CE_ProgressBar};
        for (QStyle::ControlElement element : elements) {
            for (int progress : {0, 50, 100}) {
                QTest::addRow("element %d, %d %%, in a dialog", int(element), progress) << element << progress << true;
                QTest::addRow("element %d, %d %%, no widget", int(element), progress) << element << progress << false;
            }
        }
    }

    void progressBarOutsideATableIsTheBaseStyles()
    {
        QFETCH(QStyle::ControlElement, element);
        QFETCH(int, progress);
        QFETCH(bool, inDialog);
        const BarPlacement dialog = BarPlacement::InDialog();
        const QWidget *widget = inDialog ? dialog.bar : nullptr;
        const QStyleOptionProgressBar option = BarOption(0, 100, progress);
        const QImage ours = Paint(element, option, widget, QSize(110, 20));
        QCOMPARE(ours, PaintByBase(element, option, widget, QSize(110, 20)));
        // Only the contents at 0 % may legitimately paint nothing.
        if (element != QStyle::CE_ProgressBarContents || progress > 0)
            QVERIFY(!PaintedBounds(ours).isEmpty());
    }

    // Builds a real window with three bars in table cells and three outside, at 0, 50 and 100, and
    // saves a screenshot for viewing.
    void progressBarsInAWindow()
    {
        // The same bars in a table cell and in the window itself, for a look.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *table = new QTableWidget(3, 1);
        layout->addWidget(table);
        QList<QProgressBar *> bars;
        for (int row = 0; row < 3; ++row) {
            auto *inCell = new QProgressBar;
            inCell->setValue(row * 50);
            table->setCellWidget(row, 0, inCell);
            auto *outside = new QProgressBar;
            outside->setValue(row * 50);
            layout->addWidget(outside);
            // Bars are appended in pairs, cell bar first, so index 2 is row 1's cell bar and index
            // 3 is row 1's outside bar, both at 50 on QProgressBar's default 0 to 100 range.
            bars << inCell << outside;
        }
        window.resize(260, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SaveForViewing(window.grab().toImage(), QStringLiteral("progress-bars"));

        // The half-full bar in the cell has no groove: its right half shows the cell.
        QProgressBar *halfInCell = bars[2];
        const QImage cell = halfInCell->grab().toImage();
        const QImage outside = bars[3]->grab().toImage();
        QVERIFY(cell != outside);
        const int y = cell.height() / 2;
        // The pixel 2 from the left lies in the filled half and the pixel 3 from the right in the
        // unfilled half, so they must differ.
        QVERIFY(PixelAt(cell, 2, y) != PixelAt(cell, cell.width() - 3, y));
    }
};

// QTEST_MAIN creates the QApplication that initTestCase needs, then runs the private slots in
// order. The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestControlDrawing)
#include "tst_controldrawing.moc"
