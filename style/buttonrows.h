#pragma once

#include <QStyle>

struct wzControlColours;
class QPainter;
class QStyleOption;
class QWidget;

// CE_CheckBox and CE_RadioButton: a hover band behind the row, the indicator
// (or the button's icon in its place), the label and the focus frame.
void wzDrawButtonRow(const QStyle *style, QStyle::ControlElement element, const QStyleOption *option,
                     QPainter *painter, const QWidget *widget, const wzControlColours &colours);
