#pragma once

// The window's look: the wzStyle as the application style, and as the
// application font a sans-serif of the size that the forms were laid out for,
// so that every page fits and looks the same offscreen, on X11 and on
// Wayland, whatever font the platform or the desktop hands out. Call it once
// the QApplication exists.
void InstallWindowLook();
