/*
 * Qt Test checks of wzStyle::subControlRect. For spin boxes, combo boxes, scroll bars and group
 * box titles, the data functions list option settings with hand-computed expected rectangles. The
 * matching test functions fetch those rows, fill the control's own style option and compare each
 * sub-control's rectangle. Other group box parts and slider parts are compared with a fusion style
 * built once for the fixture, and several rows pass a bare or null option to check the fallback
 * results. One spin-box test instead lays out a real QSpinBox with the style and checks where its
 * line edit lands; the wzStyle and fusion members are shared by every slot.
 */
#include "style/wzstyle.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include <memory>

// Registers QStyle::SubControl with the meta-type system so it can be a QTest::addColumn type and
// be read back with QFETCH.
Q_DECLARE_METATYPE(QStyle::SubControl)

namespace {

// Builds a QRect from inclusive corner points, so the width is right - left + 1: Corners(83, 0,
// 99, 10) is 17 wide and 11 high.
QRect Corners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Each private slot is a test case; a slot named X_data supplies the rows that X runs once for,
// and every QFETCH must name a column of that table with the same type.
class TestSubControlRect : public QObject
{
    Q_OBJECT

private slots:
    void spinBox_data();
    void spinBox();
    void spinBoxWidgetPlacesItsEditor_data();
    void spinBoxWidgetPlacesItsEditor();
    void comboBox_data();
    void comboBox();
    void scrollBarUsesTheStylesExtent_data();
    void scrollBarUsesTheStylesExtent();
    void groupBoxTitle_data();
    void groupBoxTitle();
    void groupBoxContentsAndFrameAreFusions_data();
    void groupBoxContentsAndFrameAreFusions();
    void optionOfAnotherKind_data();
    void optionOfAnotherKind();
    void otherControlsAreFusions();
    void otherControlsWithoutOption_data();
    void otherControlsWithoutOption();

private:
    // The style under test; as a fixture member it outlives the QSpinBox in
    // spinBoxWidgetPlacesItsEditor that borrows it through setStyle.
    wzStyle style;
    // A reference style created by name through the factory and deleted with the fixture; tests
    // hand it the very option they gave wzStyle, so both answers come from the same input.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("fusion"))};
};

void TestSubControlRect::spinBox_data()
{
    // Right-to-left rows mirror x about the rectangle, x' = left + right - x, so in the 0..99
    // rectangle the up button 83..99 becomes 0..16 and the edit field 2..81 becomes 18..97.
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QRect>("up");
    QTest::addColumn<QRect>("down");
    QTest::addColumn<QRect>("editField");

    // At 100 by 21 the buttons are 17 wide at the right, one free pixel (x 82) separates them from
    // the edit field, and the edit field is inset 2 pixels from the other edges.
    const QRect atOrigin(0, 0, 100, 21);
    QTest::newRow("left to right") << atOrigin << Qt::LeftToRight << true << Corners(83, 0, 99, 10)
                                   << Corners(83, 10, 99, 20) << Corners(2, 2, 81, 18);
    QTest::newRow("right to left") << atOrigin << Qt::RightToLeft << true << Corners(0, 0, 16, 10)
                                   << Corners(0, 10, 16, 20) << Corners(18, 2, 97, 18);
    // Half of an even height: the up button reaches one pixel below the middle.
    const QRect offset(10, 5, 80, 24);
    // For this rectangle (bottom 28) the up button spans y 5 to 17 and the down button 17 to 28,
    // so the two share row 17.
    QTest::newRow("offset, even height") << offset << Qt::LeftToRight << true << Corners(73, 5, 89, 17)
                                         << Corners(73, 17, 89, 28) << Corners(12, 7, 71, 26);
    QTest::newRow("offset, right to left") << offset << Qt::RightToLeft << true << Corners(10, 5, 26, 17)
                                           << Corners(10, 17, 26, 28) << Corners(28, 7, 87, 26);
    // Without buttons the edit field keeps only the 2-pixel inset, here 2..97, and both button
    // rectangles are the null QRect.
    QTest::newRow("no buttons") << atOrigin << Qt::LeftToRight << false << QRect() << QRect()
                                << Corners(2, 2, 97, 18);
    // The empty button rectangles are mirrored like the others: left and
    // right of QRect() (0 and -1) become 10 + 89 - (-1) and 10 + 89 - 0.
    QTest::newRow("no buttons, right to left") << offset << Qt::RightToLeft << false << QRect(100, 0, 0, 0)
                                               << QRect(100, 0, 0, 0) << Corners(12, 7, 87, 26);
}

void TestSubControlRect::spinBox()
{
    QFETCH(QRect, rect);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, buttons);
    QFETCH(QRect, up);
    QFETCH(QRect, down);
    QFETCH(QRect, editField);

