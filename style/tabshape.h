#pragma once

class QColor;
class QPainter;
class QStyleOption;
class QWidget;
class wzStyle;

// The outline and background of one tab; the selected tab is joined to the
// tab bar's base line. Triangular tabs are left to the base style.
void wzDrawTabShape(const wzStyle *style, const QColor &highlightMixColour, const QStyleOption *option,
                    QPainter *painter, const QWidget *widget);
