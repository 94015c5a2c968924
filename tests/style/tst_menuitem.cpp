/*
 * Renders single menu items with the program's style into images and checks chosen pixels, colours
 * and bounds against what the style is expected to draw. The tests cover separators, backgrounds,
 * check indicators, icons, combo-box list entries, shortcut text, disabled etching, default items
 * and submenu arrows. One EtchingStyle is created in initTestCase, installed as the application
 * style and shared by every test through the style pointer. Paint and DrawPrimitive both draw
 * through that pointer, so initTestCase must run before any test. Many tests build their expected
 * image from the plain item plus one primitive drawn at a computed rectangle, then compare whole
 * images.
 */
#include "style/wzstyle.h"
#include "support/paintedimage.h"
#include "support/programpalette.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTest>

// These enum types are used as QTest data columns, and QFETCH needs them registered as metatypes.
Q_DECLARE_METATYPE(Qt::LayoutDirection)
Q_DECLARE_METATYPE(QStyleOptionMenuItem::CheckType)

namespace {

const QColor kItemBackground(0x46, 0x46, 0x46);  // Window made lighter by 103
// Entries drawn for a combo box are expected on the palette's Base colour instead of the menu-item
// background.
const QColor kComboBackground(ProgramPalette::kBase);
// Colour of the horizontal rule that a separator draws across its middle row.
const QColor kSeparatorLine(0x35, 0x35, 0x35);

// Our style with a switch for the one hint that changes how disabled text looks.
class EtchingStyle : public wzStyle
{
public:
    // Read on each styleHint call, so a test that sets it must set it back before the next test
    // paints with the shared style.
    bool etch = false;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only this hint is overridden: it reports 1 or 0 from etch, and every other hint comes
        // from wzStyle unchanged.
        if (hint == SH_EtchDisabledText)
            return etch ? 1 : 0;
        return wzStyle::styleHint(hint, option, widget, returnData);
    }
};

// A solid 16 x 16 green pixmap lets the tests find where the style drew the icon by searching for
// pure green.
QIcon GreenIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    return QIcon(pixmap);
}

// Builds the baseline item that each test starts from: enabled, not checkable, with no tab column
// and with the application palette and font. Tests then change only the fields they exercise.
QStyleOptionMenuItem MenuItem(const QString &text, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QStyleOptionMenuItem item;
    // A 160 x 24 item, so the vertical centre row is 11 and the right edge is x = 159; the worked
    // numbers in the tests rely on these sizes.
    item.rect = QRect(0, 0, 160, 24);
    item.palette = QApplication::palette();
    item.state = QStyle::State_Enabled;
    item.direction = direction;
    item.text = text;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NotCheckable;
    // Room for 16-pixel icons, which matches the size of GreenIcon.
    item.maxIconWidth = 16;
    item.tabWidth = 0;
    item.font = QApplication::font();
    // Metrics from the same font the style draws with, so the tests' horizontalAdvance values
    // match the drawn text.
    item.fontMetrics = QFontMetrics(item.font);
    return item;
}

} // namespace

class TestMenuItem : public QObject
{
    Q_OBJECT

private:
    // Set in initTestCase; after setStyle the application owns the object, so the test never
    // deletes it.
    EtchingStyle *style = nullptr;

    // Draws CE_MenuItem into a new image the size of the item's rect. The widget argument lets
    // tests pass a combo box or menu that the style may inspect.
    QImage Paint(const QStyleOptionMenuItem &item, const QWidget *widget = nullptr) const
    {
        return PaintedImage(item.rect.size(),
                            [&](QPainter *painter) { style->drawControl(QStyle::CE_MenuItem, &item, painter, widget); });
    }

    // Paints one primitive on top of an existing image with no widget; the local painter ends when
    // it goes out of scope, so the image is complete on return.
    void DrawPrimitive(QImage *image, QStyle::PrimitiveElement element, const QStyleOption &option) const
    {
        QPainter painter(image);
        style->drawPrimitive(element, &option, &painter, nullptr);
    }

private slots:
    void initTestCase()
    {
        // Installing the style as the application style also makes QApplication::palette and font,
        // which MenuItem copies, come from this style.
        style = new EtchingStyle;
        QApplication::setStyle(style);
    }

