/*
 * Paints dock widget title bars: an outline inset from the bar, then the centred title. For a
 * vertical bar the outline is drawn in the usual coordinates, then the painter is turned a quarter
 * turn counter-clockwise about the bar's bottom-left so the text reads upward, and the title
 * rectangle is converted into those coordinates. The painter's state is saved and restored around
 * all of it.
 */
#include "style/dockwidgettitle.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// A title bar too small for the outline gets none, rather than one Qt would
// turn the right way round.
void DrawOutline(QPainter *painter, const QRect &outline)
{
    if (!outline.isEmpty())
        painter->drawRect(outline);
}

} // namespace

void wzDrawDockWidgetTitle(const QStyle *style, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget, const QColor &lineColour)
{
    const auto *dock = qstyleoption_cast<const QStyleOptionDockWidget *>(option);
    if (!dock)
        return;
    const QRect &rect = dock->rect;
    QRect titleRect = style->subElementRect(QStyle::SE_DockWidgetTitleBarText, dock, widget);

    painter->save();
    painter->setPen(lineColour);
    if (dock->verticalTitleBar) {
        // Inset 3 pixels on the left and 4 on the right, matching the horizontal bar's 3 at the
        // top and 4 at the bottom.
        DrawOutline(painter, QRect(QPoint(rect.left() + 3, rect.top() + 1), QPoint(rect.right() - 4, rect.bottom() - 1)));
        // The text rectangle in the coordinates of the turned painter.
        titleRect = QRect(rect.left() + rect.bottom() - titleRect.bottom(), rect.top() + titleRect.left() - rect.left(),
                          titleRect.height(), titleRect.width());
        // After these three steps x runs up the bar from its bottom and y runs across it from its
        // left, so width and height trade places.
        painter->translate(rect.left(), rect.top() + rect.height());
        painter->rotate(-90);
        painter->translate(-rect.left(), -rect.top());
    } else {
        DrawOutline(painter, QRect(QPoint(rect.left() + 1, rect.top() + 3), QPoint(rect.right() - 1, rect.bottom() - 4)));
    }

    if (!dock->title.isEmpty() && !titleRect.isEmpty()) {
        // Elided to the title rectangle's width, which for a vertical bar is a span along the
        // bar's height.
        const QString title = painter->fontMetrics().elidedText(dock->title, Qt::ElideRight, titleRect.width(), 0);
        style->drawItemText(painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, dock->palette,
                            dock->state & QStyle::State_Enabled, title, QPalette::WindowText);
    }
    painter->restore();
}
