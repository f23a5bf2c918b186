/*
 * Turns a WindowView into coloured character cells, painting in layers so that later writes
 * replace earlier ones. ComposeWindow fills the caption and menu bar rows, then the client area
 * two pixels to a cell, and last the open pop-up over what is already there. The helpers keep no
 * state: they read the view and write into the caller's grid, which must be sized beforehand.
 * ClientSizeOfGrid gives the pixel size that matches this layout.
 */
#include "drivers/terminal/frame_composer.h"

#include <algorithm>

#include "drivers/terminal/ansi_text.h"

namespace winlayer {
namespace {

// Clips at the left and right edges only, so the caller must pass a row the grid has. Each byte of
// the text takes one cell.
void WriteText(CellGrid& grid, int column, int row, std::string_view text, std::uint32_t foreground,
               std::uint32_t background)
{
    for (const char ch : text) {
        if (column >= grid.columns) {
            return;
        }
        // Characters left of the grid are skipped but still counted: "abc" at column -1 puts 'b'
        // in column 0.
        if (column >= 0) {
            grid.At(column, row) = Cell{ShownCharacter(ch), foreground, background};
        }
        ++column;
    }
}

void FillRow(CellGrid& grid, int row, std::uint32_t background)
{
    for (int column = 0; column < grid.columns; ++column) {
        grid.At(column, row) = Cell{U' ', background, background};
    }
}

void ComposeMenuBar(const WindowView& view, CellGrid& grid)
{
    FillRow(grid, kMenuBarRow, kMenuBackground);
    if (view.bar == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < view.bar->entries.size(); ++i) {
        const TextMenuItem& entry = view.bar->entries[i];
        const bool open = static_cast<int>(i) == view.openEntry || static_cast<int>(i) == view.highlightedEntry;
        const std::uint32_t background = open ? kOpenEntryBackground : kMenuBackground;
        // An open or highlighted entry takes the open colour even when grayed; in the pop-up, gray
        // wins instead.
        const std::uint32_t text = open ? kOpenEntryText : entry.grayed ? kGrayedText : kMenuText;
        WriteText(grid, entry.column, kMenuBarRow, " " + entry.label + " ", text, background);
    }
}

// One pixel of the client area; black where the frame does not reach.
std::uint32_t PixelAt(const WindowView& view, int x, int y)
{
    const Frame* frame = view.frame;
    if (frame == nullptr) {
        return 0;
    }
    // The origin is the frame's place in the client area: with origin.x 10, client x 12 reads
    // frame column 2.
    const int sx = x - static_cast<int>(frame->origin.x);
    const int sy = y - static_cast<int>(frame->origin.y);
    if (sx < 0 || sy < 0 || sx >= frame->width || sy >= frame->height) {
        return 0;
    }
    return frame->At(sx, sy) & 0xFFFFFF;  // BGRX words read as 0xRRGGBB
}

void ComposeClientArea(const WindowView& view, CellGrid& grid)
{
    for (int row = kTextRows; row < grid.rows; ++row) {
        const int y = 2 * (row - kTextRows);
        for (int column = 0; column < grid.columns; ++column) {
            const std::uint32_t upper = PixelAt(view, column, y);
            const std::uint32_t lower = PixelAt(view, column, y + 1);
            // The glyph's foreground paints the upper pixel and the background the lower one.
            grid.At(column, row) = Cell{kUpperHalfBlock, upper, lower};
        }
    }
}

void ComposePopup(const WindowView& view, CellGrid& grid)
{
    if (view.bar == nullptr || view.openEntry < 0 || view.openEntry >= static_cast<int>(view.bar->entries.size())) {
        return;
    }
    const std::vector<TextMenuItem>& items = view.bar->entries[static_cast<std::size_t>(view.openEntry)].popup;
    // The box must lie inside the grid and have no more rows than there are items, because
    // separators and check marks are written unclipped.
    const PopupBox box = PlacePopup(*view.bar, view.openEntry, grid.columns, grid.rows);
    for (int i = 0; i < box.height; ++i) {
        const TextMenuItem& item = items[static_cast<std::size_t>(i)];
        const int row = box.row + i;
        if (item.separator) {
            for (int column = box.column; column < box.column + box.width; ++column) {
                grid.At(column, row) = Cell{kSeparatorLine, kGrayedText, kMenuBackground};
            }
            continue;
        }
        const bool lit = i == view.highlightedItem;
        const std::uint32_t text = item.grayed ? kGrayedText : lit ? kOpenEntryText : kMenuText;
        const std::uint32_t background = lit ? kOpenEntryBackground : kMenuBackground;
        WriteText(grid, box.column, row, PopupRowText(item, box.width), text, background);
        // The mark replaces the row's second cell, so a box one cell wide goes without it.
        if (item.checked && box.width > 1) {
            grid.At(box.column + 1, row) = Cell{kCheckMark, text, background};
        }
    }
}

}  // namespace

SIZE ClientSizeOfGrid(int columns, int rows)
{
    // Ten rows below the text rows give 20 pixels; a grid too short for any gives height 0, not a
    // negative one.
    return SIZE{std::max(columns, 0), 2 * std::max(rows - kTextRows, 0)};
}

void ComposeWindow(const WindowView& view, CellGrid& grid)
{
    if (grid.rows > kCaptionRow) {
        FillRow(grid, kCaptionRow, kCaptionBackground);
        WriteText(grid, 0, kCaptionRow, view.caption, kCaptionText, kCaptionBackground);
    }
    if (grid.rows > kMenuBarRow) {
        ComposeMenuBar(view, grid);
    }
    ComposeClientArea(view, grid);
    ComposePopup(view, grid);
}

}  // namespace winlayer
