// What a terminal shows: a grid of character cells, each one glyph in a foreground colour on a
// background colour.
#pragma once

#include <cstdint>
#include <vector>

namespace winlayer {

struct Cell {
    char32_t glyph = U' ';
    std::uint32_t foreground = 0;  // 0xRRGGBB; means nothing for a blank
    std::uint32_t background = 0;  // 0xRRGGBB
    bool operator==(const Cell&) const = default;
};

struct CellGrid {
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;  // rows top first, `columns` cells a row

    // New size, every cell blank on black.
    void Resize(int newColumns, int newRows)
    {
        columns = newColumns;
        rows = newRows;
        cells.assign(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows), Cell{});
    }
    Cell& At(int column, int row) { return cells[static_cast<std::size_t>(row) * columns + column]; }
    const Cell& At(int column, int row) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
};

// The glyph of every cell of the client area: its upper half in the foreground colour, its
// lower half in the background colour, so one cell shows two pixels.
constexpr char32_t kUpperHalfBlock = U'\u2580';

}  // namespace winlayer