    // Only rect, direction and buttonSymbols are set; every other field keeps the
    // QStyleOptionSpinBox default, so the expectations hold for those defaults.
    QStyleOptionSpinBox option;
    option.rect = rect;
    option.direction = direction;
    option.buttonSymbols = buttons ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons;
    QCOMPARE(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, nullptr), up);
    QCOMPARE(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, nullptr), down);
    QCOMPARE(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, nullptr), editField);
    // The frame sub-control is expected to be the whole option rectangle in every row.
    QCOMPARE(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxFrame, nullptr), rect);
}

void TestSubControlRect::spinBoxWidgetPlacesItsEditor_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("editor");
    QTest::newRow("left to right") << Qt::LeftToRight << Corners(2, 2, 81, 18);
    QTest::newRow("right to left") << Qt::RightToLeft << Corners(18, 2, 97, 18);
}

void TestSubControlRect::spinBoxWidgetPlacesItsEditor()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, editor);

    QSpinBox spinBox;
    spinBox.setStyle(&style);
    spinBox.setLayoutDirection(direction);
    // The size matches the 100 by 21 rows of spinBox_data, so the editor should land where
    // SC_SpinBoxEditField was expected there.
    spinBox.resize(100, 21);
    spinBox.show();
    // The line edit's geometry is read only after the window is exposed; QVERIFY fails the row if
    // that wait times out.
    QVERIFY(QTest::qWaitForWindowExposed(&spinBox));
    // findChild returns the first QLineEdit child; QVERIFY stops the test before a null pointer is
    // dereferenced.
    const auto *lineEdit = spinBox.findChild<QLineEdit *>();
    QVERIFY(lineEdit);
    QCOMPARE(lineEdit->geometry(), editor);
}

void TestSubControlRect::comboBox_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("editable");
    // State is kept as an int column and turned back into QStyle::State in comboBox, so 0 means no
    // flags.
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("arrow");
    QTest::addColumn<QRect>("editField");

    // The arrow: QCommonStyle puts a 16 pixel button 2 pixels inside a frame
    // (x 102 to 117, y 2 to 21 here); the style's arrow is 18 wide, starts 4
    // pixels left of that button's right edge and reaches 3 pixels further up
    // and down. The edit field leaves 19 pixels at the right.
    const QRect rect(0, 0, 120, 24);
    const int none = QStyle::State_None;
    // Right-to-left mirrors about 0..119, x' = 119 - x, so the arrow 103..120 becomes -1..16 and
    // the edit field 2..100 becomes 19..117.
    QTest::newRow("left to right") << rect << Qt::LeftToRight << true << false << none
                                   << Corners(103, -1, 120, 24) << Corners(2, 0, 100, 23);
    QTest::newRow("right to left") << rect << Qt::RightToLeft << true << false << none
                                   << Corners(-1, -1, 16, 24) << Corners(19, 0, 117, 23);
    // Without the frame the arrow moves 2 pixels right and reaches 2 pixels further out at top and
    // bottom, while the edit field stays where it was.
    QTest::newRow("without frame") << rect << Qt::LeftToRight << false << false << none
                                   << Corners(105, -3, 122, 26) << Corners(2, 0, 100, 23);
    // A non-editable box that is sunken shifts its edit field one pixel right and down, to 3,1
    // through 101,24; State_On is expected to give the same result.
    QTest::newRow("sunken") << rect << Qt::LeftToRight << true << false << int(QStyle::State_Sunken)
                            << Corners(103, -1, 120, 24) << Corners(3, 1, 101, 24);
    QTest::newRow("on") << rect << Qt::LeftToRight << true << false << int(QStyle::State_On)
                        << Corners(103, -1, 120, 24) << Corners(3, 1, 101, 24);
    QTest::newRow("sunken, right to left") << rect << Qt::RightToLeft << true << false << int(QStyle::State_Sunken)
                                           << Corners(-1, -1, 16, 24) << Corners(18, 1, 116, 24);
    // An editable box's edit field starts at the left edge, x 0 instead of 2, and ignores the
    // sunken shift.
    QTest::newRow("editable") << rect << Qt::LeftToRight << true << true << none << Corners(103, -1, 120, 24)
                              << Corners(0, 0, 100, 23);
    QTest::newRow("editable and sunken") << rect << Qt::LeftToRight << true << true << int(QStyle::State_Sunken)
                                         << Corners(103, -1, 120, 24) << Corners(0, 0, 100, 23);
    // Moving the rectangle by (10, 5) moves both expected rectangles by the same amount, e.g. the
    // arrow from 103,-1 to 113,4.
    QTest::newRow("offset, editable") << QRect(10, 5, 120, 24) << Qt::LeftToRight << true << true << none
                                      << Corners(113, 4, 130, 29) << Corners(10, 5, 110, 28);
}

