#pragma once

// The style's built-in indicator pictures, in XPM form (QImage takes them
// directly); blanks are transparent.

extern const char *const checkMarkDarkPicture[];   // 13 x 13
extern const char *const partialMarkDarkPicture[]; // 13 x 13
extern const char *const radioRingDarkPicture[];   // 13 x 13
extern const char *const radioDotPicture[];        // 13 x 13
extern const char *const sortUpPicture[];          // 11 x 10
extern const char *const sortDownPicture[];        // 11 x 10
