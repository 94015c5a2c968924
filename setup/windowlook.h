#pragma once

// The window's scale: the pages are laid out in pixels for 96 DPI, so the
// whole window is scaled by the screen's DPI over 96 (from QT_FONT_DPI, the
// desktop's font DPI or the display's), to the exact factor, and pictures are
// taken at the screen's pixel ratio. The window then shows at 120 or 144 DPI
// what it shows at 96, only larger. Call it before the QApplication exists.
void PrepareWindowScaling();

// The window's look: the wzStyle as the application style, and as the
// application font a sans-serif of the size that the forms were laid out for,
// so that every page fits and looks the same offscreen, on X11 and on
// Wayland, whatever font the platform or the desktop hands out. Call it once
// the QApplication exists.
void InstallWindowLook();
