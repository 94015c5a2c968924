/*
 * Paints a spin box's frame, the outline of its step buttons and their symbols. With NoButtons
 * only a Base fill is painted. Otherwise the edit field gets wzStyle::DrawPartialFrame, open
 * toward the buttons, and the buttons get a one-pixel outline in translucent Shadow with softened
 * far corners, mirrored by a second function for right-to-left. The plus and minus or arrow
 * symbols are painted last. Every rectangle comes from the proxy style's subControlRect.
 */
#include "style/complexcontrols.h"

#include "style/brushes.h"
#include "style/drawinghelpers.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QStyleOptionSpinBox>

namespace {

// The palette's Shadow brush over the step buttons, made translucent.
QBrush ShadowBrush(const QPalette &palette, const QRect &buttons, double alpha)
{
    QBrush brush = wzMapBrushToRect(palette.shadow(), QRectF(buttons));
    wzBrushSetAlpha(&brush, alpha);
    return brush;
}

// A spin box without buttons is only its Base fill, two pixels in.
void DrawBaseOnly(const QStyleOptionSpinBox &spinBox, QPainter *painter)
{
    // Example for a 100x20 rect at the origin: the Base brush is mapped over a 98x18 area at (1,1)
    // with its origin there, and the fill covers (2,2) to (97,17).
    const QRect &r = spinBox.rect;
    const QBrush base = wzMapBrushToRect(spinBox.palette.base(),
                                         QRectF(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2));
    painter->setBrushOrigin(r.left() + 1, r.top() + 1);
    painter->fillRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2)), base);
}

// The outline of the step buttons (u up, d down, b both), closed toward the
// edit field by the partial frame.
void DrawButtonOutline(QPainter *painter, const QRect &u, const QRect &d, const QRect &b,
                       const QBrush &border, const QBrush &corner)
{
    // The left side spans all but one pixel at each end and the right side all but two, and the
    // line at u's bottom divides the buttons. The right-hand corners are cut: a border point sits
    // inside each, and the fainter corner brush fills the two pixels beside it.
    painter->setPen(QPen(border, 0));
    painter->drawLine(b.left(), b.top() + 1, b.left(), b.bottom() - 1);
    painter->drawLine(u.left(), u.top(), u.right() - 2, u.top());
    painter->drawLine(u.left() + 1, u.bottom(), u.right() - 1, u.bottom());
    painter->drawLine(d.left(), d.bottom(), d.right() - 2, d.bottom());
    painter->drawLine(b.right(), b.top() + 2, b.right(), b.bottom() - 2);
    painter->drawPoint(u.right() - 1, u.top() + 1);
    painter->drawPoint(d.right() - 1, d.bottom() - 1);

    painter->setPen(QPen(corner, 0));
    painter->drawPoint(u.right() - 1, u.top());
    painter->drawPoint(u.right(), u.top() + 1);
    painter->drawPoint(u.right(), d.bottom() - 1);
    painter->drawPoint(u.right() - 1, d.bottom());
}

void DrawButtonOutlineRightToLeft(QPainter *painter, const QRect &u, const QRect &d, const QRect &b,
                                  const QBrush &border, const QBrush &corner)
{
    // Mirror of DrawButtonOutline: left and right swap, so the cut corners are on the left.
    painter->setPen(QPen(border, 0));
    painter->drawLine(b.right(), b.top() + 1, b.right(), b.bottom() - 1);
    painter->drawLine(u.right(), u.top(), u.left() + 2, u.top());
    painter->drawLine(u.right() - 1, u.bottom(), u.left() + 1, u.bottom());
    painter->drawLine(d.right(), d.bottom(), d.left() + 2, d.bottom());
    painter->drawLine(b.left(), b.top() + 2, b.left(), b.bottom() - 2);
    painter->drawPoint(u.left() + 1, u.top() + 1);
    painter->drawPoint(d.left() + 1, d.bottom() - 1);

    painter->setPen(QPen(corner, 0));
    painter->drawPoint(u.left() + 1, u.top());
    painter->drawPoint(u.left(), u.top() + 1);
    painter->drawPoint(u.left(), d.bottom() - 1);
    painter->drawPoint(u.left() + 1, d.bottom());
}

