/*
 * Paints a group box from a QStyleOptionGroupBox. wzDrawGroupBox asks the style for the label,
 * check-box and frame rectangles, then paints background, frame, title and check box in that
 * order, each over the one before. The background is always painted; the other parts only when
 * their sub-control bit is set, and the title only with non-empty text. Frame, focus rectangle and
 * check box are drawn through the style's drawPrimitive with fresh options that copy the group
 * box's common fields.
 */
#include "style/complexcontrols.h"

#include "style/controllabels.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QRegion>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace {

bool IsGroupBox(const QObject *object)
{
    // Exact class-name match, so subclasses of QGroupBox do not count as nesting; a null object
    // gives false.
    return object && QString::fromUtf8(object->metaObject()->className()) == QLatin1String("QGroupBox");
}

// Nested group boxes step from lighter than the window, to the window's
// colour, to darker; a disabled one is always the darkest.
QColor BackgroundColour(const QStyleOptionGroupBox &groupBox, const QWidget *widget)
{
    const bool enabled = groupBox.state & QStyle::State_Enabled;
    const QObject *parent = widget ? widget->parent() : nullptr;
    const QColor window = groupBox.palette.window().color();
    // An enabled box not inside another group box is lighter by factor 105 in a light theme and
    // 115 otherwise.
    if (enabled && !IsGroupBox(parent))
        return window.lighter(IsThemeLight() ? 105 : 115);
    const QObject *grandParent = parent ? parent->parent() : nullptr;
    // An enabled box nested one level takes the plain window colour; deeper ones are darkened by
    // factor 110.
    if (enabled && !IsGroupBox(grandParent))
        return window;
    return window.darker(110);
}

void DrawBackground(QPainter *painter, const QStyleOptionGroupBox &groupBox, const QRect &frameRect,
                    const QWidget *widget)
{
    // Inset by one pixel so the fill stays inside the frame's border lines.
    painter->fillRect(frameRect.adjusted(1, 1, -1, -1), BackgroundColour(groupBox, widget));
}

// The frame is clipped so that it does not run through the title.
void DrawFrame(const wzStyle *style, QPainter *painter, const QStyleOptionGroupBox &groupBox,
               const QRect &frameRect, const QRect &titleArea, const QWidget *widget)
{
    QStyleOptionFrame frame;
    // Copies only the common QStyleOption part of the group box; the frame's own fields are set
    // one by one below.
    frame.QStyleOption::operator=(groupBox);
    frame.features = groupBox.features;
    // A font heavier than Medium gives line width 2, which the flat frame draws as a second top
    // line.
    frame.lineWidth = painter->font().weight() > QFont::Medium ? 2 : groupBox.lineWidth;
    frame.midLineWidth = groupBox.midLineWidth;
    frame.rect = frameRect;

    painter->save();
    QRegion region(groupBox.rect);
    if (!groupBox.text.isEmpty())
        region -= titleArea;
    // IntersectClip keeps any clip already on the painter; with no text the whole box stays
    // paintable.
    painter->setClipRegion(region, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, painter, widget);
    painter->restore();
}

QRect TitleArea(const QStyleOptionGroupBox &groupBox, const QRect &textRect, const QRect &checkBoxRect)
{
    if (!(groupBox.subControls & QStyle::SC_GroupBoxCheckBox))
        return textRect;
    // With a check box the title spans it and the text, widened by 4 pixels on the leading side: a
    // check box at x 10 to 22 and text at 27 to 76 give a title from x 6 to 76 left to right.
    const QRect title = checkBoxRect.united(textRect);
    return groupBox.direction == Qt::RightToLeft ? title.adjusted(0, 0, 4, 0) : title.adjusted(-4, 0, 0, 0);
}

// A primitive drawn with the group box's state, palette and direction over
// one of its parts.
template <typename PartOption>
void DrawPartPrimitive(const wzStyle *style, QStyle::PrimitiveElement element, const QStyleOptionGroupBox &groupBox,
                       const QRect &part, QPainter *painter, const QWidget *widget)
{
    PartOption option;
    // Derived fields keep their defaults; only the common fields come from the group box, and rect
    // is then replaced.
    option.QStyleOption::operator=(groupBox);
    option.rect = part;
    style->drawPrimitive(element, &option, painter, widget);
}

void DrawTitle(const wzStyle *style, QPainter *painter, const QStyleOptionGroupBox &groupBox,
               const QRect &textRect, const QWidget *widget)
{
    painter->save();
    if (wzCarriesSearchColour(widget))
        painter->fillRect(textRect, style->searchColour);
    // A valid textColor becomes the pen and NoRole is passed, so drawItemText keeps that pen
    // instead of WindowText.
    const bool ownColour = groupBox.textColor.isValid();
    if (ownColour)
        painter->setPen(groupBox.textColor);
    int alignment = static_cast<int>(groupBox.textAlignment);
    // Mnemonic underlines are hidden unless the style hint asks for them; AlignHCenter is added to
    // the option's own alignment.
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, &groupBox, widget))
        alignment |= Qt::TextHideMnemonic;
    const bool enabled = groupBox.state & QStyle::State_Enabled;
    style->drawItemText(painter, textRect, alignment | Qt::TextShowMnemonic | Qt::AlignHCenter, groupBox.palette,
                       enabled, groupBox.text,
                       ownColour ? QPalette::NoRole : QPalette::WindowText);
    painter->restore();

    // The focus rectangle goes round the text only, after the painter state is restored.
    if (groupBox.state & QStyle::State_HasFocus)
        DrawPartPrimitive<QStyleOptionFocusRect>(style, QStyle::PE_FrameFocusRect, groupBox, textRect, painter, widget);
}

} // namespace

void wzDrawGroupBox(const wzStyle *style, const QStyleOptionGroupBox &groupBox, QPainter *painter,
                    const QWidget *widget)
{
    const QRect textRect = style->subControlRect(QStyle::CC_GroupBox, &groupBox, QStyle::SC_GroupBoxLabel, widget);
    const QRect checkBoxRect =
        style->subControlRect(QStyle::CC_GroupBox, &groupBox, QStyle::SC_GroupBoxCheckBox, widget);
    const QRect frameRect = style->subControlRect(QStyle::CC_GroupBox, &groupBox, QStyle::SC_GroupBoxFrame, widget);

    DrawBackground(painter, groupBox, frameRect, widget);
    if (groupBox.subControls & QStyle::SC_GroupBoxFrame)
        DrawFrame(style, painter, groupBox, frameRect, TitleArea(groupBox, textRect, checkBoxRect), widget);
    if ((groupBox.subControls & QStyle::SC_GroupBoxLabel) && !groupBox.text.isEmpty())
        DrawTitle(style, painter, groupBox, textRect, widget);
    if (groupBox.subControls & QStyle::SC_GroupBoxCheckBox)
        DrawPartPrimitive<QStyleOptionButton>(style, QStyle::PE_IndicatorCheckBox, groupBox, checkBoxRect, painter,
                                              widget);
}
