#include "menu_reading.h"

#include <algorithm>

namespace x11_tests {
namespace {

// Letters of one label are at most this many blank columns apart; labels further.
constexpr int kLetterGap = 3;
// Rows of one label's text (ascenders to descenders) have no blank row between them.
constexpr int kLineGap = 1;

// Whether `pixels` hold a whole picture of width x height: the screen gives none of a window
// that went, or changed its size, while it was read.
bool Whole(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

int GreyLevel(std::uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3);
}

Ink InkOf(int darkestLevel)
{
    const int grayed = GreyLevel(menu_colours::kGrayedText);
    if (darkestLevel >= 255) {
        return Ink::Blank;
    }
    if (darkestLevel <= 0x38) {
        return Ink::Normal;
    }
    // Mostly exactly the grey; a label whose strokes never cover a whole pixel a little lighter.
    if (darkestLevel >= grayed - 4 && darkestLevel <= grayed + 0x20) {
        return Ink::Grayed;
    }
    return Ink::Other;
}

std::vector<Span> BarLabels(const std::vector<std::uint32_t>& strip, int width, int height)
{
    std::vector<Span> labels;
    if (!Whole(strip, width, height)) {
        return labels;
    }
    int blank = kLetterGap + 1;
    for (int x = 0; x < width; ++x) {
        bool text = false;
        for (int y = 0; y < height && !text; ++y) {
            text = strip[static_cast<std::size_t>(y) * width + x] != menu_colours::kBar;
        }
        if (!text) {
            ++blank;
            continue;
        }
        if (blank > kLetterGap || labels.empty()) {
            labels.push_back(Span{x, x});
        }
        labels.back().last = x;
        blank = 0;
    }
    return labels;
}

PopupLook ReadPopup(const std::vector<std::uint32_t>& pixels, int width, int height, int inset, int checkColumn)
{
    PopupLook look;
    if (!Whole(pixels, width, height)) {
        return look;
    }
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    const int labelFirst = inset + checkColumn;
    const int labelEnd = width - inset;
    int blank = kLineGap + 1;
    bool itemOpen = false;
    bool inSeparator = false;
    for (int y = inset; y < height - inset; ++y) {
        int coloured = 0;
        int darkest = 255;
        for (int x = labelFirst; x < labelEnd; ++x) {
            const std::uint32_t p = at(x, y);
            if (p != menu_colours::kPopup) {
                ++coloured;
                darkest = std::min(darkest, GreyLevel(p));
            }
        }
        if (coloured == labelEnd - labelFirst) {
            // A line across the whole width: the separator.
            if (!inSeparator) {
                look.separatorsAfterItem.push_back(static_cast<int>(look.items.size()) - 1);
            }
            inSeparator = true;
            itemOpen = false;
            blank = kLineGap + 1;
            continue;
        }
        inSeparator = false;
        if (coloured == 0) {
            ++blank;
            if (blank > kLineGap) {
                itemOpen = false;
            }
            continue;
        }
        if (!itemOpen) {
            look.items.push_back(PopupItemLook{Span{y, y}});
            itemOpen = true;
        }
        PopupItemLook& item = look.items.back();
        item.rows.last = y;
        item.darkest = std::min(item.darkest, darkest);
        blank = 0;
    }
    for (PopupItemLook& item : look.items) {
        item.blackText = InkOf(item.darkest) == Ink::Normal;
        item.grayText = InkOf(item.darkest) == Ink::Grayed;
    }
    // The check column of each item's rows, a little above and below its label too.
    for (PopupItemLook& item : look.items) {
        for (int y = item.rows.first - 2; y <= item.rows.last + 2 && !item.checkMark; ++y) {
            for (int x = inset; x < labelFirst - 1 && y >= 0 && y < height; ++x) {
                item.checkMark = item.checkMark || at(x, y) != menu_colours::kPopup;
            }
        }
    }
    return look;
}

}  // namespace x11_tests
