/*
 * Paints one menu or combo-box popup entry from a QStyleOptionMenuItem. wzDrawMenuItem fills a
 * MenuItem with the style, option, painter, widget and values derived once, then passes it to the
 * helpers. A separator takes its own path; any other entry is painted as background, check column
 * (menus only), icon, text with its shortcut, then the sub-menu arrow, each over the one before.
 * Geometry is laid out as if left to right and mirrored through MenuItem::Visual. The painter is
 * saved once around the whole entry.
 */
#include "style/menuitem.h"

#include "style/metrics.h"
#include "style/panels.h"

#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>

#include <algorithm>
#include <cstdint>

using namespace wzMetrics;

namespace {

// Per-entry drawing context without a constructor, so wzDrawMenuItem sets every field before any
// helper runs.
struct MenuItem
{
    const QStyle *style;
    const QStyleOptionMenuItem *option;
    QPainter *painter;
    const QWidget *widget;
    QColor textColour;
    bool comboItem;
    bool selected;
    bool enabled;
    bool checkable;
    // Width of the leading strip that holds the check indicator or icon; the text starts after it.
    int checkColumn;
    QPoint centre;

    // Mirrors a rectangle laid out left to right within the option's rectangle when the direction
    // is right to left.
    QRect Visual(const QRect &logical) const
    {
        return QStyle::visualRect(option->direction, option->rect, logical);
    }
};

bool IsComboBoxItem(const QStyleOptionMenuItem *option, const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget))
        return true;
    // Besides a QComboBox widget, a true _q_isComboBoxPopupItem property on the style object marks
    // a combo popup entry.
    return option->styleObject && option->styleObject->property("_q_isComboBoxPopupItem").toBool();
}

// The centre of the item, rounded toward zero whatever the sign of the coordinates.
QPoint CentreOf(const QRect &rect)
{
    // Sums are taken in 64 bits so left + right cannot overflow; left 0 and right 99 give 49, left
    // -3 and right 0 give -1.
    return QPoint(static_cast<int>((std::int64_t(rect.left()) + rect.right()) / 2),
                  static_cast<int>((std::int64_t(rect.top()) + rect.bottom()) / 2));
}

void DrawSeparator(const MenuItem &item, const QColor &lineColour)
{
    const QStyleOptionMenuItem *option = item.option;
    const QRect &rect = option->rect;
    QPainter *painter = item.painter;
    // Window lightened by factor 103 is the same fill DrawBackground gives unselected menu
    // entries.
    painter->fillRect(rect, option->palette.color(QPalette::Window).lighter(103));

    int titleWidth = 0;
    if (!option->text.isEmpty()) {
        painter->setFont(option->font);
        const QRect titleRect(QPoint(rect.left() + kMenuItemMargin, rect.top()),
                              QPoint(rect.right() - kMenuItemMargin, rect.bottom()));
        item.style->proxy()->drawItemText(painter, titleRect, Qt::AlignLeft | Qt::AlignVCenter, option->palette,
                                          item.enabled, option->text, QPalette::Text);
        // The title's advance plus one margin is kept clear of the line.
        titleWidth = option->fontMetrics.horizontalAdvance(option->text) + kMenuItemMargin;
    }
    // A title that leaves no room for the line gets none.
    const int lineLength = rect.right() - rect.left() - 2 * kMenuItemMargin - titleWidth;
    if (lineLength < 0)
        return;
    painter->setPen(lineColour);
    // Right to left, the line runs from the left margin to the title's width short of the right
    // margin; left to right it starts after the title.
    if (option->direction == Qt::RightToLeft)
        painter->drawLine(rect.left() + kMenuItemMargin, item.centre.y(), rect.right() - kMenuItemMargin - titleWidth,
                          item.centre.y());
    else
        painter->drawLine(rect.left() + kMenuItemMargin + titleWidth, item.centre.y(), rect.right() - kMenuItemMargin,
                          item.centre.y());
}

void DrawBackground(const MenuItem &item)
{
    const QRect &rect = item.option->rect;
    const QPalette &palette = item.option->palette;
    QPainter *painter = item.painter;
    // Selected entries get a slightly lighter Highlight fill, a lighter top line and a darker
    // bottom line.
    if (item.selected) {
        const QColor highlight = palette.color(QPalette::Highlight);
        painter->fillRect(rect, highlight.lighter(103));
        painter->setPen(highlight.lighter(110));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(highlight.darker(115));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        // Combo popups take Base; menus take the tinted Window colour shared with separators.
        painter->fillRect(rect, item.comboItem ? palette.color(QPalette::Base)
                                               : palette.color(QPalette::Window).lighter(103));
    }
}

