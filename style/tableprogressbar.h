#pragma once

#include <QStyle>

class QPainter;
class QStyleOption;
class QWidget;

// Whether the widget is a cell widget of a QTableWidget: the class of its
// grandparent (the table; its parent is the table's viewport) is "QTableWidget".
bool wzIsTableCellWidget(const QWidget *widget);

// CE_ProgressBarGroove, CE_ProgressBarContents and CE_ProgressBarLabel: inside
// a table cell a flat translucent bar without groove and a centred label;
// anywhere else the base style's bar.
void wzDrawProgressBarPart(const QStyle *baseStyle, QStyle::ControlElement element, const QStyleOption *option,
                           QPainter *painter, const QWidget *widget);
