#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The screen that the window opens on, as far as its scale is concerned: the
// area that windows may take (the screen without its panels), in the
// screen's own pixels, and its DPI.
struct ScreenSpace
{
    QRect available;
    qreal dpi = 96;
};

// The DPI that the wizard's forms are laid out for, and its size there.
constexpr int kWindowLayoutDpi = 96;
extern const QSize kWindowLayoutSize;

// Room for the frame that a window manager puts around the window (title bar
// and borders), in the screen's pixels: its size is known only once the
// window is shown, too late to choose the scale.
extern const QSize kFrameAllowance;

// The primary screen (where the window opens) as the platform reports it,
// read through an application of its own that is gone on return; `argv` is
// left as it is. Call it before the QApplication exists.
ScreenSpace ProbePrimaryScreen(int argc, char **argv);

// The window's scale on the screen: its DPI over 96, but never more than the
// scale at which the window with its frame fits the available area (a screen
// too small for the window at 96 DPI draws it as at 96 DPI); a scale within a
// few percent of 1 is 1, so that the window keeps its size to the pixel.
qreal WindowScale(const ScreenSpace &screen);

// Where a window frame of the size goes: its top left corner, the frame
// centred in the area and kept inside it (at its top left where it is larger).
QPoint FramePosition(const QRect &available, const QSize &frame);
