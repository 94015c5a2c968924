/*
 * Holds the style's indicator pictures as XPM string arrays and exports a pointer to the first
 * string of each. The check and partial marks share one colour table, as do the two sort arrows;
 * Xpm joins such a table with each picture's own rows, while the two radio pictures are written
 * out whole. In every picture the first string's width, height and colour count must match the
 * colour lines and rows that follow.
 */
#include "style/indicatorpictures.h"

#include <array>
#include <cstddef>

namespace {

// An XPM picture from its header and colour table, shared by pictures of one
// size and palette, and its own rows.
template <std::size_t Colours, std::size_t Rows>
constexpr std::array<const char *, Colours + Rows> Xpm(const std::array<const char *, Colours> &colourTable,
                                                     const std::array<const char *, Rows> &rows)
{
    // Only pointers are copied, never the strings; every value-initialised slot is overwritten,
    // table first and rows after, so the result reads as one XPM.
    std::array<const char *, Colours + Rows> picture{};
    for (std::size_t i = 0; i < Colours; ++i)
        picture[i] = colourTable[i];
    for (std::size_t i = 0; i < Rows; ++i)
        picture[Colours + i] = rows[i];
    return picture;
}

// The XPM values line gives width, height, colour count and characters per pixel; 8 colour lines
// follow, and every picture built on this table must have 13 rows of 13 characters.
constexpr std::array<const char *, 9> kMarkColours = {
    "13 13 8 1",
    "  c None",
    "% c #3A3E40",
    ". c #000000",
    "+ c #040B12",
    "@ c #171E25",
    "# c #222941",
    "$ c #444444",
    "& c #333333",
};

constexpr auto kCheckMark = Xpm(kMarkColours, std::array<const char *, 13>{
    "             ",
    "             ",
    "         %%  ",
    "        %#   ",
    "       %+    ",
    "  %.% &.%    ",
    "  &..&@+     ",
    "   %...$     ",
    "    %..      ",
    "     +%      ",
    "     &       ",
    "             ",
    "             ",
});

constexpr auto kPartialMark = Xpm(kMarkColours, std::array<const char *, 13>{
    "             ",
    "             ",
    "         %%  ",
    "        %#   ",
    "       %+    ",
    "      &.%    ",
    "     &@+     ",
    "     %.$     ",
    "    %..      ",
    "    %+%      ",
    "    %&       ",
    "             ",
    "             ",
});

// Values line for 11-by-10 pictures with two colours; a blank maps to None, which is transparent.
constexpr std::array<const char *, 3> kSortArrowColours = {
    "11 10 2 1",
    "  c None",
    "x c #000000",
};

constexpr auto kSortUp = Xpm(kSortArrowColours, std::array<const char *, 10>{
    "           ",
    "           ",
    "           ",
    "     x     ",
    "    xxx    ",
    "   xxxxx   ",
    "  xxxxxxx  ",
    " xxx   xxx ",
    "  x     x  ",
    "           ",
});

constexpr auto kSortDown = Xpm(kSortArrowColours, std::array<const char *, 10>{
    "           ",
    "           ",
    "           ",
    "           ",
    "  x     x  ",
    " xxx   xxx ",
    "  xxxxxxx  ",
    "   xxxxx   ",
    "    xxx    ",
    "     x     ",
});

// Values line, 9 colour lines and 13 rows in a single array, with no Xpm call.
const char *const kRadioRing[] = {
    "13 13 9 1",
    "  c None",
    ". c #ABA094",
    "+ c #B7ADA0",
    "@ c #979492",
    "# c #9D9B99",
    "$ c #E7E1E0",
    "% c #F4EFED",
    "& c #FFFAF9",
    "* c #FCFEFB",
    "   #@...@#   ",
    "  @++$$$$+@  ",
    " @+$%%***&+@ ",
    "#+$%**&&**&+#",
    "@+$&&******$@",
    ".$**********.",
    ".$&******&*&.",
    ".$*&******&*.",
    "+$********&$@",
    "#+*********+#",
    " @+*******+@ ",
    "  @+$%*%$+@  ",
    "   #@...+#   ",
};

const char *const kRadioDot[] = {
    "13 13 20 1",
    "  c None",
    ". c #A8ABAE",
    "+ c #596066",
    "@ c #283138",
    "# c #A9ACAF",
    "$ c #A6A9AB",
    "% c #6B7378",
    "& c #8C9296",
    "* c #A2A6AA",
    "= c #61696F",
    "- c #596065",
    "; c #93989C",
    "> c #777E83",
    ", c #60686E",
    "' c #252D33",
    ") c #535B62",
    "! c #21292E",
    "~ c #242B31",
    "{ c #1F262B",
    "] c #41484E",
    "             ",
    "             ",
    "             ",
    "    .+@+#    ",
    "   $%&*&=#   ",
    "   -&;>,'+   ",
    "   @*>,)!@   ",
    "   +&,)~{+   ",
    "   #='!{]#   ",
    "    #+@+#    ",
    "             ",
    "             ",
    "             ",
};

} // namespace

// These take external linkage from the extern declarations in the included header and point into
// arrays of static storage duration, so they stay valid for the whole run.
const char *const *const checkMarkDarkPicture = kCheckMark.data();
const char *const *const partialMarkDarkPicture = kPartialMark.data();
const char *const *const sortUpPicture = kSortUp.data();
const char *const *const sortDownPicture = kSortDown.data();
const char *const *const radioRingDarkPicture = kRadioRing;
const char *const *const radioDotPicture = kRadioDot;