// Symbols are drawn around c: the plus is a 5x5 cross and the minus its 5-pixel bar. The up arrow
// has rows 1, 3, 5 and 7 wide from c.y - 2 to c.y + 1, and the down arrow mirrors it from c.y - 1
// to c.y + 2.
void DrawPlus(QPainter *painter, const QPoint &c)
{
    painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
}

void DrawMinus(QPainter *painter, const QPoint &c)
{
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
}

void DrawArrowUp(QPainter *painter, const QPoint &c)
{
    painter->drawPoint(c.x(), c.y() - 2);
    painter->drawLine(c.x() - 1, c.y() - 1, c.x() + 1, c.y() - 1);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    painter->drawLine(c.x() - 3, c.y() + 1, c.x() + 3, c.y() + 1);
}

void DrawArrowDown(QPainter *painter, const QPoint &c)
{
    painter->drawLine(c.x() - 3, c.y() - 1, c.x() + 3, c.y() - 1);
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    painter->drawLine(c.x() - 1, c.y() + 1, c.x() + 1, c.y() + 1);
    painter->drawPoint(c.x(), c.y() + 2);
}

// The centre of a step button; a pressed button's symbol moves down and right.
QPoint SymbolCentre(const QRect &button, bool pressed)
{
    // Example: a button from (80,2) to (96,10) centres its symbol at (88,6), or at (89,7) while
    // pressed.
    return pressed ? button.center() + QPoint(1, 1) : button.center();
}

void DrawSymbols(const QStyleOptionSpinBox &spinBox, QPainter *painter, const QRect &up, const QRect &down,
                 const QRect &buttons)
{
    // Sunken or On counts as pressed, but only the button that is the active sub-control shifts
    // its symbol. Each symbol is drawn only if its sub-control is requested, with a cosmetic pen
    // of ButtonText mapped over both buttons.
    const bool pressed = spinBox.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool upActive = pressed && (spinBox.activeSubControls & QStyle::SC_SpinBoxUp);
    const bool downActive = pressed && (spinBox.activeSubControls & QStyle::SC_SpinBoxDown);
    const bool plusMinus = spinBox.buttonSymbols == QAbstractSpinBox::PlusMinus;

    painter->setPen(QPen(wzMapBrushToRect(spinBox.palette.buttonText(), QRectF(buttons)), 0));
    if (spinBox.subControls & QStyle::SC_SpinBoxUp)
        (plusMinus ? DrawPlus : DrawArrowUp)(painter, SymbolCentre(up, upActive));
    if (spinBox.subControls & QStyle::SC_SpinBoxDown)
        (plusMinus ? DrawMinus : DrawArrowDown)(painter, SymbolCentre(down, downActive));
}

} // namespace

void wzDrawSpinBox(const wzStyle *style, const QStyleOptionSpinBox &spinBox, QPainter *painter,
                   const QWidget *widget)
{
    const QStyle *proxy = style->proxy();
    const QRect up = proxy->subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxUp, widget);
    const QRect down = proxy->subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxDown, widget);
    const QRect buttons = up.united(down);
    // The border uses 40% alpha Shadow and the corner points 25%, both mapped over the union of
    // the two buttons.
    const QBrush corner = ShadowBrush(spinBox.palette, buttons, 0.25);
    const QBrush border = ShadowBrush(spinBox.palette, buttons, 0.4);

    if (spinBox.buttonSymbols == QAbstractSpinBox::NoButtons) {
        DrawBaseOnly(spinBox, painter);
        return;
    }

    const QRect editField = proxy->subControlRect(QStyle::CC_SpinBox, &spinBox, QStyle::SC_SpinBoxEditField, widget);
    // The partial frame goes first, so the button outline and then the symbols are painted over
    // it.
    style->DrawPartialFrame(painter, &spinBox, editField, widget);

    if (spinBox.direction == Qt::RightToLeft)
        DrawButtonOutlineRightToLeft(painter, up, down, buttons, border, corner);
    else
        DrawButtonOutline(painter, up, down, buttons, border, corner);
    DrawSymbols(spinBox, painter, up, down, buttons);
}
