// A window as a grid of cells: the caption row, the menu bar row, then the client area in
// half-block cells (two pixels a cell, upper and lower), with an open pop-up drawn over it.
// Pure: no terminal involved.
#pragma once

#include <windows.h>

#include <string_view>

#include "drivers/terminal/cell_grid.h"
#include "drivers/terminal/text_menu.h"
#include "user32/driver.h"

namespace winlayer {

// The classic colours of the text rows.
constexpr std::uint32_t kCaptionBackground = 0x000080;
constexpr std::uint32_t kCaptionText = 0xFFFFFF;
constexpr std::uint32_t kMenuBackground = 0xC0C0C0;
constexpr std::uint32_t kMenuText = 0x000000;
constexpr std::uint32_t kGrayedText = 0x808080;
constexpr std::uint32_t kOpenEntryBackground = 0x000080;
constexpr std::uint32_t kOpenEntryText = 0xFFFFFF;

constexpr char32_t kCheckMark = U'\u2713';
constexpr char32_t kSeparatorLine = U'\u2500';

struct WindowView {
    std::string_view caption;           // ANSI
    const TextMenuBar* bar = nullptr;   // null: a blank menu bar row
    int openEntry = -1;                 // the bar entry whose pop-up is open, or -1
    const Frame* frame = nullptr;       // the client area's visible part; null: all black
    int highlightedEntry = -1;          // the bar entry the menu loop highlights, or -1
    int highlightedItem = -1;           // the item of the open pop-up it highlights, or -1
};

// Fills every cell of `grid` (sized already) with the view of the window.
void ComposeWindow(const WindowView& view, CellGrid& grid);

// The client area that fills a grid: every column, two pixels for each row below the text rows.
SIZE ClientSizeOfGrid(int columns, int rows);

}  // namespace winlayer
