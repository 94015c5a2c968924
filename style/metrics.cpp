/*
 * Answers wzStyle's size queries (pixel metrics, sizes from contents and one style hint) with
 * fixed numbers from wzMetrics, and passes every case it does not name to the base style. The tab
 * bar's base height and overlap are asked of the proxy, so a proxy that changes the default frame
 * width moves them too. Push buttons and check boxes add the style's own metrics onto the contents
 * size.
 */
#include "style/wzstyle.h"

#include "style/metrics.h"

#include <QStyleOption>
#include <QTabBar>

#include <algorithm>

using namespace wzMetrics;

namespace {

// Picks the vertical space by tab shape: 8 for any rounded shape, 3 for the west and east
// triangular ones, and 2 for every other shape or when the option is not a tab option at all.
int TabVerticalSpace(const QStyleOption *option)
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab)
        return kOtherTabVerticalSpace;
    switch (tab->shape) {
    case QTabBar::RoundedNorth:
    case QTabBar::RoundedSouth:
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
        return kRoundedTabVerticalSpace;
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return kSideTriangularTabVerticalSpace;
    default:
        return kOtherTabVerticalSpace;
    }
}

}  // namespace

int wzStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonMargin:
        return kButtonMargin;
    case PM_DefaultFrameWidth:
        return kDefaultFrameWidth;
    case PM_ScrollBarExtent:
        return kScrollBarExtent;
    case PM_DockWidgetSeparatorExtent:
        return kDockWidgetSeparatorExtent;
    case PM_DockWidgetHandleExtent:
        return kDockWidgetHandleExtent;
    case PM_DockWidgetTitleMargin:
        return kDockWidgetTitleMargin;
    case PM_DockWidgetFrameWidth:
        return kDockWidgetFrameWidth;
    case PM_TabBarTabShiftHorizontal:
        return kTabBarTabShiftHorizontal;
    case PM_TabBarTabShiftVertical:
        return kTabBarTabShiftVertical;
    case PM_TabBarTabOverlap:
        return kTabBarTabOverlap;
    case PM_SplitterWidth:
        return kSplitterWidth;
    case PM_DockWidgetTitleBarButtonMargin:
        return kDockWidgetTitleBarButtonMargin;
    case PM_TitleBarHeight:
        return kTitleBarHeight;
    case PM_TabBarBaseHeight:
    case PM_TabBarBaseOverlap:
        // Both equal the default frame width, 1 pixel here unless a proxy answers otherwise, so
        // the base line is one frame thick and the tabs overlap it by exactly that.
        return proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    case PM_TabBarTabVSpace:
        return TabVerticalSpace(option);
    default:
        return baseStyle()->pixelMetric(metric, option, widget);
    }
}

QSize wzStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                const QWidget *widget) const
{
    QSize size = contentsSize;
    switch (type) {
    case CT_PushButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const int margin = pixelMetric(PM_ButtonMargin, option, widget);
            const int frameWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
            // Example with 60x20 contents: margin 14 and frame width 1 give a width of 60 + 14 + 2
            // + 6 = 82 and a height of 20 + 14 = 34.
            size += QSize(margin + 2 * frameWidth + kPushButtonExtraWidth, margin);
            if (button->features & QStyleOptionButton::AutoDefaultButton) {
                const int indicator = 2 * pixelMetric(PM_ButtonDefaultIndicator, option, widget);
                size += QSize(indicator, indicator);
            }
            // The minimum is applied last, so empty contents, whose height would be 0 + 14 = 14,
            // are raised to 17.
            size.setHeight(std::max(size.height(), kPushButtonMinimumHeight));
        }
        return size;
    case CT_CheckBox:
        if (const auto *checkBox = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            size.rwidth() += proxy()->pixelMetric(PM_IndicatorWidth, option, widget);
            // Label spacing and the extra width are added only when there is an icon or text, so a
            // bare check box is just its indicator wide.
            if (!checkBox->icon.isNull() || !checkBox->text.isEmpty())
                size.rwidth() +=
                    proxy()->pixelMetric(PM_CheckBoxLabelSpacing, option, widget) + kCheckBoxLabelExtraWidth;
            size.setHeight(std::max(size.height(), proxy()->pixelMetric(PM_IndicatorHeight, option, widget)));
        }
        return size;
    case CT_LineEdit:
        // The line width is added once per dimension, not per side: a 1-pixel frame turns 100x20
        // into 101x21.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option))
            size += QSize(frame->lineWidth, frame->lineWidth);
        return size;
    default:
        return baseStyle()->sizeFromContents(type, option, contentsSize, widget);
    }
}

int wzStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                       QStyleHintReturn *returnData) const
{
    // Dock widget title bar buttons get no frame; every other hint is the base style's answer.
    if (hint == SH_DockWidget_ButtonsHaveFrame)
        return 0;
    return baseStyle()->styleHint(hint, option, widget, returnData);
}
