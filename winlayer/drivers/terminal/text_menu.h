// The menu bar and its pop-ups as a terminal shows them: the shown menu laid out in character
// cells. Pure: no terminal involved.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "drivers/shown_menu.h"
#include "user32/driver.h"

namespace winlayer {

struct CellSpan {
    int column = 0;  // a bar entry's first cell on the menu bar row
    int width = 0;   // and how many cells it takes there, padding included
};
using TextMenuItem = ShownMenuItem<CellSpan>;

struct TextMenuBar {
    std::vector<TextMenuItem> entries;
};

// The rows above the client area: the caption, then the menu bar.
constexpr int kCaptionRow = 0;
constexpr int kMenuBarRow = 1;
constexpr int kTextRows = 2;

// Laid out left to right from the first column, each entry with one blank either side.
TextMenuBar LayOutMenuBar(const Menu& bar);

// The bar entry covering `column`, or -1.
int BarEntryAt(const TextMenuBar& bar, int column);

// Where a pop-up shows, in cells of the whole grid: just below its bar entry, moved left as far
// as it must to fit, and cut off at the bottom of the grid.
struct PopupBox {
    int column = 0;
    int row = kTextRows;
    int width = 0;
    int height = 0;
    bool Contains(int x, int y) const { return x >= column && x < column + width && y >= row && y < row + height; }
};
PopupBox PlacePopup(const TextMenuBar& bar, int entry, int gridColumns, int gridRows);

// The text of one pop-up row, `width` characters: check mark column, label, shortcut.
std::string PopupRowText(const TextMenuItem& item, int width);

}  // namespace winlayer
