// Reading the menu off the screen, as a user sees it: where the labels are and how they are
// drawn, from the pixels of the bar strip and of the pop-up window.
#pragma once

#include <cstdint>
#include <vector>

namespace x11_tests {

inline constexpr std::uint32_t kMenuGrey = 0xC0C0C0;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kGrayedGrey = 0x808080;

// A range of pixel rows or columns, both ends included.
struct Span {
    int first = 0;
    int last = 0;
    int Middle() const { return (first + last) / 2; }
};

// The labels of the bar, left to right: the columns of the strip that hold text (pixels that
// are not menu grey), letters of one label joined.
std::vector<Span> BarLabels(const std::vector<std::uint32_t>& strip, int width, int height);

struct PopupItemLook {
    Span rows;
    bool checkMark = false;  // drawn in the check column
    bool blackText = false;  // a label drawn normally
    bool grayText = false;   // a label drawn dimmed
};

struct PopupLook {
    std::vector<PopupItemLook> items;        // top to bottom
    std::vector<int> separatorsAfterItem;    // the index of the item above each separator
};

// The pop-up's items, from the pixels of the whole pop-up window; `checkColumn` is how far
// from its left edge labels start.
PopupLook ReadPopup(const std::vector<std::uint32_t>& pixels, int width, int height, int checkColumn);

}  // namespace x11_tests