void TestSubControlRect::comboBox()
{
    QFETCH(QRect, rect);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, frame);
    QFETCH(bool, editable);
    QFETCH(int, state);
    QFETCH(QRect, arrow);
    QFETCH(QRect, editField);

    QStyleOptionComboBox option;
    option.rect = rect;
    option.direction = direction;
    option.frame = frame;
    option.editable = editable;
    option.state = QStyle::State(state);
    QCOMPARE(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, nullptr), arrow);
    QCOMPARE(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, nullptr), editField);
    // As with spin boxes, the frame is expected to be the full option rectangle.
    QCOMPARE(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxFrame, nullptr), rect);
}

void TestSubControlRect::scrollBarUsesTheStylesExtent_data()
{
    QTest::addColumn<QRect>("rect");
    // Orientation is stored as an int and cast back to Qt::Orientation in the test.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("subLine");
    QTest::addColumn<QRect>("addLine");
    QTest::addColumn<QRect>("groove");

    // Buttons as long as the extent of 13 pixels, the groove between them.
    QTest::newRow("vertical") << QRect(0, 0, 13, 100) << int(Qt::Vertical) << Qt::LeftToRight
                              << QRect(0, 0, 13, 13) << QRect(0, 87, 13, 13) << QRect(0, 13, 13, 74);
    QTest::newRow("horizontal") << QRect(0, 0, 100, 13) << int(Qt::Horizontal) << Qt::LeftToRight
                                << QRect(0, 0, 13, 13) << QRect(87, 0, 13, 13) << QRect(13, 0, 74, 13);
    // Right-to-left swaps the two buttons of a horizontal bar, sub-line to x 87 and add-line to x
    // 0, while the groove 13..86 stays put.
    QTest::newRow("horizontal, right to left") << QRect(0, 0, 100, 13) << int(Qt::Horizontal) << Qt::RightToLeft
                                               << QRect(87, 0, 13, 13) << QRect(0, 0, 13, 13)
                                               << QRect(13, 0, 74, 13);
}

void TestSubControlRect::scrollBarUsesTheStylesExtent()
{
    QFETCH(QRect, rect);
    QFETCH(int, orientation);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, subLine);
    QFETCH(QRect, addLine);
    QFETCH(QRect, groove);

    QStyleOptionSlider option;
    option.rect = rect;
    option.orientation = static_cast<Qt::Orientation>(orientation);
    option.direction = direction;
    // Maximum 99 with the option's default minimum of 0 gives the bar a non-empty range.
    option.maximum = 99;
    QCOMPARE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, nullptr), subLine);
    QCOMPARE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, nullptr), addLine);
    QCOMPARE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, nullptr), groove);
}

