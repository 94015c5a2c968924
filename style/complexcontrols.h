#pragma once

class QPainter;
class QStyleOptionComboBox;
class QStyleOptionGroupBox;
class QStyleOptionSlider;
class QStyleOptionSpinBox;
class QWidget;
class wzStyle;

// The complex controls that the style paints itself, each from an option of
// its own kind. The caller saves the painter before and restores it after.
void wzDrawSpinBox(const wzStyle *style, const QStyleOptionSpinBox &spinBox, QPainter *painter,
                   const QWidget *widget);
void wzDrawComboBox(const wzStyle *style, const QStyleOptionComboBox &comboBox, QPainter *painter,
                    const QWidget *widget);
void wzDrawGroupBox(const wzStyle *style, const QStyleOptionGroupBox &groupBox, QPainter *painter,
                    const QWidget *widget);
void wzDrawScrollBar(const wzStyle *style, const QStyleOptionSlider &bar, QPainter *painter,
                     const QWidget *widget);
