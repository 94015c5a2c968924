/*
 * Places the parts of spin boxes, combo boxes and group boxes; every other complex control is
 * answered wholly by the base style, and scroll bars keep QCommonStyle's rectangles. The spin box
 * and combo box helpers work left to right and subControlRect mirrors their result into the
 * option's direction, while the group box helper aligns its title with the direction itself. A
 * part no helper handles falls back to QCommonStyle's rectangle, except a group box's contents and
 * frame, which come from the base style.
 */
#include "style/wzstyle.h"

#include "style/drawinghelpers.h"
#include "style/metrics.h"

#include <QStyleOption>

#include <algorithm>

using namespace wzMetrics;

namespace {

// A box narrower than its buttons leaves its edit field empty rather than
// of a negative size.
QRect NotNegative(const QRect &rect)
{
    // Keeps the top-left corner and clamps width and height at zero: for instance a field 6 pixels
    // wide shrunk by 4 on each side would be -2 wide and becomes 0.
    return QRect(rect.topLeft(), QSize(std::max(rect.width(), 0), std::max(rect.height(), 0)));
}

// Built left to right; the caller mirrors them.
QRect SpinBoxRect(const QStyleOptionSpinBox &spinBox, QStyle::SubControl subControl)
{
    const QRect &rect = spinBox.rect;
    const bool hasButtons = spinBox.buttonSymbols != QAbstractSpinBox::NoButtons;
    // Integer half of the height: for a rect from y 0 to 20 it is 10, so the up button covers rows
    // 0 to 10 and the down button rows 10 to 20, sharing row 10.
    const int half = (rect.bottom() - rect.top() + 1) / 2;
    // Inclusive coordinates, so the buttons span exactly kSpinBoxButtonWidth pixels ending at the
    // right edge.
    const int buttonLeft = rect.right() - (kSpinBoxButtonWidth - 1);
    switch (subControl) {
    case QStyle::SC_SpinBoxUp:
        return hasButtons ? QRect(QPoint(buttonLeft, rect.top()), QPoint(rect.right(), rect.top() + half)) : QRect();
    case QStyle::SC_SpinBoxDown:
        return hasButtons ? QRect(QPoint(buttonLeft, rect.top() + half), rect.bottomRight()) : QRect();
    default: {
        // The field reaches the buttons' first column before the margin is taken off; with
        // NoButtons it is the whole box less the margin.
        const QRect field = hasButtons ? QRect(rect.topLeft(), QPoint(buttonLeft, rect.bottom())) : rect;
        const int m = kSpinBoxEditFieldMargin;
        return NotNegative(field.adjusted(m, m, -m, -m));
    }
    }
}

QRect ComboBoxArrowRect(const QStyleOptionComplex &option, const QRect &commonRect)
{
    // visualRect undoes the mirroring of QCommonStyle's arrow, so the width is laid off from its
    // logical right edge.
    const QRect logical = QStyle::visualRect(option.direction, option.rect, commonRect);
    const int size = static_cast<int>(wzDpiScaledBy(kComboBoxArrowWidth, wzDpi(&option)));
    const int right = logical.right() + kComboBoxArrowOverhang;
    // Exactly size pixels wide, overhanging the common rectangle by kComboBoxArrowOverhang to the
    // right, above and below.
    return QRect(QPoint(right - size + 1, logical.top() - kComboBoxArrowOverhang),
                 QPoint(right, logical.bottom() + kComboBoxArrowOverhang));
}

QRect ComboBoxEditFieldRect(const QStyleOptionComplex &option)
{
    const int arrowSpace = static_cast<int>(wzDpiScaled(kComboBoxArrowSpace, &option));
    QRect field(option.rect.x(), option.rect.y(), option.rect.width() - arrowSpace, option.rect.height());
    const auto *comboBox = qstyleoption_cast<const QStyleOptionComboBox *>(&option);
    // Editable combo boxes, and options that are not a QStyleOptionComboBox, get neither the label
    // indent nor the pressed shift.
    if (comboBox && !comboBox->editable) {
        field.setLeft(field.left() + kComboBoxLabelIndent);
        if (option.state & (QStyle::State_Sunken | QStyle::State_On))
            field.translate(kComboBoxPressedShift, kComboBoxPressedShift);
    }
    return NotNegative(field);
}

// The check box and the label share the title line; both are computed from
// the option alone.
QRect GroupBoxTitleRect(const QStyle *proxy, const QStyleOptionGroupBox &groupBox, QStyle::SubControl subControl,
                        const QWidget *widget)
{
    const int height = groupBox.fontMetrics.height();
    const int textWidth =
        groupBox.fontMetrics.size(Qt::TextShowMnemonic, groupBox.text + QLatin1Char(' ')).width();
    QRect area = groupBox.rect.adjusted(kGroupBoxTitleMargin, 0, -kGroupBoxTitleMargin, 0);
    area.setHeight(height);

    const int indicatorWidth = proxy->pixelMetric(QStyle::PM_IndicatorWidth, &groupBox, widget);
    // One pixel less than the label spacing; with a check box the title grows by the indicator
    // width plus this space.
    const int indicatorSpace = proxy->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &groupBox, widget) - 1;
    const bool hasCheckBox = groupBox.subControls & QStyle::SC_GroupBoxCheckBox;
    const int checkBoxSize = hasCheckBox ? indicatorWidth + indicatorSpace : 0;

