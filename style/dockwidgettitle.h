#pragma once

class QColor;
class QPainter;
class QStyle;
class QStyleOption;
class QWidget;

// CE_DockWidgetTitle: a thin outline in the line colour and the centred,
// elided title; a vertical title bar reads upward.
void wzDrawDockWidgetTitle(const QStyle *style, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget, const QColor &lineColour);
