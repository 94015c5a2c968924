#pragma once

class QPainter;
class QStyleOptionComplex;
class QWidget;
class wzStyle;

// The complex controls that the style paints itself. Each one draws nothing
// when the option is not of its kind, and leaves the painter as it found it.
void wzDrawSpinBox(const wzStyle *style, const QStyleOptionComplex *option, QPainter *painter,
                   const QWidget *widget);
void wzDrawComboBox(const wzStyle *style, const QStyleOptionComplex *option, QPainter *painter,
                    const QWidget *widget);
void wzDrawGroupBox(const wzStyle *style, const QStyleOptionComplex *option, QPainter *painter,
                    const QWidget *widget);
void wzDrawScrollBar(const wzStyle *style, const QStyleOptionComplex *option, QPainter *painter,
                     const QWidget *widget);
