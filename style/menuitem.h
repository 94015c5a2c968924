#pragma once

class QColor;
class QPainter;
class QStyle;
class QStyleOption;
class QWidget;

// CE_MenuItem: an entry of a popup menu or of a combo box's drop-down list,
// with separators, the selection gradient lines, indicators, icon, shortcut
// text and sub-menu arrow. List entries of combo boxes get the Base colour
// behind them and no indicators.
void wzDrawMenuItem(const QStyle *style, const QStyleOption *option, QPainter *painter, const QWidget *widget,
                    const QColor &controlCornerColour);
