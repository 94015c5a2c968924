#pragma once

#include <QRgb>

// The style's measurements, in pixels at 96 DPI, and the few colours that it
// does not take from the palette, in one place.
namespace wzMetrics {

// Pixel metrics that the style answers itself.
constexpr int kButtonMargin = 14;
constexpr int kDefaultFrameWidth = 1;
constexpr int kScrollBarExtent = 13;
constexpr int kDockWidgetSeparatorExtent = 5;
constexpr int kDockWidgetHandleExtent = 4;
constexpr int kDockWidgetTitleMargin = 4;
constexpr int kDockWidgetFrameWidth = 0;
constexpr int kDockWidgetTitleBarButtonMargin = 3;
constexpr int kTabBarTabShiftHorizontal = 0;
constexpr int kTabBarTabShiftVertical = 2;
constexpr int kTabBarTabOverlap = 3;
constexpr int kSplitterWidth = 3;
constexpr int kTitleBarHeight = 24;

// Vertical space of a tab by its shape.
constexpr int kRoundedTabVerticalSpace = 8;
constexpr int kSideTriangularTabVerticalSpace = 3;
constexpr int kOtherTabVerticalSpace = 2;

// Sizes from contents.
constexpr int kPushButtonExtraWidth = 6;
constexpr int kPushButtonMinimumHeight = 17;
constexpr int kCheckBoxLabelExtraWidth = 4;

// Spin box: the step buttons' column at the right, the edit field inset.
constexpr int kSpinBoxButtonWidth = 17;
constexpr int kSpinBoxEditFieldMargin = 2;

// Combo box: the arrow button (scaled by DPI) reaches past the box by its
// overhang on three sides; the edit field leaves room for it. A list that is
// not editable indents its text, and shifts it while pressed.
constexpr int kComboBoxArrowWidth = 18;
constexpr int kComboBoxArrowOverhang = 3;
constexpr int kComboBoxArrowSpace = 19;
constexpr int kComboBoxLabelIndent = 2;
constexpr int kComboBoxPressedShift = 1;

// Group box title: its margin from the box's sides, and how far the label
// moves back over the check box's spacing.
constexpr int kGroupBoxTitleMargin = 2;
constexpr int kGroupBoxLabelBackStep = 2;

// Menu items: the margins of text and separator lines, the check column and
// its indicator, the shortcut column and the sub-menu arrow.
constexpr int kMenuItemMargin = 5;
constexpr int kMenuItemTextVerticalMargin = 2;
constexpr int kMenuItemCheckColumnMinimum = 20;
constexpr int kMenuItemIndicatorLeft = 7;
constexpr int kMenuItemIndicatorSize = 13;
constexpr int kMenuItemShortcutRightMargin = 14;
constexpr int kMenuItemArrowRightMargin = 7;
constexpr int kMenuItemArrowVerticalMargin = 2;

// Tabs overlap: the hover line and the selected tab's joining points reach
// into the neighbours. The selected tab joins the base line, its fill running
// past its rectangle toward the base.
constexpr int kTabReachAside = 1;
constexpr int kSelectedTabJoinDown = 2;

// Size grip: pairs of diagonal lines, a fixed distance apart.
constexpr int kSizeGripLineCount = 4;
constexpr int kSizeGripLineSpacing = 4;

// Fixed colours: a splitter handle under the mouse, and the "?" of a partly
// checked box whose icon stands for its indicator.
constexpr QRgb kSplitterHoverColour = 0xffcccccc;
constexpr QRgb kPartialMarkColour = 0xff333333;

}  // namespace wzMetrics