void TestSubControlRect::groupBoxTitle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("fontPixelSize");
    QTest::addColumn<QRect>("checkBox");
    QTest::addColumn<QRect>("label");

    // The title line is the text's height h; the text is as wide as
    // "Settings " (tw), placed as QStyle::alignedRect places it within the
    // rectangle less 2 pixels on either side. With a check box, 14 for the
    // indicator and 6 - 1 for the spacing come first: 19 pixels.
    QStyleOptionGroupBox probe;
    // The probe is a default-constructed group box option, so its metrics are the same ones the
    // test's option keeps whenever fontPixelSize is 0.
    const int h = probe.fontMetrics.height();
    const int tw = probe.fontMetrics.size(Qt::TextShowMnemonic, QStringLiteral("Settings ")).width();
    // Centres the 14-pixel indicator on the title line: for h = 18 it starts at (18 - 14) / 2 = 2.
    const int indicatorTop = (h - 14) / 2;
    const QRect rect(0, 0, 200, 100);
    const int left = Qt::AlignLeft;

    // In plain rows the check box column repeats the label rectangle, so without a check box both
    // sub-controls are expected to return the text rectangle.
    QTest::newRow("plain, left") << rect << Qt::LeftToRight << left << false << 0 << QRect(2, 0, tw, h)
                                 << QRect(2, 0, tw, h);
    // An alignment without a horizontal flag is expected to place the title as AlignLeft does.
    QTest::newRow("plain, no horizontal flag is left") << rect << Qt::LeftToRight << int(Qt::AlignVCenter) << false
                                                       << 0 << QRect(2, 0, tw, h) << QRect(2, 0, tw, h);
    // Centred within x 2..197 the label starts at 100 - tw / 2, e.g. 75 for tw = 50.
    QTest::newRow("plain, centred") << rect << Qt::LeftToRight << int(Qt::AlignHCenter) << false << 0
                                    << QRect(100 - tw / 2, 0, tw, h) << QRect(100 - tw / 2, 0, tw, h);
    // Right-aligned, the label ends at x 197, 2 pixels inside the right edge, so it starts at 198
    // - tw.
    QTest::newRow("plain, right") << rect << Qt::LeftToRight << int(Qt::AlignRight) << false << 0
                                  << QRect(198 - tw, 0, tw, h) << QRect(198 - tw, 0, tw, h);
    // In right-to-left, AlignLeft is expected to give the same rectangle as AlignRight in
    // left-to-right.
    QTest::newRow("plain, right to left") << rect << Qt::RightToLeft << left << false << 0
                                          << QRect(198 - tw, 0, tw, h) << QRect(198 - tw, 0, tw, h);
    // With a check box the indicator is 14 by 14 at x 2 and the label starts at x 19.
    QTest::newRow("checkable") << rect << Qt::LeftToRight << left << true << 0 << QRect(2, indicatorTop, 14, 14)
                               << QRect(19, 0, tw, h);
    QTest::newRow("checkable, right to left") << rect << Qt::RightToLeft << left << true << 0
                                              << QRect(183, indicatorTop, 14, 14) << QRect(179 - tw, 0, tw, h);
    // The offset row adds (10, 20) to every coordinate of the checkable row.
    QTest::newRow("checkable, offset") << QRect(10, 20, 200, 100) << Qt::LeftToRight << left << true << 0
                                       << QRect(12, 20 + indicatorTop, 14, 14) << QRect(29, 20, tw, h);

    // A font lower than the indicator puts the indicator above the title line.
    QFont small;
    small.setPixelSize(7);
    const QFontMetrics smallMetrics(small);
    const int smallHeight = smallMetrics.height();
    const int smallWidth = smallMetrics.size(Qt::TextShowMnemonic, QStringLiteral("Settings ")).width();
    // Here (smallHeight - 14) / 2 is negative, and C++ division truncates toward zero, so a height
    // of 9 gives -5 / 2 = -2, two pixels above the rectangle's top.
    QTest::newRow("checkable, small font") << rect << Qt::LeftToRight << left << true << 7
                                           << QRect(2, (smallHeight - 14) / 2, 14, 14)
                                           << QRect(19, 0, smallWidth, smallHeight);
}

void TestSubControlRect::groupBoxTitle()
{
    QFETCH(QRect, rect);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, alignment);
    QFETCH(bool, checkable);
    QFETCH(int, fontPixelSize);
    QFETCH(QRect, checkBox);
    QFETCH(QRect, label);

    // Only frame and label are listed as sub-controls unless the row is checkable, and only a
    // nonzero fontPixelSize replaces the default font metrics.
    QStyleOptionGroupBox option;
    option.rect = rect;
    option.direction = direction;
    option.text = QStringLiteral("Settings");
    option.textAlignment = Qt::Alignment(alignment);
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (checkable)
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (fontPixelSize) {
        QFont font;
        font.setPixelSize(fontPixelSize);
        option.fontMetrics = QFontMetrics(font);
        // Keeps the small-font row testing the case it names: if the platform font came out 14
        // pixels or taller, the row fails here rather than comparing a different situation.
        QVERIFY(option.fontMetrics.height() < 14);
    }
    QCOMPARE(style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, nullptr), checkBox);
    QCOMPARE(style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, nullptr), label);
}

void TestSubControlRect::groupBoxContentsAndFrameAreFusions_data()
{
    // This column relies on the Q_DECLARE_METATYPE above.
    QTest::addColumn<QStyle::SubControl>("subControl");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("contents") << QStyle::SC_GroupBoxContents << false;
    QTest::newRow("contents, checkable") << QStyle::SC_GroupBoxContents << true;
    QTest::newRow("frame") << QStyle::SC_GroupBoxFrame << false;
}

void TestSubControlRect::groupBoxContentsAndFrameAreFusions()
{
    QFETCH(QStyle::SubControl, subControl);
    QFETCH(bool, checkable);

    QStyleOptionGroupBox option;
    option.rect = QRect(0, 0, 200, 100);
    option.text = QStringLiteral("Settings");
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (checkable)
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    // The same option goes to both styles, so the contents and frame rectangles must equal
    // fusion's exactly, with or without the check box listed.
    QCOMPARE(style.subControlRect(QStyle::CC_GroupBox, &option, subControl, nullptr),
             fusion->subControlRect(QStyle::CC_GroupBox, &option, subControl, nullptr));
}

