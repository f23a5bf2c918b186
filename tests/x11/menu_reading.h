// Reading the menu off the screen, as a user sees it: where the labels are and how they are
// drawn, from the pixels of the bar strip and of the pop-up window.
#pragma once

#include <cstdint>
#include <vector>

#include "drivers/menu_look.h"

namespace x11_tests {

namespace menu_colours = winlayer::menu_look;

// A range of pixel rows or columns, both ends included.
struct Span {
    int first = 0;
    int last = 0;
    int Middle() const { return (first + last) / 2; }
};

// The grey level (0 black to 255 white) of a pixel 0xRRGGBB.
int GreyLevel(std::uint32_t pixel);

// How text is drawn, from the darkest of its pixels. Antialiased glyphs blend the text colour
// into the background at their edges, so no one colour marks them; but where a stroke covers a
// whole pixel it has the text colour, and nothing is darker than that.
enum class Ink {
    Blank,   // no text
    Normal,  // black
    Grayed,  // the grayed grey
    Other,
};
Ink InkOf(int darkestLevel);

// The labels of the bar, left to right: the columns of the strip that hold text (pixels that
// are not the bar's colour), letters of one label joined. For a bar with no entry highlighted.
// Both readers find nothing in pixels that are not a whole picture of width x height (the
// screen gives none of a window that went while it was read).
std::vector<Span> BarLabels(const std::vector<std::uint32_t>& strip, int width, int height);

struct PopupItemLook {
    Span rows;
    bool checkMark = false;  // drawn in the check column
    bool blackText = false;  // a label drawn normally
    bool grayText = false;   // a label drawn dimmed
    int darkest = 255;       // the grey level of its label's darkest pixel
};

struct PopupLook {
    std::vector<PopupItemLook> items;        // top to bottom
    std::vector<int> separatorsAfterItem;    // the index of the item above each separator
};

// The pop-up's items, from the pixels of the whole pop-up window with no item highlighted;
// `inset` is how far from its edges items start (border and padding), `checkColumn` how far
// from an item's left edge its label starts.
PopupLook ReadPopup(const std::vector<std::uint32_t>& pixels, int width, int height, int inset, int checkColumn);

}  // namespace x11_tests