void DrawCheckColumn(const MenuItem &item)
{
    const QStyleOptionMenuItem *option = item.option;
    if (!item.checkable)
        return;
    // Without an icon the column holds an indicator square centred on the entry's centre row;
    // Exclusive entries get a radio button, others a check box, with State_On added when checked.
    if (option->icon.isNull()) {
        QStyleOptionButton indicator;
        indicator.rect = item.Visual(QRect(option->rect.left() + kMenuItemIndicatorLeft,
                                           item.centre.y() - kMenuItemIndicatorSize / 2, kMenuItemIndicatorSize,
                                           kMenuItemIndicatorSize));
        indicator.state = option->checked ? option->state | QStyle::State_On : option->state;
        indicator.palette = option->palette;
        const QStyle::PrimitiveElement element = option->checkType == QStyleOptionMenuItem::Exclusive
                                                     ? QStyle::PE_IndicatorRadioButton
                                                     : QStyle::PE_IndicatorCheckBox;
        item.style->proxy()->drawPrimitive(element, &indicator, item.painter, item.widget);
    } else if (option->checked) {
        // A checked item with an icon shows the icon pressed into a sunken frame.
        const int size = std::max(option->maxIconWidth, kMenuItemCheckColumnMinimum);
        QStyleOption sunken(*option);
        sunken.state |= QStyle::State_Sunken;
        // A square as wide as the check column, one pixel in from the left and centred vertically
        // one pixel low; an unchecked entry with an icon gets no frame.
        sunken.rect = item.Visual(QRect(option->rect.left() + 1, option->rect.top() + (option->rect.height() - size) / 2 + 1,
                                        size, size));
        wzDrawFrame(item.painter, &sunken, item.widget);
    }
}

void DrawIcon(const MenuItem &item)
{
    const QStyleOptionMenuItem *option = item.option;
    const int extent = item.style->pixelMetric(QStyle::PM_SmallIconSize, option, item.widget);
    // A non-positive small-icon size draws no icon.
    if (extent <= 0)
        return;
    // Disabled wins over selected, so a disabled, selected entry takes the Disabled mode.
    QIcon::Mode mode = QIcon::Normal;
    if (!item.enabled)
        mode = QIcon::Disabled;
    else if (item.selected)
        mode = QIcon::Active;
    const QPixmap pixmap = option->icon.pixmap(QSize(extent, extent), mode, option->checked ? QIcon::On : QIcon::Off);
    // The pixmap is centred in the check column, which for combo entries is exactly maxIconWidth
    // wide.
    const QRect column = item.Visual(QRect(option->rect.left(), option->rect.top(), item.checkColumn, option->rect.height()));
    QRect pixmapRect(0, 0, pixmap.width(), pixmap.height());
    pixmapRect.moveCenter(column.center());
    item.painter->setPen(item.textColour);
    const bool pressed = item.checkable && option->checked;
    // Checked, checkable entries move the icon one pixel right and down, into the sunken frame
    // DrawCheckColumn drew.
    item.painter->drawPixmap(pressed ? pixmapRect.topLeft() + QPoint(1, 1) : pixmapRect.topLeft(), pixmap);
}

void DrawText(const MenuItem &item)
{
    const QStyleOptionMenuItem *option = item.option;
    const QRect &rect = option->rect;
    QPainter *painter = item.painter;
    // The text box starts after the check column and a margin, and stops short of the tab width
    // and shortcut margin on the right.
    const QRect textRect(
        QPoint(rect.left() + item.checkColumn + kMenuItemMargin, rect.top() + kMenuItemTextVerticalMargin),
        QPoint(rect.right() - option->tabWidth - kMenuItemShortcutRightMargin,
               rect.bottom() - kMenuItemTextVerticalMargin));
    const QRect visualTextRect = item.Visual(textRect);
    QString text = option->text;

    painter->save();
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine | Qt::AlignLeft;
    if (item.style->styleHint(QStyle::SH_UnderlineShortcut, option, item.widget) == 0)
        flags |= Qt::TextHideMnemonic;
    // Etching applies to disabled entries that are not selected, when the style hint asks for it:
    // a Light copy one pixel down and right, then the text in textColour.
    const bool etched = !item.enabled && !item.selected
                        && item.style->styleHint(QStyle::SH_EtchDisabledText, option, item.widget) != 0;
    const QColor light = option->palette.color(QPalette::Light);

    // Everything after the first tab is the shortcut, drawn from the text box's right edge to the
    // entry's right edge: "Open\tCtrl+O" gives the label "Open" and the shortcut "Ctrl+O".
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        const QRect shortcutRect = item.Visual(QRect(textRect.topRight(), QPoint(rect.right(), textRect.bottom())));
        const QString shortcut = text.mid(tab + 1);
        if (etched) {
            painter->setPen(light);
            painter->drawText(shortcutRect.translated(1, 1), flags, shortcut);
            painter->setPen(item.textColour);
        }
        painter->drawText(shortcutRect, flags, shortcut);
        text = text.left(tab);
    }

    QFont font = option->font;
    // Bold applies to the label only, since it is set after the shortcut is drawn.
    if (option->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    painter->setFont(font);
    if (etched) {
        painter->setPen(light);
        painter->drawText(visualTextRect.translated(1, 1), flags, text);
        painter->setPen(item.textColour);
    }
    // Without etching the pen is the one wzDrawMenuItem set before the call.
    painter->drawText(visualTextRect, flags, text);
    painter->restore();
}

