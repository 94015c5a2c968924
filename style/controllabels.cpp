/*
 * Draws labels and frames: check box and radio button text, shaped frames and combo box labels.
 * Check box labels and frames are tinted with the search colour when the widget carries the marker
 * property. Alignment comes from wzLabelAlignment, which the button rows also use for their icons.
 * Combo box labels go to the base style, except for an editable box with an icon, where only the
 * icon area is painted.
 */
#include "style/controllabels.h"

#include <QPainter>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

int wzLabelAlignment(const QStyle *style, const QStyleOption *option, const QWidget *widget)
{
    // visualAlignment turns AlignLeft into AlignRight for right-to-left, so the label sits at the
    // leading edge.
    int alignment = static_cast<int>(QStyle::visualAlignment(option->direction, Qt::AlignLeft | Qt::AlignVCenter));
    // A hint of 0 means shortcuts are not underlined, so mnemonics are hidden.
    if (style->styleHint(QStyle::SH_UnderlineShortcut, option, widget) == 0)
        alignment |= Qt::TextHideMnemonic;
    return alignment;
}

bool wzCarriesSearchColour(const QWidget *widget)
{
    return widget && widget->property("_SEARCH_COLOR_").isValid();
}

void wzDrawButtonLabel(const QStyle *style, QStyle::ControlElement element, const QStyleOption *option,
                       QPainter *painter, const QWidget *widget, const QColor &searchColour)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    const int alignment = wzLabelAlignment(style, button, widget);
    // Only check box labels are tinted, and the fill comes before the text so the text is drawn
    // over it.
    if (element == QStyle::CE_CheckBoxLabel && wzCarriesSearchColour(widget))
        painter->fillRect(button->rect, searchColour);
    // With empty text only the tint, if any, is drawn.
    if (!button->text.isEmpty()) {
        style->drawItemText(painter, button->rect, alignment | Qt::TextShowMnemonic, button->palette,
                            button->state & QStyle::State_Enabled, button->text, QPalette::WindowText);
    }
}

void wzDrawShapedFrame(const QStyle *baseStyle, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget, const QColor &searchColour)
{
    baseStyle->drawControl(QStyle::CE_ShapedFrame, option, painter, widget);
    // The tint covers the whole option rect on top of the base style's frame, and only for frame
    // options.
    if (qstyleoption_cast<const QStyleOptionFrame *>(option) && wzCarriesSearchColour(widget))
        painter->fillRect(option->rect, searchColour);
}

void wzDrawComboBoxLabel(const QStyle *style, const QStyle *baseStyle, const QStyleOption *option,
                         QPainter *painter, const QWidget *widget)
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo)
        return;
    // The outer save holds the pen change; on the base style path it is restored before returning.
    painter->save();
    painter->setPen(QPen(combo->palette.brush(QPalette::Text), 0));
    if (!combo->editable || combo->currentIcon.isNull()) {
        baseStyle->drawControl(QStyle::CE_ComboBoxLabel, combo, painter, widget);
        painter->restore();
        return;
    }

    QRect editRect = style->proxy()->subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxEditField, widget);
    // The edit field loses 2 pixels at top and bottom and 2 on its leading side.
    if (combo->direction == Qt::RightToLeft)
        editRect.adjust(0, 2, -2, -2);
    else
        editRect.adjust(2, 2, 0, -2);
    painter->save();
    painter->setClipRect(editRect, Qt::IntersectClip);
    // The icon area sits at the leading edge, as tall as the edit field and 5 pixels wider than
    // the icon: a 16-pixel icon gets 21 pixels, filled with the current group's Base.
    const QRect iconRect = QStyle::alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                               QSize(combo->iconSize.width() + 5, editRect.height()), editRect);
    // A combo box too low for the edit field's margins shows no icon area.
    if (!iconRect.isEmpty()) {
        painter->fillRect(iconRect, combo->palette.brush(QPalette::Current, QPalette::Base));
        if (!combo->iconSize.isEmpty()) {
            const QPixmap pixmap = combo->currentIcon.pixmap(
                combo->iconSize, combo->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
            style->proxy()->drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
        }
    }
    // The clip is restored first, then the pen.
    painter->restore();
    painter->restore();
}
