#pragma once

#include "foundation/fixedstring.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QProxyStyle>

// The program's dark widget style: Qt's "fusion" style underneath, with the
// program's palette, measurements and drawing on top. Constructing it sets the
// application palette and global strut, so create it after the application.
class wzStyle : public QProxyStyle
{
    Q_OBJECT

public:
    wzStyle();
    ~wzStyle() override;

    QPalette standardPalette() const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    void drawItemPixmap(QPainter *painter, const QRect &rect, int alignment, const QPixmap &pixmap) const override;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // The sunken line-edit panel behind a spin box's edit field, open toward
    // the step buttons, with a highlighted edge on that side while focused.
    void DrawPartialFrame(QPainter *painter, const QStyleOptionComplex *option, const QRect &editField,
                          const QWidget *widget) const;

    // Fill of widgets that carry the dynamic property "_SEARCH_COLOR_".
    QColor searchColour;

protected slots:
    // A slot so that it can be invoked by name through the meta-object.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *opt = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// The colour scheme in force; fixed when the style is constructed.
bool IsThemeLight();
bool IsThemeDark();

// Builds the palette of the scheme in force, anew on every call.
QPalette wzBuildPalette();

// Compared with widget class names where table cells are drawn differently.
extern const CFixedString<25> kTableWidgetClassName;
