#include "style/wzstyle.h"

int wzStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    return baseStyle()->pixelMetric(metric, option, widget);
}

QSize wzStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                const QWidget *widget) const
{
    return baseStyle()->sizeFromContents(type, option, contentsSize, widget);
}

int wzStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                       QStyleHintReturn *returnData) const
{
    return baseStyle()->styleHint(hint, option, widget, returnData);
}

QIcon wzStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *opt, const QWidget *widget) const
{
    return QIcon(baseStyle()->standardPixmap(standardIcon, opt, widget));
}
