#pragma once

#include <QtGlobal>

// The window's scale: the pages are laid out in pixels for 96 DPI, so the
// whole window is scaled, by the factor that the program chooses for the
// screen it opens on (WindowScale in windowfit.h), and drawn as at 96 DPI: it
// shows at 120 or 144 DPI what it shows at 96, only larger. Pictures are taken
// at the scaled pixel ratio. Qt takes such a factor from its environment only:
// this sets QT_SCREEN_SCALE_FACTORS (QT_SCALE_FACTOR still scales further).
// Call it once, before the QApplication exists.
void ApplyWindowScale(qreal scale);

// ApplyWindowScale with the scale for the primary screen, which it reads
// through an application of its own first (see windowfit.h).
void PrepareWindowScaling(int argc, char **argv);

// The window's look: the wzStyle as the application style, and as the
// application font a sans-serif of the size that the forms were laid out for,
// so that every page fits and looks the same offscreen, on X11 and on
// Wayland, whatever font the platform or the desktop hands out. Call it once
// the QApplication exists.
void InstallWindowLook();