void TestSubControlRect::optionOfAnotherKind_data()
{
    // The control is kept as an int and cast back to QStyle::ComplexControl in the test.
    QTest::addColumn<int>("control");
    QTest::addColumn<QStyle::SubControl>("subControl");
    QTest::addColumn<QRect>("expected");

    // QCommonStyle's answer: nothing for a spin box or group box; a combo box
    // is measured from the plain option's rectangle alone.
    QTest::newRow("spin box up") << int(QStyle::CC_SpinBox) << QStyle::SC_SpinBoxUp << QRect();
    QTest::newRow("spin box edit field") << int(QStyle::CC_SpinBox) << QStyle::SC_SpinBoxEditField << QRect();
    QTest::newRow("group box label") << int(QStyle::CC_GroupBox) << QStyle::SC_GroupBoxLabel << QRect();
    // The expected edit field equals the framed left-to-right row of comboBox_data, 0..100 by
    // 0..23, for the same 120 by 24 rectangle.
    QTest::newRow("combo box edit field") << int(QStyle::CC_ComboBox) << QStyle::SC_ComboBoxEditField
                                          << Corners(0, 0, 100, 23);
}

void TestSubControlRect::optionOfAnotherKind()
{
    QFETCH(int, control);
    QFETCH(QStyle::SubControl, subControl);
    QFETCH(QRect, expected);

    // A bare QStyleOptionComplex rather than the spin box, combo box or group box subclass, so
    // each row expects the fallback answer instead of the style's own layout.
    QStyleOptionComplex option;
    option.rect = QRect(0, 0, 120, 24);
    const auto complexControl = static_cast<QStyle::ComplexControl>(control);
    QCOMPARE(style.subControlRect(complexControl, &option, subControl, nullptr), expected);

    // Without any option: an empty rectangle, as QCommonStyle gives, never a crash.
    QCOMPARE(style.subControlRect(complexControl, nullptr, subControl, nullptr), QRect());
}

void TestSubControlRect::otherControlsAreFusions()
{
    // The handle sits at 4 in the range 0..10 across 150 pixels; groove and handle must both equal
    // fusion's rectangles for this option.
    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 150, 20);
    slider.orientation = Qt::Horizontal;
    slider.maximum = 10;
    slider.sliderPosition = 4;
    for (const QStyle::SubControl subControl : {QStyle::SC_SliderGroove, QStyle::SC_SliderHandle}) {
        QCOMPARE(style.subControlRect(QStyle::CC_Slider, &slider, subControl, nullptr),
                 fusion->subControlRect(QStyle::CC_Slider, &slider, subControl, nullptr));
    }
}

// Without an option every control gets an empty rectangle, the sub-window
// buttons included, where fusion would read the missing option.
void TestSubControlRect::otherControlsWithoutOption_data()
{
    // Each row pairs a control with one of its sub-controls; the test passes a null option for
    // every row and expects QRect().
    QTest::addColumn<int>("control");
    QTest::addColumn<QStyle::SubControl>("subControl");
    QTest::newRow("sub-window close") << int(QStyle::CC_MdiControls) << QStyle::SC_MdiCloseButton;
    QTest::newRow("sub-window minimise") << int(QStyle::CC_MdiControls) << QStyle::SC_MdiMinButton;
    QTest::newRow("title bar label") << int(QStyle::CC_TitleBar) << QStyle::SC_TitleBarLabel;
    QTest::newRow("slider handle") << int(QStyle::CC_Slider) << QStyle::SC_SliderHandle;
    QTest::newRow("tool button menu") << int(QStyle::CC_ToolButton) << QStyle::SC_ToolButtonMenu;
    QTest::newRow("dial") << int(QStyle::CC_Dial) << QStyle::SC_DialHandle;
}

void TestSubControlRect::otherControlsWithoutOption()
{
    QFETCH(int, control);
    QFETCH(QStyle::SubControl, subControl);
    const auto complexControl = static_cast<QStyle::ComplexControl>(control);
    QCOMPARE(style.subControlRect(complexControl, nullptr, subControl, nullptr), QRect());
}

// QTEST_MAIN supplies main, creating the application that the QSpinBox test needs and running the
// slots; the .moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSubControlRect)
#include "tst_subcontrolrect.moc"
