#pragma once

#include <QtGlobal>

struct ScreenSpace;

// The window's scale: the pages are laid out in pixels for 96 DPI, so the
// whole window is scaled, by the factor that the program chooses for the
// screen it opens on (WindowScale in windowfit.h), and drawn as at 96 DPI: it
// shows at 120 or 144 DPI what it shows at 96, only larger. Pictures are taken
// at the scaled pixel ratio. A screen whose DPI rounds to 96 and a scale of 1
// leave Qt's scaling off. Otherwise Qt scales by the screen's DPI over 96 and
// by a global factor that it takes from its environment only: this sets
// QT_SCALE_FACTOR to the one that gives the chosen scale, times the one set
// there already. Call it once, before the QApplication exists.
void ScaleWindowFor(const ScreenSpace &screen);

// ScaleWindowFor the primary screen, which it reads through an application of
// its own first (see windowfit.h).
void PrepareWindowScaling(int argc, char **argv);

// The window's look: the wzStyle as the application style, and as the
// application font a sans-serif of the size that the forms were laid out for,
// so that every page fits and looks the same offscreen, on X11 and on
// Wayland, whatever font the platform or the desktop hands out. Call it once
// the QApplication exists.
void InstallWindowLook();
