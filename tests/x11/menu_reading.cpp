#include "menu_reading.h"

namespace x11_tests {
namespace {

// Letters of one label are at most this many blank columns apart; labels further.
constexpr int kLetterGap = 3;
// Rows of one label's text (ascenders to descenders) have no blank row between them.
constexpr int kLineGap = 1;
// The pop-up's border: two pixels on each side.
constexpr int kBorder = 2;

}  // namespace

std::vector<Span> BarLabels(const std::vector<std::uint32_t>& strip, int width, int height)
{
    std::vector<Span> labels;
    int blank = kLetterGap + 1;
    for (int x = 0; x < width; ++x) {
        bool text = false;
        for (int y = 0; y < height && !text; ++y) {
            text = strip[static_cast<std::size_t>(y) * width + x] != kMenuGrey;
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

PopupLook ReadPopup(const std::vector<std::uint32_t>& pixels, int width, int height, int checkColumn)
{
    PopupLook look;
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    const int labelFirst = kBorder + checkColumn;
    const int labelEnd = width - kBorder - 1;
    int blank = kLineGap + 1;
    bool itemOpen = false;
    bool inSeparator = false;
    for (int y = kBorder; y < height - kBorder; ++y) {
        int coloured = 0;
        bool black = false;
        bool gray = false;
        for (int x = labelFirst; x < labelEnd; ++x) {
            const std::uint32_t p = at(x, y);
            coloured += p != kMenuGrey ? 1 : 0;
            black = black || p == kBlack;
            gray = gray || p == kGrayedGrey;
        }
        if (coloured == labelEnd - labelFirst) {
            // A line across the whole width: the separator's (two lines, one separator).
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
        item.blackText = item.blackText || black;
        item.grayText = item.grayText || gray;
        blank = 0;
    }
    // The check column of each item's rows, a little above and below its label too.
    for (PopupItemLook& item : look.items) {
        for (int y = item.rows.first - 2; y <= item.rows.last + 2 && !item.checkMark; ++y) {
            for (int x = kBorder; x < labelFirst - 1 && y >= 0 && y < height; ++x) {
                item.checkMark = item.checkMark || at(x, y) != kMenuGrey;
            }
        }
    }
    return look;
}

}  // namespace x11_tests
