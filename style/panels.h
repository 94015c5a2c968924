#pragma once

class QPainter;
class QString;
class QStyleOption;
class QWidget;

// The bevelled panel of push and tool buttons, painted once per look into
// QPixmapCache and copied from there; a painter that scales, rotates or
// projects is painted directly. keyText tells the kinds of button apart. The
// right-most pixel column is never painted.
void wzDrawButtonPanel(const QString &keyText, bool sunken, bool hover, const QStyleOption *option,
                       QPainter *painter);

// A one-pixel outline, dark at the top and left, light at the bottom and
// right, with cut corners softened toward the widget's background.
void wzDrawFrame(QPainter *painter, const QStyleOption *option, const QWidget *widget);
