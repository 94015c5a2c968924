/*
 * Paints a handful of Qt primitive elements itself and hands every other element to the base
 * style. Each handled case checks the option's concrete type with qstyleoption_cast and draws
 * nothing when it does not match, then calls a helper from the anonymous namespace. Push and tool
 * button panels go to wzDrawButtonPanel with a name and pressed and hover flags. The dock-widget
 * resize handle and the non-flat group-box frame are re-issued through proxy() as other elements.
 * Helpers that change pen, brush or render hints save and restore the painter around that.
 */
#include "style/wzstyle.h"

#include "style/controlcolours.h"
#include "style/drawinghelpers.h"
#include "style/indicatorpictures.h"
#include "style/panels.h"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace {

// Window colour passed through QColor::lighter with factor 178, which multiplies the HSV value by
// 1.78: a value of 100 becomes 178, and a value pushed past 255 is capped with the saturation
// lowered instead.
QColor BorderColour(const QPalette &palette)
{
    return palette.color(QPalette::Window).lighter(178);
}

// Width 0 makes a cosmetic pen, one device pixel wide under any transform; square caps extend each
// line half a pen width past its ends.
QPen HairlinePen(const QBrush &brush)
{
    return QPen(brush, 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Only the top border is drawn; a lineWidth above 1 adds a second line one pixel below.
// wzDrawGroupBox's frame sets lineWidth to 2 when the painter's font is heavier than Medium.
void DrawFlatGroupBoxFrame(const QStyleOptionFrame *frame, QPainter *painter)
{
    const QRect &rect = frame->rect;
    painter->save();
    painter->setPen(BorderColour(frame->palette));
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    if (frame->lineWidth > 1)
        painter->drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
    painter->restore();
}

// True for a widget whose parent is a spin box; a null widget gives false. PE_PanelLineEdit then
// paints nothing for it.
bool IsSpinBoxEditor(const QWidget *widget)
{
    return widget && qobject_cast<const QAbstractSpinBox *>(widget->parent());
}

// The Base fill with a one-pixel edge of the same brush, corners left out.
void DrawLineEditPanel(const QStyleOption *option, QPainter *painter)
{
    const QRect &rect = option->rect;
    const int left = rect.left();
    const int right = rect.right();
    const int top = rect.top();
    const int bottom = rect.bottom();
    // Base brush with any gradient rebuilt to run top to bottom over this panel; the brush origin
    // set next keeps pattern and texture brushes aligned with the panel's corner.
    const QBrush brush = wzMapBrushToRect(option->palette.base(), QRectF(rect));

    // The edges leave the corners out, so a panel of one or two pixels across
    // has no edge along that side.
    painter->save();
    painter->setBrushOrigin(left, top);
    // For a 10 x 6 rectangle at the origin the fill covers (1,1) to (8,4), the side edges run
    // along x 0 and 9 for y 1 to 4, the top and bottom edges along y 0 and 5 for x 1 to 8, and the
    // four corner pixels stay unpainted.
    wzFillRect(painter, QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)), brush);
    painter->setPen(HairlinePen(brush));
    if (rect.height() > 2) {
        painter->drawLine(left, top + 1, left, bottom - 1);
        painter->drawLine(right, top + 1, right, bottom - 1);
    }
    if (rect.width() > 2) {
        painter->drawLine(left + 1, top, right - 1, top);
        painter->drawLine(left + 1, bottom, right - 1, bottom);
    }
    painter->restore();
}