void DrawSubMenuArrow(const MenuItem &item)
{
    const QStyleOptionMenuItem *option = item.option;
    const QRect &rect = option->rect;
    // The arrow square is half the height left after both vertical margins; a non-positive size
    // draws nothing.
    const int dim = (rect.height() - 2 * kMenuItemArrowVerticalMargin) / 2;
    if (dim <= 0)
        return;
    QStyleOptionMenuItem arrow(*option);
    // Vertically centred: a square of 8 in an entry 24 high at y 0 gets a top of 12 - 4 = 8.
    arrow.rect = item.Visual(
        QRect(rect.right() - kMenuItemArrowRightMargin - dim, rect.top() + rect.height() / 2 - dim / 2, dim, dim));
    // Only the enabled bit passes to the arrow; ButtonText carries its colour, HighlightedText
    // when selected.
    arrow.state = item.enabled ? QStyle::State_Enabled : QStyle::State_None;
    arrow.palette.setColor(QPalette::ButtonText,
                           item.selected ? option->palette.color(QPalette::HighlightedText) : item.textColour);
    item.style->proxy()->drawPrimitive(option->direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                                            : QStyle::PE_IndicatorArrowRight,
                                       &arrow, item.painter, item.widget);
}

} // namespace

void wzDrawMenuItem(const QStyle *style, const QStyleOption *option, QPainter *painter, const QWidget *widget,
                    const QColor &controlCornerColour)
{
    const auto *menuItem = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Options that are not menu items draw nothing.
    if (!menuItem)
        return;

    MenuItem item;
    item.style = style;
    item.option = menuItem;
    item.painter = painter;
    item.widget = widget;
    item.textColour = menuItem->palette.brush(QPalette::ButtonText).color();
    item.comboItem = IsComboBoxItem(menuItem, widget);
    item.selected = menuItem->state & QStyle::State_Selected;
    item.enabled = menuItem->state & QStyle::State_Enabled;
    // Entries named "____..." are never checkable, whatever their check type says.
    item.checkable = menuItem->checkType != QStyleOptionMenuItem::NotCheckable
                     && !menuItem->text.startsWith(QLatin1String("____"));
    // At least the minimum and wide enough for the widest icon; combo entries reserve nothing
    // without an icon and exactly maxIconWidth with one.
    item.checkColumn = std::max(menuItem->maxIconWidth, kMenuItemCheckColumnMinimum);
    if (item.comboItem)
        item.checkColumn = menuItem->icon.isNull() ? 0 : menuItem->maxIconWidth;
    item.centre = CentreOf(menuItem->rect);

    painter->save();
    // Separators restore the painter and return before any other part is drawn.
    if (menuItem->menuItemType == QStyleOptionMenuItem::Separator) {
        DrawSeparator(item, controlCornerColour);
        painter->restore();
        return;
    }

    DrawBackground(item);
    // Combo popup entries never show a check indicator or a sunken icon frame.
    if (!item.comboItem)
        DrawCheckColumn(item);
    if (!menuItem->icon.isNull())
        DrawIcon(item);

    // Selected, enabled entries write in HighlightedText; disabled ones keep textColour even when
    // selected.
    painter->setPen(item.selected ? menuItem->palette.color(QPalette::HighlightedText) : item.textColour);
    if (!item.enabled)
        painter->setPen(item.textColour);
    if (!menuItem->text.isEmpty())
        DrawText(item);
    if (menuItem->menuItemType == QStyleOptionMenuItem::SubMenu)
        DrawSubMenuArrow(item);
    painter->restore();
}
