/*
 * Turns a menu into character-cell geometry and text, keeping no state between calls.
 * LayOutMenuBar gives each entry its span of columns, and BarEntryAt and PlacePopup read those
 * spans, so the bar has to be laid out before either is asked. PopupRowText pads with the same
 * constants that size the pop-up, which keeps shortcuts aligned at the right edge.
 */
#include "drivers/terminal/text_menu.h"

#include <algorithm>


namespace winlayer {
namespace {

constexpr int kCheckColumns = 3;  // " ✓ " before a pop-up item's label
constexpr int kShortcutGap = 2;
constexpr int kRightPadding = 2;

// One byte counts as one cell. With a longest label of 7 and a longest shortcut of 6, the width is
// 3 + 7 + 2 + 6 + 2 = 20.
int PopupWidth(const std::vector<TextMenuItem>& items)
{
    int label = 0;
    int shortcut = 0;
    for (const TextMenuItem& item : items) {
        label = std::max(label, static_cast<int>(item.label.size()));
        shortcut = std::max(shortcut, static_cast<int>(item.shortcut.size()));
    }
    return kCheckColumns + label + (shortcut > 0 ? kShortcutGap + shortcut : 0) + kRightPadding;
}

}  // namespace

TextMenuBar LayOutMenuBar(const Menu& menu)
{
    TextMenuBar bar{ShownMenuOf<CellSpan>(menu)};
    int column = 0;
    for (TextMenuItem& entry : bar.entries) {
        // Labels of 4 and 5 characters get columns 0 and 6, with widths 6 and 7.
        entry.column = column;
        entry.width = static_cast<int>(entry.label.size()) + 2;
        column += entry.width;
    }
    return bar;
}

int BarEntryAt(const TextMenuBar& bar, int column)
{
    for (std::size_t i = 0; i < bar.entries.size(); ++i) {
        const TextMenuItem& entry = bar.entries[i];
        if (column >= entry.column && column < entry.column + entry.width) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

PopupBox PlacePopup(const TextMenuBar& bar, int entry, int gridColumns, int gridRows)
{
    PopupBox box;
    if (entry < 0 || entry >= static_cast<int>(bar.entries.size())) {
        return box;
    }
    const TextMenuItem& opened = bar.entries[static_cast<std::size_t>(entry)];
    // The width is cut to the grid first, so the column can be worked out from what fits: 20 wide,
    // opened at column 70 of 80, moves to 60.
    box.width = std::min(PopupWidth(opened.popup), std::max(gridColumns, 0));
    box.column = std::max(0, std::min(opened.column, gridColumns - box.width));
    // The inner max keeps the upper bound from going below 0, which std::clamp requires.
    box.height = std::clamp(static_cast<int>(opened.popup.size()), 0, std::max(gridRows - box.row, 0));
    return box;
}

std::string PopupRowText(const TextMenuItem& item, int width)
{
    // The check mark is not ANSI; the composer draws it into the blank this leaves.
    std::string text = "   " + item.label;
    if (!item.shortcut.empty()) {
        const int at = width - kRightPadding - static_cast<int>(item.shortcut.size());
        // In a narrow row the gap after the label wins, and the last resize cuts the shortcut's
        // tail.
        text.resize(static_cast<std::size_t>(std::max(at, static_cast<int>(text.size()) + kShortcutGap)), ' ');
        text += item.shortcut;
    }
    text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return text;
}

}  // namespace winlayer
