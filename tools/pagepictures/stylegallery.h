#pragma once

class QString;

// Draws one plain window that holds every kind of control the program's style
// draws, enabled and disabled, with a menu shown open, and saves it as a PNG.
// Needs a running QApplication whose style is already set.
bool SaveStyleGallery(const QString &path);
