#pragma once

// The style's built-in indicator pictures, in XPM form (QImage takes them
// directly); blanks are transparent.

extern const char *const *const checkMarkDarkPicture;   // 13 x 13
extern const char *const *const partialMarkDarkPicture; // 13 x 13
extern const char *const *const radioRingDarkPicture;   // 13 x 13
extern const char *const *const radioDotPicture;        // 13 x 13
extern const char *const *const sortUpPicture;          // 11 x 10
extern const char *const *const sortDownPicture;        // 11 x 10
