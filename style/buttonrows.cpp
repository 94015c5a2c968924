/*
 * Paints check box and radio button rows for the style. The two kinds differ only in which
 * sub-element rectangles, indicator primitive and label control they use, so a RowElements table
 * picks those and one drawing path serves both. wzDrawButtonRow draws in a fixed order: a hover
 * band, then either the style's indicator or the button's icon in its place, a "?" mark over the
 * icon of a partially checked box, and last the label and focus frame through DrawLabelAndFocus.
 * Colours come in from the caller's wzControlColours rather than being derived here.
 */
#include "style/buttonrows.h"

#include "style/controlcolours.h"
#include "style/controllabels.h"
#include "style/metrics.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// The style ids for one kind of row. checkBox marks the check box table, which alone gets the
// Active icon mode on focus and the partial mark.
struct RowElements
{
    bool checkBox;
    QStyle::SubElement indicatorRect;
    QStyle::SubElement contentsRect;
    QStyle::SubElement focusRect;
    QStyle::PrimitiveElement indicator;
    QStyle::ControlElement label;
};

const RowElements kCheckBoxRow = {true, QStyle::SE_CheckBoxIndicator, QStyle::SE_CheckBoxContents,
                                  QStyle::SE_CheckBoxFocusRect, QStyle::PE_IndicatorCheckBox,
                                  QStyle::CE_CheckBoxLabel};
const RowElements kRadioButtonRow = {false, QStyle::SE_RadioButtonIndicator, QStyle::SE_RadioButtonContents,
                                     QStyle::SE_RadioButtonFocusRect, QStyle::PE_IndicatorRadioButton,
                                     QStyle::CE_RadioButtonLabel};

// Disabled wins over every other flag. Only a focused check box gets the Active icon, so a radio
// button's icon stays Normal whether focused or not.
QIcon::Mode IconMode(const RowElements &row, QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QIcon::Disabled;
    return row.checkBox && (state & QStyle::State_HasFocus) ? QIcon::Active : QIcon::Normal;
}

// The colour of the square that covers a check box's icon in the partial state.
QColor PartialFillColour(const QStyleOptionButton *button, const wzControlColours &colours)
{
    const QPalette &palette = button->palette;
    const QColor window = palette.color(QPalette::Window);
    if (!(button->state & QStyle::State_Enabled))
        return window;
    QColor base;
    // In a dark theme the base ignores the sunken state; in a light one only a pressed box gets
    // the lightened shade instead of white.
    if (IsThemeDark())
        base = palette.color(QPalette::Button).lighter(200).lighter(130);
    else
        base = button->state & QStyle::State_Sunken ? colours.buttonShadeColour.lighter(130) : QColor(Qt::white);
    // Each channel is the plain average of base and window, truncated by the cast: a white base of
    // 255 and a window of 239 give 127.5 + 119.5 = 247. Alpha is forced to 255.
    const auto half = [](int a, int b) { return static_cast<int>(static_cast<float>(a) * 0.5f + static_cast<float>(b) * 0.5f); };
    return QColor::fromRgb(half(base.red(), window.red()), half(base.green(), window.green()),
                           half(base.blue(), window.blue()), 255);
}

// A grey "?" on a square over the icon: the icon stands for the indicator,
// so the partial state must be shown on top of it.
void DrawPartialMark(const QStyleOptionButton *button, QPainter *painter, const wzControlColours &colours)
{
    const QRect &rect = button->rect;
    const int iconWidth = button->iconSize.width();
    const int iconHeight = button->iconSize.height();
    // The fill keeps a one-pixel inset, so a 16 by 16 icon at the row's top left gets a square
    // from (1,1) to (14,14).
    if (iconWidth > 2 && iconHeight > 2) {
        painter->fillRect(QRect(QPoint(rect.left() + 1, rect.top() + 1),
                                QPoint(rect.left() + iconWidth - 2, rect.top() + iconHeight - 2)),
                          PartialFillColour(button, colours));
    }
    // The mark's font needs a positive pixel size and its text a rectangle.
    if (iconWidth <= 0 || iconHeight <= 2)
        return;
    // The text spans the icon's width, from the row's top down to two pixels above its bottom, and
    // the font's pixel size follows the icon: 14 for a 16-pixel icon.
    const QRect textRect(rect.topLeft(), QPoint(rect.left() + iconWidth - 1, rect.bottom() - 2));
    QFont font = painter->font();
    font.setPixelSize(iconHeight - 2);
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor(wzMetrics::kPartialMarkColour));
    painter->drawText(textRect, Qt::AlignCenter, QStringLiteral("?"));
    painter->restore();
}

void DrawLabelAndFocus(const QStyle *style, const RowElements &row, const QStyleOptionButton *button,
                       QPainter *painter, const QWidget *widget)
{
    // A copy, so the contents rectangle can replace rect without changing the caller's option.
    QStyleOptionButton labelOption(*button);
    labelOption.rect = style->subElementRect(row.contentsRect, button, widget);
    style->drawControl(row.label, &labelOption, painter, widget);

    if (button->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base QStyleOption part (state, palette, direction and so on) is copied; the
        // rect is then replaced by the focus sub-element.
        focus.QStyleOption::operator=(*button);
        focus.rect = style->subElementRect(row.focusRect, button, widget);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace

void wzDrawButtonRow(const QStyle *style, QStyle::ControlElement element, const QStyleOption *option,
                     QPainter *painter, const QWidget *widget, const wzControlColours &colours)
{
    // Options of any other kind draw nothing.
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    // Any element other than CE_CheckBox is drawn with the radio button ids.
    const RowElements &row = element == QStyle::CE_CheckBox ? kCheckBoxRow : kRadioButtonRow;
    const QStyle::State state = button->state;

    // The band needs both hover and enabled; it is the window colour lightened by 4 percent.
    if ((state & QStyle::State_MouseOver) && (state & QStyle::State_Enabled))
        painter->fillRect(button->rect, button->palette.color(QPalette::Window).lighter(104));

    if (button->icon.isNull()) {
        QStyleOptionButton indicatorOption(*button);
        indicatorOption.rect = style->subElementRect(row.indicatorRect, button, widget);
        style->drawPrimitive(row.indicator, &indicatorOption, painter, widget);
    } else {
        // With an empty icon size no pixmap is drawn, but the partial mark and the label still
        // are.
        if (!button->iconSize.isEmpty()) {
            const QPixmap pixmap = button->icon.pixmap(button->iconSize, IconMode(row, state),
                                                       state & QStyle::State_On ? QIcon::On : QIcon::Off);
            // The pixmap is aligned in the whole row with the label's alignment, so it sits at the
            // leading edge in right-to-left layouts too.
            style->drawItemPixmap(painter, button->rect, wzLabelAlignment(style, button, widget), pixmap);
        }
        if (row.checkBox && (state & QStyle::State_NoChange))
            DrawPartialMark(button, painter, colours);
    }
    // Label and focus frame come last, so they are painted over the band and over the indicator or
    // icon.
    DrawLabelAndFocus(style, row, button, painter, widget);
}