// The 9 x 9 box with a minus sign, or a plus sign while the item is closed.
void DrawExpander(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const QPalette &palette = option->palette;
    const QColor window = palette.color(QPalette::Window);
    const QColor border = BorderColour(palette);
    const QColor background = widget ? palette.color(widget->backgroundRole()) : window;
    const QPoint centre = option->rect.center();
    // Four pixels either side of the centre give the nine-pixel box; its border lines below leave
    // the corners out.
    const int left = centre.x() - 4;
    const int right = centre.x() + 4;
    const int top = centre.y() - 4;
    const int bottom = centre.y() + 4;

    painter->save();
    painter->setPen(border);
    painter->drawLine(left + 1, top, right - 1, top);
    painter->drawLine(left + 1, bottom, right - 1, bottom);
    painter->drawLine(left, top + 1, left, bottom - 1);
    painter->drawLine(right, top + 1, right, bottom - 1);
    // Each corner pixel takes a half-and-half mix of background and border: a background channel
    // of 200 and a border channel of 100 give 100 * 50 / 100 + 200 * 50 / 100 = 150.
    painter->setPen(wzMixColors(background, border, 50));
    const QPoint corners[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    painter->drawPoints(corners, 4);
    if (palette.base().style() != Qt::SolidPattern)
        wzFillRect(painter, QRect(QPoint(left + 1, top + 1), QPoint(left + 7, top + 7)), palette.base());
    // The sign is drawn halfway between Window and Text: a five-pixel stroke across the centre,
    // plus a five-pixel vertical stroke when State_Open is not set.
    painter->setPen(wzMixColors(window, palette.color(QPalette::Text), 50));
    painter->drawLine(centre.x() - 2, centre.y(), centre.x() + 2, centre.y());
    if (!(option->state & QStyle::State_Open))
        painter->drawLine(centre.x(), centre.y() - 2, centre.x(), centre.y() + 2);
    painter->restore();
}

// Dotted lines from the item to its siblings and parent, and the expander.
void DrawBranch(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const QRect &rect = option->rect;
    const QStyle::State state = option->state;
    // For a 20 x 20 rect at the origin midX and midY are 10, so the item line runs from (10,10) to
    // (19,10), or from (0,10) to (9,10) right to left.
    const int midX = rect.left() + rect.width() / 2;
    const int midY = rect.top() + rect.height() / 2;
    // Dense4Pattern covers half the pixels in a checker pattern, which gives the lines their
    // dotted look.
    const QBrush lineBrush(option->palette.color(QPalette::Dark), Qt::Dense4Pattern);

    if (state & QStyle::State_Item) {
        const bool rightToLeft = option->direction == Qt::RightToLeft;
        wzFillRect(painter,
                   rightToLeft ? QRect(QPoint(rect.left(), midY), QPoint(midX - 1, midY))
                               : QRect(QPoint(midX, midY), QPoint(rect.right(), midY)),
                   lineBrush);
    }
    if (state & QStyle::State_Sibling)
        wzFillRect(painter, QRect(QPoint(midX, midY), QPoint(midX, rect.bottom())), lineBrush);
    // The upper half of the vertical line, from the top edge to the row above the centre, links
    // this row to the one above whenever any of these flags is set.
    if (state & (QStyle::State_Open | QStyle::State_Children | QStyle::State_Item | QStyle::State_Sibling))
        wzFillRect(painter, QRect(QPoint(midX, rect.top()), QPoint(midX, midY - 1)), lineBrush);
    if (state & QStyle::State_Children)
        DrawExpander(option, painter, widget);
}

void DrawCheckBox(const QStyleOptionButton *button, QPainter *painter)
{
    const QPalette &palette = button->palette;
    const QStyle::State state = button->state;
    // Enabled boxes take Button lightened twice, by factors 200 then 130; disabled ones take the
    // Window colour.
    const QColor fill = state & QStyle::State_Enabled ? palette.color(QPalette::Button).lighter(200).lighter(130)
                                                      : palette.color(QPalette::Window);
    painter->save();
    painter->setBrush(fill);
    painter->setPen(HairlinePen(wzButtonShade(palette.color(QPalette::Button)).lighter(110)));
    // drawRect with a pen outlines one pixel past the right and bottom of its rectangle, so
    // shrinking by one keeps the border inside button->rect.
    painter->drawRect(button->rect.adjusted(0, 0, -1, -1));
    // A box pressed while unchecked already shows the full mark; NoChange picks the partial mark.
    if (state & (QStyle::State_On | QStyle::State_NoChange | QStyle::State_Sunken)) {
        const QImage mark(state & QStyle::State_NoChange ? partialMarkDarkPicture : checkMarkDarkPicture);
        QRect target = button->rect;
        // A box larger than the 13-pixel mark gets it at natural size, one pixel in from the left
        // or top; otherwise the mark is scaled to the rectangle. A 16 x 16 box at the origin gives
        // a target at (1,1), 13 x 13.
        if (target.width() > mark.width()) {
            target.setLeft(target.left() + 1);
            target.setWidth(mark.width());
        }
        if (target.height() > mark.height()) {
            target.setTop(target.top() + 1);
            target.setHeight(mark.height());
        }
        painter->drawImage(target, mark);
    }
    painter->restore();
}

void DrawRadioButton(const QStyleOption *option, QPainter *painter)
{
    const QRect &rect = option->rect;
    const QStyle::State state = option->state;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, QImage(radioRingDarkPicture));
    if (state & QStyle::State_On) {
        painter->drawImage(rect, QImage(radioDotPicture));
    } else if (state & QStyle::State_Sunken) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(option->palette.color(QPalette::Button).darker(110));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

void DrawHeaderArrow(const QStyleOptionHeader *header, QPainter *painter)
{
    if (header->sortIndicator == QStyleOptionHeader::None)
        return;
    const QImage arrow(header->sortIndicator == QStyleOptionHeader::SortUp ? sortUpPicture : sortDownPicture);
    const QPoint centre = header->rect.center();
    // Centres the picture on rect.center(): for the 11 x 10 arrow the offsets are (11 - 1) / 2 = 5
    // and (10 - 1) / 2 = 4, so a 100 x 20 section at the origin, centre (49,9), gets it at (44,5).
    painter->drawImage(QPoint(centre.x() - (arrow.width() - 1) / 2, centre.y() - (arrow.height() - 1) / 2), arrow);
}

// Hover counts only on enabled controls, so disabled buttons never take the hover look.
bool Hovered(const QStyleOption *option)
{
    return (option->state & QStyle::State_Enabled) && (option->state & QStyle::State_MouseOver);
}

} // namespace

void wzStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    // Nothing to draw from, and fusion would dereference the missing option.
    if (!option)
        return;
    switch (element) {
    // Plain frames paint nothing in this style.
    case PE_Frame:
        return;
    case PE_FrameGroupBox:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            if (frame->features & QStyleOptionFrame::Flat) {
                DrawFlatGroupBoxFrame(frame, painter);
            } else {
                // A copy without Sunken and HasFocus, so the frame drawn for a group box never
                // looks pressed or focused.
                QStyleOptionFrame plain = *frame;
                plain.state &= ~(State_Sunken | State_HasFocus);
                proxy()->drawPrimitive(PE_Frame, &plain, painter, widget);
            }
        }
        return;
    case PE_PanelButtonCommand:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Default and auto-default buttons get the name "pushbutton-1", all others
            // "pushbutton-0"; Sunken or On counts as pressed, so checked toggle buttons stay
            // pressed.
            const bool isDefault
                = button->features & (QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
            wzDrawButtonPanel(QStringLiteral("pushbutton-%1").arg(isDefault ? 1 : 0),
                              button->state & (State_Sunken | State_On), Hovered(button), button, painter);
        }
        return;
    case PE_PanelButtonTool:
        // A panel is drawn unless the button is auto-raise and neither enabled nor on: an
        // auto-raise button that is disabled and unchecked gets none, an enabled auto-raise one
        // gets a panel.
        if ((option->state & (State_Enabled | State_On)) || !(option->state & State_AutoRaise))
            wzDrawButtonPanel(QStringLiteral("toolbutton-"), option->state & State_Sunken, Hovered(option), option,
                              painter);
        return;
    case PE_PanelLineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // An empty rectangle is skipped, since the panel's inner rectangle would be inverted;
            // spin-box editors are skipped as well.
            if (!IsSpinBoxEditor(widget) && !frame->rect.isEmpty())
                DrawLineEditPanel(frame, painter);
        }
        return;
    case PE_IndicatorBranch:
        DrawBranch(option, painter, widget);
        return;
    case PE_IndicatorCheckBox:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            DrawCheckBox(button, painter);
        return;
    case PE_IndicatorRadioButton:
        DrawRadioButton(option, painter);
        return;
    case PE_IndicatorDockWidgetResizeHandle: {
        QStyleOption handle = *option;
        // State_Horizontal is flipped, so a horizontal handle is drawn as a splitter without that
        // flag and the other way round.
        handle.state ^= State_Horizontal;
        proxy()->drawControl(CE_Splitter, &handle, painter, widget);
        return;
    }
    case PE_IndicatorHeaderArrow:
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option))
            DrawHeaderArrow(header, painter);
        return;
    default:
        // Every element not handled above goes to the base style unchanged.
        baseStyle()->drawPrimitive(element, option, painter, widget);
    }
}