    void separator_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("plain") << QString() << Qt::LeftToRight;
        QTest::newRow("plain, right to left") << QString() << Qt::RightToLeft;
        QTest::newRow("titled") << QStringLiteral("Tasks") << Qt::LeftToRight;
        QTest::newRow("titled, right to left") << QStringLiteral("Tasks") << Qt::RightToLeft;
    }

    // Checks where the separator line lies with and without a title, in both directions, and that
    // the title stays in the top half.
    void separator()
    {
        QFETCH(QString, title);
        QFETCH(Qt::LayoutDirection, direction);
        QStyleOptionMenuItem item = MenuItem(title, direction);
        item.menuItemType = QStyleOptionMenuItem::Separator;
        // A height of 21 puts the middle row at y = 10, which is where the line is searched for.
        item.rect = QRect(0, 0, 160, 21);
        const QImage image = Paint(item);
        SaveForViewing(image, QStringLiteral("separator-%1-%2").arg(title).arg(int(direction)));

        // The title takes its advance plus a 5-pixel gap. For example, an advance of 30 gives 35,
        // so the line runs from x = 40 to 154 left to right, or from 5 to 119 right to left.
        const int titleWidth = title.isEmpty() ? 0 : item.fontMetrics.horizontalAdvance(title) + 5;
        const QRect line = direction == Qt::LeftToRight ? QRect(QPoint(5 + titleWidth, 10), QPoint(154, 10))
                                                        : QRect(QPoint(5, 10), QPoint(154 - titleWidth, 10));
        QCOMPARE(BoundsOfColour(image, kSeparatorLine, QRect(0, 10, 160, 1)), line);
        // The top-right and bottom-left corners show that the item background is filled around the
        // line.
        QCOMPARE(PixelAt(image, 159, 0), kItemBackground);
        QCOMPARE(PixelAt(image, 0, 20), kItemBackground);
        // Only the rows above the line are searched, so the line's own pixels do not count as
        // title.
        const QRect titleArea = BoundsOtherThan(image, kItemBackground, QRect(0, 0, 160, 10));
        if (title.isEmpty())
            QVERIFY(titleArea.isEmpty());
        else
            QVERIFY2(titleArea.left() >= 4 && titleArea.right() < 5 + titleWidth,  // 4: the glyph's smoothed edge
                     qPrintable(QStringLiteral("%1 %2 %3").arg(titleArea.left()).arg(titleArea.right()).arg(titleWidth)));  // drawn from the left in both directions
    }

    void separatorTitleWiderThanTheItemDrawsNoLine_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // A title that cannot fit between the two 5-pixel margins is expected to suppress the line
    // while the title is still drawn.
    void separatorTitleWiderThanTheItemDrawsNoLine()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Installation tasks"), direction);
        item.menuItemType = QStyleOptionMenuItem::Separator;
        item.rect = QRect(0, 0, 60, 21);
        // Precondition: with a 60-pixel item the title plus its gap must exceed the 50 pixels
        // between the margins, or this row would not test the case.
        QVERIFY(item.fontMetrics.horizontalAdvance(item.text) + 5 > 60 - 10);
        const QImage image = Paint(item);
        QVERIFY(BoundsOfColour(image, kSeparatorLine).isEmpty());
        QVERIFY(!BoundsOtherThan(image, kItemBackground).isEmpty());  // the title
    }

    void background_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("comboItem");
        QTest::newRow("menu item") << false << false;
        QTest::newRow("menu item, selected") << true << false;
        QTest::newRow("combo-box item") << false << true;
        QTest::newRow("combo-box item, selected") << true << true;
    }

    // Compares the selected gradient and the unselected flat fill, both for a plain menu item and
    // for an entry painted for a combo box.
    void background()
    {
        QFETCH(bool, selected);
        QFETCH(bool, comboItem);
        // Never shown; it only serves as the widget argument so the style can tell that the item
        // belongs to a combo box.
        QComboBox combo;
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Update"));
        if (selected)
            item.state |= QStyle::State_Selected;
        const QImage image = Paint(item, comboItem ? &combo : nullptr);
        SaveForViewing(image, QStringLiteral("background-%1-%2").arg(selected).arg(comboItem));

        // A selected item is expected to shade this colour from lighter at the top row, through
        // lighter(103) in the middle, to darker at the bottom row.
        const QColor highlight(0x99, 0xae, 0xcc);
        if (selected) {
            // Compared by name so only the RGB values count and alpha is ignored.
            QCOMPARE(PixelAt(image, 150, 12).name(), highlight.lighter(103).name());
            QCOMPARE(PixelAt(image, 150, 0).name(), highlight.lighter(110).name());
            QCOMPARE(PixelAt(image, 150, 23).name(), highlight.darker(115).name());
        } else {
            const QColor fill = comboItem ? kComboBackground : kItemBackground;
            QCOMPARE(PixelAt(image, 150, 0), fill);
            QCOMPARE(PixelAt(image, 150, 12), fill);
            QCOMPARE(PixelAt(image, 150, 23), fill);
        }
    }

    void checkIndicators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStyleOptionMenuItem::CheckType>("checkType");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("indicator");  // a primitive element, or -1 for none
        const auto exclusive = QStyleOptionMenuItem::Exclusive;
        const auto nonExclusive = QStyleOptionMenuItem::NonExclusive;
        const auto ltr = Qt::LeftToRight;
        const int radio = QStyle::PE_IndicatorRadioButton;
        const int checkBox = QStyle::PE_IndicatorCheckBox;
        const QString text = QStringLiteral("Verbose");
        QTest::newRow("exclusive, checked") << text << exclusive << true << ltr << radio;
        QTest::newRow("exclusive, unchecked") << text << exclusive << false << ltr << radio;
        QTest::newRow("non-exclusive, checked") << text << nonExclusive << true << ltr << checkBox;
        QTest::newRow("non-exclusive, unchecked") << text << nonExclusive << false << ltr << checkBox;
        QTest::newRow("exclusive, checked, right to left") << text << exclusive << true << Qt::RightToLeft << radio;
        // A text that starts with four underscores is expected to get no indicator, while three
        // underscores still get the check box.
        QTest::newRow("four underscores") << QStringLiteral("____Verbose") << nonExclusive << true << ltr << -1;
        QTest::newRow("three underscores") << QStringLiteral("___Verbose") << nonExclusive << true << ltr << checkBox;
    }

    // Builds the expected image from the same item made not checkable, plus the radio or check-box
    // primitive drawn at the indicator square, and then requires the two images to be identical.
    void checkIndicators()
    {
        QFETCH(QString, text);
        QFETCH(QStyleOptionMenuItem::CheckType, checkType);
        QFETCH(bool, checked);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, indicator);
        QStyleOptionMenuItem item = MenuItem(text, direction);
        item.checkType = checkType;
        item.checked = checked;
        const QImage image = Paint(item);
        SaveForViewing(image, QStringLiteral("indicator-%1").arg(QString::fromLatin1(QTest::currentDataTag())));

        // The same item without a check type, plus the indicator in its 13 x 13 square.
        QStyleOptionMenuItem plain(item);
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        QImage expected = Paint(plain);
        if (indicator >= 0) {
            QStyleOptionButton button;
            // Mirrored for right to left: the square moves from x = 7 to 160 - 7 - 13 = 140 with
            // the same y.
            button.rect = QStyle::visualRect(direction, item.rect, QRect(7, 5, 13, 13));  // centre.y 11 - 6
            // The primitive shows a checked look only with State_On, so the item's checked flag is
            // carried over as that state bit.
            button.state = checked ? item.state | QStyle::State_On : item.state;
            button.palette = item.palette;
            DrawPrimitive(&expected, QStyle::PrimitiveElement(indicator), button);
            // Makes sure the primitive actually drew something, so that a missing indicator cannot
            // pass by comparing two equal plain images.
            QVERIFY(expected != Paint(plain));
        }
        QCOMPARE(image, expected);
    }

    // An item with an icon shows its checked state as a sunken frame with the icon shifted, not as
    // an indicator.
    void checkedItemWithIconIsSunken()
    {
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Browse"));
        item.icon = GreenIcon();
        item.checkType = QStyleOptionMenuItem::NonExclusive;
        const QImage unchecked = Paint(item);
        item.checked = true;
        const QImage checked = Paint(item);
        SaveForViewing(unchecked.scaled(640, 96), QStringLiteral("icon-unchecked"));
        SaveForViewing(checked.scaled(640, 96), QStringLiteral("icon-checked"));

        // The icon is centred in the 20 pixels of the check column, one pixel lower
        // and further right when checked.
        const QRect icon = BoundsOfColour(unchecked, Qt::green);
        // (20 - 16) / 2 = 2 across the check column and (24 - 16) / 2 = 4 down the item give the
        // icon's top-left corner.
        QCOMPARE(icon, QRect(2, 4, 16, 16));
        QCOMPARE(BoundsOfColour(checked, Qt::green), icon.translated(1, 1));

        // A sunken frame of 20 x 20 at (1, 3) behind it: dark top edge, light bottom edge.
        const QColor dark(0x2a, 0x2a, 0x2a);
        const QColor light(0x7f, 0x7f, 0x7f);
        // The frame's top row is at y = 3, and its bottom row is at 3 + 20 - 1 = 22, which is
        // where the light edge is read.
        QCOMPARE(BoundsOfColour(checked, dark, QRect(0, 0, 24, 24)).top(), 3);
        QCOMPARE(PixelAt(checked, 10, 3), dark);
        QCOMPARE(PixelAt(checked, 10, 22), light);
        // Without checking, there is no dark frame colour anywhere in the check column.
        QVERIFY(BoundsOfColour(unchecked, dark, QRect(0, 0, 24, 24)).isEmpty());
        QCOMPARE(PixelAt(unchecked, 10, 3), kItemBackground);

        // Only the icon, no indicator, for an exclusive item with an icon.
        item.checkType = QStyleOptionMenuItem::Exclusive;
        item.checked = false;
        // An unchecked exclusive item with an icon must paint exactly like the unchecked
        // non-exclusive one.
        QCOMPARE(Paint(item), unchecked);
    }

    void comboBoxListEntries_data()
    {
        QTest::addColumn<int>("kind");  // 0: combo-box widget, 1: style object property, 2: plain menu
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<int>("textLeft");
        QTest::newRow("combo box, no icon") << 0 << false << 5;
        QTest::newRow("combo box, icon") << 0 << true << 21;
        QTest::newRow("property, no icon") << 1 << false << 5;
        QTest::newRow("property, icon") << 1 << true << 21;
        QTest::newRow("menu, no icon") << 2 << false << 25;
        QTest::newRow("menu, icon") << 2 << true << 25;
    }

    // Checks that an item is treated as a combo-box entry either when its widget is a QComboBox or
    // when its style object carries the popup-item property. Such entries get the Base background,
    // text that begins 5 pixels after the icon column, and no check indicator even when checked.
    void comboBoxListEntries()
    {
        QFETCH(int, kind);
        QFETCH(bool, withIcon);
        QFETCH(int, textLeft);
        QComboBox combo;
        QObject popupItem;
        // Dynamic property on a bare QObject; for kind 1 this object is the only sign of a combo
        // entry, because the widget passed is the menu.
        popupItem.setProperty("_q_isComboBoxPopupItem", true);
        QMenu menu;
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Hello"));
        item.checkType = QStyleOptionMenuItem::NonExclusive;
        item.checked = true;
        if (withIcon)
            item.icon = GreenIcon();
        if (kind == 1)
            item.styleObject = &popupItem;
        const QWidget *widget = kind == 0 ? static_cast<QWidget *>(&combo) : &menu;
        const QImage image = Paint(item, widget);
        SaveForViewing(image, QStringLiteral("list-entry-%1-%2").arg(kind).arg(withIcon));

        const bool comboItem = kind != 2;
        const QColor background = comboItem ? kComboBackground : kItemBackground;
        QCOMPARE(PixelAt(image, 150, 12), background);
        const QRect icon = BoundsOfColour(image, Qt::green);
        // The text begins 5 pixels after the icon column, give or take the glyph's side bearing.
        if (comboItem) {
            // The search starts after the icon when there is one, so the green pixels do not count
            // as text.
            const QRect painted = BoundsOtherThan(image, background, QRect(withIcon ? icon.right() + 1 : 0, 0, 160, 24));
            // Allows up to 2 pixels for the first glyph's side bearing.
            QVERIFY2(painted.left() >= textLeft && painted.left() <= textLeft + 2, qPrintable(QString::number(painted.left())));
            // With no icon, the first 5 columns must stay background even though the item is
            // checked and checkable.
            QVERIFY2(withIcon || BoundsOtherThan(image, background, QRect(0, 0, 5, 24)).isEmpty(), "no indicator");
        } else {
            // A plain menu item that is checked shows something in its check column.
            QVERIFY(!BoundsOtherThan(image, background, QRect(0, 0, 22, 24)).isEmpty());  // indicator or frame
        }
        if (withIcon)
            QCOMPARE(icon.size(), QSize(16, 16));
    }

    void shortcutText_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // The part after the tab is drawn in a 40-pixel column on the far side, mirrored for right to
    // left, and the text keeps to its own side.
    void shortcutText()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Open\tCtrl+O"), direction);
        item.tabWidth = 40;
        const QImage image = Paint(item);
        SaveForViewing(image, QStringLiteral("shortcut-%1").arg(int(direction)));
        // The text rectangle ends at 159 - 40 - 14 = 105, where the shortcut rectangle begins.
        const QRect textSide = QStyle::visualRect(direction, item.rect, QRect(QPoint(25, 0), QPoint(104, 23)));
        // Mirrored for right to left: the text side becomes x 55 to 134 and the shortcut side
        // becomes 0 to 53.
        const QRect shortcutSide = QStyle::visualRect(direction, item.rect, QRect(QPoint(106, 0), QPoint(159, 23)));
        const QRect text = BoundsOtherThan(image, kItemBackground, textSide);
        const QRect shortcut = BoundsOtherThan(image, kItemBackground, shortcutSide);
        QVERIFY(!text.isEmpty());
        QVERIFY(!shortcut.isEmpty());
        // Pixels on the text side no wider than "Open" show that the shortcut was split off at the
        // tab and not drawn after the text.
        QVERIFY(text.width() < item.fontMetrics.horizontalAdvance(QStringLiteral("Open")) + 3);

        QStyleOptionMenuItem textOnly(item);
        textOnly.text = QStringLiteral("Open");
        // The same text without a tab leaves the shortcut side empty, so the pixels found there
        // come from the part after the tab.
        QVERIFY(BoundsOtherThan(Paint(textOnly), kItemBackground, shortcutSide).isEmpty());
    }

    void disabledTextIsEtchedWhenTheStyleSaysSo_data()
    {
        QTest::addColumn<bool>("etch");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("etched");
        QTest::newRow("etching") << true << false << true;
        QTest::newRow("not etching") << false << false << false;
        QTest::newRow("etching, selected") << true << true << false;
    }

    // Disabled text gets the palette's Light colour under both the text and the shortcut only when
    // the style hint asks for etching and the item is not selected.
    void disabledTextIsEtchedWhenTheStyleSaysSo()
    {
        QFETCH(bool, etch);
        QFETCH(bool, selected);
        QFETCH(bool, etched);
        style->etch = etch;
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Re-install\tCtrl+R"));
        item.tabWidth = 40;
        // The state leaves out State_Enabled, so the item is drawn as disabled.
        item.state = selected ? QStyle::State_Selected : QStyle::State_None;
        item.palette.setCurrentColorGroup(QPalette::Disabled);
        const QImage image = Paint(item);
        // Reset before the comparisons: a failing QCOMPARE returns at once, and the shared style
        // must not keep etching for later tests.
        style->etch = false;
        SaveForViewing(image.scaled(480, 72), QStringLiteral("etched-%1-%2").arg(etch).arg(selected));

        const QColor light(0x66, 0x66, 0x66);  // Light of the disabled group
        // The text side ends at 105 because of the 40-pixel tab column, so the two regions test
        // the text and the shortcut separately.
        QCOMPARE(!BoundsOfColour(image, light, QRect(0, 0, 105, 24)).isEmpty(), etched);
        QCOMPARE(!BoundsOfColour(image, light, QRect(105, 0, 55, 24)).isEmpty(), etched);
    }

    // A default item is expected to start at the same x and to be wider, because its text is drawn
    // in bold.
    void defaultItemIsBold()
    {
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Install now"));
        const QRect normal = BoundsOtherThan(Paint(item), kItemBackground);
        item.menuItemType = QStyleOptionMenuItem::DefaultItem;
        const QRect bold = BoundsOtherThan(Paint(item), kItemBackground);
        QCOMPARE(bold.left(), normal.left());
        QVERIFY(bold.width() > normal.width());
    }

    void subMenuArrow_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("selected");
        QTest::newRow("left to right") << Qt::LeftToRight << false;
        QTest::newRow("left to right, selected") << Qt::LeftToRight << true;
        QTest::newRow("right to left") << Qt::RightToLeft << false;
    }

    // Expected image: the same item as a normal entry, plus the arrow primitive drawn at its
    // computed square in the text colour chosen by selection.
    void subMenuArrow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, selected);
        QStyleOptionMenuItem item = MenuItem(QStringLiteral("Recent"), direction);
        if (selected)
            item.state |= QStyle::State_Selected;
        item.menuItemType = QStyleOptionMenuItem::SubMenu;
        const QImage image = Paint(item);
        SaveForViewing(image.scaled(480, 72), QStringLiteral("submenu-%1-%2").arg(int(direction)).arg(selected));

        QStyleOptionMenuItem normal(item);
        normal.menuItemType = QStyleOptionMenuItem::Normal;
        QImage expected = Paint(normal);
        // dim = (24 - 4) / 2 = 10, at (159 - 7 - 10, 12 - 5).
        QStyleOptionMenuItem arrow(item);
        // Right to left, the 10 x 10 square moves to x = 160 - 142 - 10 = 8.
        arrow.rect = QStyle::visualRect(direction, item.rect, QRect(142, 7, 10, 10));
        arrow.state = QStyle::State_Enabled;
        // The arrow primitive colours itself from ButtonText, so that role is set to
        // HighlightedText for a selected item.
        arrow.palette.setColor(QPalette::ButtonText, item.palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        DrawPrimitive(&expected, direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight,
                      arrow);
        QCOMPARE(image, expected);
        // Makes sure an arrow was really drawn, so the equality above cannot pass on two plain
        // items.
        QVERIFY(image != Paint(normal));
    }

    void menuInAWindow()
    {
        // A real menu, for a look at all of it together.
        QMenu menu;
        menu.addSection(QStringLiteral("Tasks"));
        QAction *restart = menu.addAction(QStringLiteral("Restart wzClients"));
        restart->setCheckable(true);
        restart->setChecked(true);
        menu.addAction(GreenIcon(), QStringLiteral("Browse..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
        auto *group = new QActionGroup(&menu);
        for (const QString &text : {QStringLiteral("Install"), QStringLiteral("Update")}) {
            QAction *action = menu.addAction(text);
            action->setCheckable(true);
            group->addAction(action);
        }
        group->actions().first()->setChecked(true);
        menu.addSeparator();
        menu.addMenu(QStringLiteral("Recent roots"))->addAction(QStringLiteral("/srv/farm"));
        menu.addAction(QStringLiteral("Disabled"))->setEnabled(false);
        // Makes the checked item the active one, so the grabbed picture also shows a selected and
        // checked entry.
        menu.setActiveAction(restart);
        menu.show();
        // Waits until the window is exposed, because grab would otherwise capture a menu that has
        // not been painted yet.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        SaveForViewing(image, QStringLiteral("menu"));
        // Only checks that a picture was captured; the saved image is meant for looking at.
        QVERIFY(!image.isNull());
    }
};

// Creates the QApplication that the tests need for setStyle, the palette, fonts and the menu
// window.
QTEST_MAIN(TestMenuItem)
#include "tst_menuitem.moc"
