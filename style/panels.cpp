/*
 * Paints bevelled button panels, the one-pixel outline frame and the sunken edit field frame
 * beside spin box step buttons. wzDrawButtonPanel paints a raised panel (vertical gradient, bevel
 * lines and, on hover, a highlight glow) or a sunken one (flat lighter Window). It paints either
 * straight onto the painter or once into an image, which is stored in QPixmapCache under a key
 * from wzPixmapCacheKey and then copied to the rect's top-left. wzStyle::DrawPartialFrame reuses
 * PE_PanelLineEdit through a clip that leaves one side open, then adds the focus lines.
 */
#include "style/panels.h"

#include "style/brushes.h"
#include "style/drawinghelpers.h"
#include "style/wzstyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>

namespace {

// A top-to-bottom gradient over rect.
QBrush PanelGradient(const QColor &top, const QColor &bottom, const QRect &rect)
{
    QLinearGradient gradient;
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return wzMapBrushToRect(QBrush(gradient), QRectF(rect));
}

// Width 0 makes a cosmetic pen, one device pixel wide under any transform.
QPen EdgePen(const QBrush &brush, qreal width)
{
    return QPen(brush, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void PaintSunkenPanel(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    // The fill is Window 25% lighter with the brush origin one pixel in, and it spares the
    // right-most column.
    painter->setBrushOrigin(rect.left() + 1, rect.top() + 1);
    wzFillRect(painter, rect.adjusted(0, 0, -1, 0), palette.color(QPalette::Window).lighter(125));
}

// Three pairs of highlight lines inside the edges, fading inward.
void PaintHoverGlow(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    // The highlight is mapped over rect once, and each pen copies it with its own alpha: 0.7 one
    // pixel inside top and bottom, 0.45 two pixels inside, and 0.075 for the side columns.
    const QBrush highlight = wzMapBrushToRect(palette.highlight(), QRectF(rect));
    const auto glowPen = [&highlight](double alpha) {
        QBrush brush = highlight;
        wzBrushSetAlpha(&brush, alpha);
        return EdgePen(brush, 0);
    };
    const int left = rect.left() + 1;
    const int right = rect.right() - 1;
    const int top = rect.top();
    const int bottom = rect.bottom();

    painter->setPen(glowPen(0.7));
    painter->drawLine(QLine(left, top + 1, right, top + 1));
    painter->drawLine(QLine(left, bottom - 1, right, bottom - 1));
    painter->setPen(glowPen(0.45));
    painter->drawLine(QLine(left, top + 2, right, top + 2));
    painter->drawLine(QLine(left, bottom - 2, right, bottom - 2));
    painter->setPen(glowPen(0.075));
    painter->drawLine(QLine(left, top + 2, left, bottom - 2));
    painter->drawLine(QLine(right, top + 2, right, bottom - 2));
}

void PaintRaisedPanel(QPainter *painter, const QRect &rect, const QPalette &palette, bool hover)
{
    // Base is Window 15% lighter; hovering blends the highlight into both gradient ends instead of
    // using plain lighter and darker base.
    const QColor base = palette.color(QPalette::Window).lighter(115);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QBrush fill = hover ? PanelGradient(wzMixColors(highlight, base.lighter(104), 6),
                                              wzMixColors(highlight, base.darker(110), 6), rect)
                              : PanelGradient(base.lighter(114), base.darker(110), rect);
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();

    // The fill spares the right-most column, so the right edge line goes at right - 1. The top and
    // bottom lines stop a pixel short of each side and the side lines a pixel short of top and
    // bottom, so the corner pixels keep only the fill.
    wzFillRect(painter, rect.adjusted(0, 0, -1, 0), fill);
    painter->setPen(EdgePen(wzBrushLight(fill, 107), 0));
    painter->drawLine(QLineF(left + 1, top, right - 1, top));
    painter->setPen(EdgePen(wzBrushDark(fill, 110), 0));
    painter->drawLine(QLineF(left + 1, bottom, right - 1, bottom));
    painter->setPen(EdgePen(PanelGradient(base.lighter(105), base, rect), 1));
    painter->drawLine(QLineF(left, top + 1, left, bottom - 1));
    painter->setPen(EdgePen(PanelGradient(base, base.darker(110), rect), 1));
    painter->drawLine(QLineF(right - 1, top + 1, right - 1, bottom - 1));
    if (hover)
        PaintHoverGlow(painter, rect, palette);
}

void PaintButtonPanel(QPainter *painter, const QRect &rect, const QPalette &palette, bool sunken, bool hover)
{
    painter->save();
    if (sunken)
        PaintSunkenPanel(painter, rect, palette);
    else
        PaintRaisedPanel(painter, rect, palette, hover);
    painter->restore();
}

bool OnlyTranslates(const QPainter *painter)
{
    // QTransform's type values rise from none through translate, scale, rotate and shear to
    // project, so an OR of both types no greater than TxTranslate means neither transform does
    // more than move.
    const int types = painter->deviceTransform().type() | painter->worldTransform().type();
    return types <= QTransform::TxTranslate;
}

} // namespace

void wzDrawButtonPanel(const QString &keyText, bool sunken, bool hover, const QStyleOption *option,
                       QPainter *painter)
{
    const QRect &rect = option->rect;
    if (rect.isEmpty())
        return;
    // A cached pixmap would be scaled or turned as an image, so such a painter gets the panel
    // painted directly.
    if (!OnlyTranslates(painter)) {
        PaintButtonPanel(painter, rect, option->palette, sunken, hover);
        return;
    }
    const QString key = wzPixmapCacheKey(keyText, option, rect.size());
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        // The transparent fill keeps the unpainted right column see-through; the panel is painted
        // at the origin and placed by drawPixmap below.
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter imagePainter(&image);
        PaintButtonPanel(&imagePainter, QRect(QPoint(0, 0), rect.size()), option->palette, sunken, hover);
        imagePainter.end();
        panel = QPixmap::fromImage(image);
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(QPointF(rect.topLeft()), panel);
}

void wzDrawFrame(QPainter *painter, const QStyleOption *option, const QWidget *widget)
{
    const QRect &rect = option->rect;
    if (rect.isEmpty())
        return;
    const QPalette &palette = option->palette;
    const QColor background = palette.color(widget ? widget->backgroundRole() : QPalette::Window);
    const int left = rect.left();
    const int right = rect.right();
    const int top = rect.top();
    const int bottom = rect.bottom();

    painter->save();
    painter->setPen(palette.color(QPalette::Button).darker(200));
    // Example for a rect from (0,0) to (9,9): the dark top line runs x 2 to 7 and the dark left
    // line y 2 to 7, plus a dark point at (1,1); the bottom and right lines and the other three
    // inner corners are light.
    painter->drawLine(left + 2, top, right - 2, top);
    painter->drawLine(left, top + 2, left, bottom - 2);
    painter->drawPoint(left + 1, top + 1);

    painter->setPen(palette.color(QPalette::Button).lighter(150));
    painter->drawLine(left + 2, bottom, right - 2, bottom);
    painter->drawLine(right, top + 2, right, bottom - 2);
    const QPoint lightPoints[] = {{right - 1, top + 1}, {left + 1, bottom - 1}, {right - 1, bottom - 1}};
    painter->drawPoints(lightPoints, 3);

    painter->setPen(wzMixColors(background, palette.color(QPalette::Window).darker(125), 50));
    // The eight points flank each outer corner and blend the background with darkened Window; the
    // outer corner pixels themselves stay unpainted.
    const QPoint cornerPoints[] = {{left + 1, top},     {right - 1, top},    {left + 1, bottom}, {right - 1, bottom},
                                   {left, top + 1},     {right, top + 1},    {left, bottom - 1}, {right, bottom - 1}};
    painter->drawPoints(cornerPoints, 8);
    painter->restore();
}

void wzStyle::DrawPartialFrame(QPainter *painter, const QStyleOptionComplex *option, const QRect &editField,
                               const QWidget *widget) const
{
    const bool rightToLeft = option->direction == Qt::RightToLeft;
    const int x1 = editField.left();
    const int x2 = editField.right();
    const int y1 = editField.top();
    const int y2 = editField.bottom();

    QStyleOptionFrame frame;
    frame.lineWidth = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    frame.midLineWidth = 0;
    // State_Sunken makes PE_PanelLineEdit paint the field sunken; the line width is the proxy's
    // default frame width.
    frame.state = option->state | State_Sunken;
    frame.palette = option->palette;
    // The panel reaches two pixels under the step buttons' side; the clip cuts them off.
    frame.rect = rightToLeft ? QRect(QPoint(x1 - 3, y1 - 2), QPoint(x2 + 2, y2 + 2))
                             : QRect(QPoint(x1 - 2, y1 - 2), QPoint(x2 + 3, y2 + 2));
    // Example, left to right with a field from x 2 to 50: the panel spans x 0 to 53 and the clip x
    // 0 to 51, so the panel's right side falls outside and the field stays open on that side.
    const QRect clip = rightToLeft ? QRect(QPoint(x1 - 1, y1 - 2), QPoint(x2 + 2, y2 + 2))
                                   : QRect(QPoint(x1 - 2, y1 - 2), QPoint(x2 + 1, y2 + 2));
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    drawPrimitive(PE_PanelLineEdit, &frame, painter, widget);
    painter->restore();

    if (!(option->state & State_HasFocus))
        return;
    const QBrush highlight = option->palette.highlight();
    QBrush softHighlight = highlight;
    wzBrushSetAlpha(&softHighlight, 0.65);
    // With focus, two lines mark the open side: a full highlight line one pixel outside the field,
    // a pixel longer at each end, and a 65% alpha line on the field's own edge column.
    const int outer = rightToLeft ? x1 - 1 : x2 + 1;
    const int inner = rightToLeft ? x1 : x2;
    painter->save();
    painter->setPen(QPen(highlight, 0));
    painter->drawLine(outer, y1 - 1, outer, y2 + 1);
    painter->setPen(QPen(softHighlight, 0));
    painter->drawLine(inner, y1, inner, y2);
    painter->restore();
}