    const Qt::Alignment alignment =
        groupBox.textAlignment & Qt::AlignHorizontal_Mask ? groupBox.textAlignment : Qt::AlignLeft;
    const QRect total =
        QStyle::alignedRect(groupBox.direction, alignment, QSize(textWidth + checkBoxSize, height), area);
    // Without a check box the label and check-box parts both get the whole title.
    if (!hasCheckBox)
        return total;

    const bool leftToRight = groupBox.direction != Qt::RightToLeft;
    if (subControl == QStyle::SC_GroupBoxCheckBox) {
        const int indicatorHeight = proxy->pixelMetric(QStyle::PM_IndicatorHeight, &groupBox, widget);
        const int left = leftToRight ? total.left() : total.right() - indicatorWidth;
        // Centred on the title line: a title 16 high and an indicator 13 high give an offset of 3
        // / 2 = 1.
        return QRect(left, total.top() + (height - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    }
    // Left to right the label follows the check box, stepped back by kGroupBoxLabelBackStep; right
    // to left it starts at the title's left while the box sits at its right end.
    const int left = leftToRight ? total.left() + checkBoxSize - kGroupBoxLabelBackStep : total.left();
    return QRect(left, total.top(), textWidth, total.height());
}

} // namespace

QRect wzStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                              const QWidget *widget) const
{
    // Without an option there is nothing to measure: fusion and QCommonStyle
    // answer an empty rectangle, except for the sub-window buttons, where they
    // would read the missing option.
    if (!option)
        return QRect();
    // Only these four controls are adjusted here; every other one is answered in full by the base
    // style.
    if (control != CC_SpinBox && control != CC_ComboBox && control != CC_ScrollBar && control != CC_GroupBox)
        return baseStyle()->subControlRect(control, option, subControl, widget);

    // QCommonStyle's rectangle, not fusion's, is the starting point.
    const QRect commonRect = QCommonStyle::subControlRect(control, option, subControl, widget);

    switch (control) {
    case CC_SpinBox:
        if (const auto *spinBox = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            if (subControl == SC_SpinBoxUp || subControl == SC_SpinBoxDown || subControl == SC_SpinBoxEditField)
                return visualRect(option->direction, option->rect, SpinBoxRect(*spinBox, subControl));
        }
        return commonRect;
    case CC_ComboBox:
        if (subControl == SC_ComboBoxArrow)
            return visualRect(option->direction, option->rect, ComboBoxArrowRect(*option, commonRect));
        if (subControl == SC_ComboBoxEditField)
            return visualRect(option->direction, option->rect, ComboBoxEditFieldRect(*option));
        return commonRect;
    case CC_GroupBox:
        if (const auto *groupBox = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            if (subControl == SC_GroupBoxCheckBox || subControl == SC_GroupBoxLabel)
                return GroupBoxTitleRect(proxy(), *groupBox, subControl, widget);
            if (subControl == SC_GroupBoxContents || subControl == SC_GroupBoxFrame)
                return baseStyle()->subControlRect(control, option, subControl, widget);
        }
        return commonRect;
    default: // CC_ScrollBar
        // Scroll bars take QCommonStyle's layout for every part, bypassing the base style.
        return commonRect;
    }
}
