#pragma once

#include <QStyle>

class QColor;
class QPainter;
class QStyleOption;
class QWidget;

// Left and vertically centred in the option's direction; mnemonics hidden
// when the style does not underline shortcuts.
int wzLabelAlignment(const QStyle *style, const QStyleOption *option, const QWidget *widget);

// Whether the widget carries the dynamic property "_SEARCH_COLOR_"; its value
// does not matter. False without a widget.
bool wzCarriesSearchColour(const QWidget *widget);

// CE_CheckBoxLabel and CE_RadioButtonLabel: the text only, never the icon.
void wzDrawButtonLabel(const QStyle *style, QStyle::ControlElement element, const QStyleOption *option,
                       QPainter *painter, const QWidget *widget, const QColor &searchColour);

// CE_ShapedFrame: the base style's frame, tinted for search hits.
void wzDrawShapedFrame(const QStyle *baseStyle, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget, const QColor &searchColour);

// CE_ComboBoxLabel: the base style's label in the Text colour; an editable
// combo box shows only its icon here, since its line edit shows the text.
void wzDrawComboBoxLabel(const QStyle *style, const QStyle *baseStyle, const QStyleOption *option,
                         QPainter *painter, const QWidget *widget);
