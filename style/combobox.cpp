/*
 * Paints whole combo boxes through a picture cache. wzDrawComboBox builds a key from the option
 * and the target's device pixel ratio, paints a picture with PaintPicture only when QPixmapCache
 * has no entry for that key, and draws it at the box's top-left corner. PaintPicture works on a
 * copy of the option moved to the origin so that subControlRect answers in the picture's
 * coordinates, and paints in order: the base fill under the edit field, the frame or panel, the
 * separator, the arrow button and, for non-editable boxes, the keyboard focus frame. Anything the
 * picture depends on has to be in the key, or an outdated picture is reused.
 */
#include "style/complexcontrols.h"

#include "style/complexcolours.h"
#include "style/drawinghelpers.h"
#include "style/wzstyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionComboBox>

namespace {

// Colour 1 is replaced by the text colour before the arrow is drawn.
const char *const kArrowPicture[] = {
    "7 4 2 1",
    "  c None",
    "* c #BFBFBF",
    "*******",
    " ***** ",
    "  ***  ",
    "   *   ",
};

// The key text keeps the short form for the usual box (left to right, at
// device pixel ratio 1, with every sub-control and a frame) and adds what
// tells the other pictures apart.
QString CacheKey(const QStyleOptionComboBox &comboBox, qreal devicePixelRatio)
{
    // wzPixmapCacheKey already covers the state bits, active sub-controls, palette and size; the
    // suffixes below add the rest. An enabled, editable box drawn at ratio 2, for example, gets
    // "-editable-enabled-dpr2" appended.
    QString key = wzPixmapCacheKey(QStringLiteral("combobox"), &comboBox, comboBox.rect.size());
    if (comboBox.state & QStyle::State_On)
        key += QLatin1String("-sunken");
    if (comboBox.editable)
        key += QLatin1String("-editable");
    if (comboBox.state & QStyle::State_Enabled)
        key += QLatin1String("-enabled");
    if (comboBox.direction == Qt::RightToLeft)
        key += QLatin1String("-righttoleft");
    // The sub-control mask is written as a number, and only when it is not SC_All.
    if (comboBox.subControls != QStyle::SC_All)
        key += QStringLiteral("-subcontrols%1").arg(static_cast<uint>(comboBox.subControls));
    if (!comboBox.frame)
        key += QLatin1String("-frameless");
    if (!qFuzzyCompare(devicePixelRatio, 1.0))
        key += QStringLiteral("-dpr%1").arg(devicePixelRatio);
    return key;
}

// The frame or button option behind the whole box, in the picture's own
// coordinates, keeping only the enabled and hover flags.
template <typename Panel>
Panel PanelOption(const QStyleOptionComboBox &comboBox, const QRect &pictureRect, bool sunken)
{
    Panel panel;
    panel.QStyleOption::operator=(comboBox);
    panel.rect = pictureRect;
    // Masking drops focus, On and every other flag, so the panel never draws its own focus; a
    // sunken box instead loses hover and gains State_Sunken.
    panel.state &= QStyle::State_Enabled | QStyle::State_MouseOver;
    if (sunken) {
        panel.state &= ~QStyle::State_MouseOver;
        panel.state |= QStyle::State_Sunken;
    }
    return panel;
}

// The line between the edit field and the arrow button.
void DrawSeparator(QPainter *painter, const QStyleOptionComboBox &comboBox, const wzComplexColours &colours,
                   const QRect &arrowRect, bool sunken)
{
    const bool rightToLeft = comboBox.direction == Qt::RightToLeft;
    if (comboBox.editable) {
        painter->setPen(colours.buttonShade.lighter(110));
        // Editable: the line is at the arrow rect's left edge, or in right-to-left at its right
        // edge, one pixel further in when not sunken; it stops two pixels short of top and bottom.
        const int x = !rightToLeft ? arrowRect.left() : (sunken ? arrowRect.right() : arrowRect.right() - 1);
        painter->drawLine(x, arrowRect.top() + 2, x, arrowRect.bottom() - 2);
    } else {
        painter->setPen(sunken ? colours.buttonShade.lighter(110) : colours.buttonDark.darker(102));
        // Non-editable: the line is one pixel outside the arrow rect on its inner side, four
        // pixels short of top and bottom, and its colour follows the sunken state.
        const int x = rightToLeft ? arrowRect.right() + 1 : arrowRect.left() - 1;
        painter->drawLine(x, arrowRect.top() + 4, x, arrowRect.bottom() - 4);
    }
}

void DrawArrowButton(const wzStyle *style, QPainter *painter, const QStyleOptionComboBox &comboBox,
                     const QRect &arrowRect, bool sunken, const QWidget *widget)
{
    // The image is rebuilt from the picture on each call, so the colour set below changes only
    // this copy.
    QImage arrow(kArrowPicture);
    arrow.setColor(1, comboBox.palette.windowText().color().rgba());

    QStyleOptionButton button;
    button.QStyleOption::operator=(comboBox);
    // The arrow panel looks pressed only when the box is open (sunken comes from State_On); the
    // box's own State_Sunken flag is dropped otherwise.
    if (!sunken)
        button.state &= ~QStyle::State_Sunken;
    button.rect = arrowRect;
    style->proxy()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, painter, widget);

