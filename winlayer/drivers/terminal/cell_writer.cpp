#include "drivers/terminal/cell_writer.h"

#include <charconv>
#include <cstdint>

#include "drivers/shown_text.h"

namespace winlayer {
namespace {

void AppendNumber(std::string& out, int value)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendRgb(std::string& out, std::uint32_t rgb)
{
    AppendNumber(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
}

// Where the output leaves the terminal, as far as this frame's bytes have set it.
struct WriterState {
    int row = -1;
    int column = -1;
    bool foregroundKnown = false;
    bool backgroundKnown = false;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
};

void MoveTo(WriterState& state, int column, int row, std::string& out)
{
    if (row == state.row && column == state.column) {
        return;
    }
    if (row == state.row && column > state.column) {
        out += "\x1b[";
        if (column - state.column > 1) {
            AppendNumber(out, column - state.column);
        }
        out += 'C';
    } else {
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
    }
    state.row = row;
    state.column = column;
}

void SetColours(WriterState& state, const Cell& cell, std::string& out)
{
    // A blank shows only its background.
    const bool foreground = cell.glyph != U' ' && (!state.foregroundKnown || state.foreground != cell.foreground);
    const bool background = !state.backgroundKnown || state.background != cell.background;
    if (!foreground && !background) {
        return;
    }
    out += "\x1b[";
    if (foreground) {
        out += "38;2;";
        AppendRgb(out, cell.foreground);
        state.foregroundKnown = true;
        state.foreground = cell.foreground;
    }
    if (foreground && background) {
        out += ';';
    }
    if (background) {
        out += "48;2;";
        AppendRgb(out, cell.background);
        state.backgroundKnown = true;
        state.background = cell.background;
    }
    out += 'm';
}

// Two pixels alike go out as a blank in their colour: the same picture without a foreground.
Cell AsWritten(const Cell& cell)
{
    return cell.glyph == kUpperHalfBlock && cell.foreground == cell.background
               ? Cell{U' ', cell.background, cell.background}
               : cell;
}

}  // namespace

void AppendChangedCells(const CellGrid& now, const CellGrid& before, std::string& out)
{
    const bool everything = before.columns != now.columns || before.rows != now.rows;
    WriterState state;
    for (int row = 0; row < now.rows; ++row) {
        for (int column = 0; column < now.columns; ++column) {
            const Cell& cell = now.At(column, row);
            if (!everything && cell == before.At(column, row)) {
                continue;
            }
            MoveTo(state, column, row, out);
            const Cell written = AsWritten(cell);
            SetColours(state, written, out);
            AppendUtf8(out, written.glyph);
            ++state.column;
        }
    }
}

}  // namespace winlayer