    const QPoint centre = arrowRect.center();
    // Centred by halving the 7 by 4 image: its top-left is 3 pixels left of and 2 pixels above the
    // arrow rect's centre.
    painter->drawImage(QPoint(centre.x() - arrow.width() / 2, centre.y() - arrow.height() / 2), arrow);
}

void DrawFocus(const wzStyle *style, QPainter *painter, const QStyleOptionComboBox &copy, const QWidget *widget)
{
    QStyleOptionFocusRect focus;
    // The edit field minus 2 pixels at top and bottom, narrowed by one pixel on the right, or
    // widened by one in right-to-left.
    focus.rect = style->subControlRect(QStyle::CC_ComboBox, &copy, QStyle::SC_ComboBoxEditField, widget)
                     .adjusted(0, 2, copy.direction == Qt::RightToLeft ? 1 : -1, -2);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

QPixmap PaintPicture(const wzStyle *style, const QStyleOptionComboBox &comboBox, qreal devicePixelRatio,
                     const QWidget *widget)
{
    const bool sunken = comboBox.state & QStyle::State_On;
    const bool enabled = comboBox.state & QStyle::State_Enabled;
    // Focus counts only on an enabled box.
    const bool focus = enabled && (comboBox.state & QStyle::State_HasFocus);
    const wzComplexColours colours(comboBox.palette);

    // Painted at the target's pixel density, so that it is not scaled up there.
    QPixmap picture(comboBox.rect.size() * devicePixelRatio);
    // A 120 by 24 box at ratio 2 gets a 240 by 48 pixmap, while the painter still works in 120 by
    // 24 logical coordinates.
    picture.setDevicePixelRatio(devicePixelRatio);
    // A transparent start, so whatever the frame leaves unpainted shows the background where the
    // picture is drawn.
    picture.fill(QColor(0, 0, 0, 0));
    QPainter painter(&picture);
    const QRect pictureRect(0, 0, comboBox.rect.width(), comboBox.rect.height());
    QStyleOptionComboBox copy = comboBox;
    // Every subControlRect call uses this copy at the origin; comboBox keeps the widget rect.
    copy.rect = pictureRect;

    const QRect arrowRect = style->subControlRect(QStyle::CC_ComboBox, &copy, QStyle::SC_ComboBoxArrow, widget);
    const QRect editRect = style->subControlRect(QStyle::CC_ComboBox, &copy, QStyle::SC_ComboBoxEditField, widget);

    // The base fill reaches two pixels left of the edit field and lies under the frame drawn next.
    painter.fillRect(editRect.adjusted(-2, 0, 0, 0), comboBox.palette.base());
    if (comboBox.editable) {
        const auto panel = PanelOption<QStyleOptionFrame>(comboBox, pictureRect, sunken);
        style->drawPrimitive(QStyle::PE_Frame, &panel, &painter, widget);
        // An editable box gets both the frame and the command panel over the whole picture.
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &painter, widget);
        if (comboBox.direction != Qt::RightToLeft)
            painter.fillRect(QRect(editRect.left() - 1, editRect.top() + 1, editRect.left(), editRect.bottom() - 3),
                             comboBox.palette.base());
    } else {
        const auto panel = PanelOption<QStyleOptionButton>(comboBox, pictureRect, sunken);
        style->drawPrimitive(QStyle::PE_Frame, &panel, &painter, widget);
    }

    DrawSeparator(&painter, comboBox, colours, arrowRect, sunken);
    if (comboBox.subControls & QStyle::SC_ComboBoxArrow)
        DrawArrowButton(style, &painter, comboBox, arrowRect, sunken, widget);
    // The focus frame is drawn only for keyboard focus changes, and never for editable boxes.
    if (focus && (comboBox.state & QStyle::State_KeyboardFocusChange) && !comboBox.editable)
        DrawFocus(style, &painter, copy, widget);

    // Painting is finished before the pixmap is returned and cached.
    painter.end();
    return picture;
}

} // namespace

void wzDrawComboBox(const wzStyle *style, const QStyleOptionComboBox &comboBox, QPainter *painter,
                    const QWidget *widget)
{
    // A painter without a device paints at ratio 1.
    const qreal devicePixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    const QString key = CacheKey(comboBox, devicePixelRatio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = PaintPicture(style, comboBox, devicePixelRatio, widget);
        // A miss paints once; later draws with the same key reuse this picture.
        QPixmapCache::insert(key, picture);
    }
    // The picture carries its ratio, so its logical size matches comboBox.rect and it lands at the
    // box's top-left corner.
    painter->drawPixmap(comboBox.rect.topLeft(), picture);
}
