/*
 * Walks two grids row by row and appends the cursor moves, colour changes and glyphs for the cells
 * that differ. Each such cell goes through MoveTo, AsWritten, SetColours and AppendUtf8 in that
 * order. A WriterState made anew for each call mirrors the cursor and colours the output has set,
 * and has to be updated with everything appended, or later escapes would be wrongly left out.
 * Colours are turned into the terminal's codes before they are compared, so two RGB values sharing
 * a palette entry need no colour change between them.
 */
#include "drivers/terminal/cell_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdint>

#include "drivers/shown_text.h"

namespace winlayer {
namespace {

void AppendNumber(std::string& out, int value)
{
    // Room for the longest int, eleven characters with its sign; to_chars adds no null.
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

// The cube's six levels of each primary.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeLevel(int value)
{
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        // On a tie the lower level stays: 115 is 20 away from both 95 and 135 and gives 95.
        if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) {
            best = i;
        }
    }
    return best;
}

int SquaredDistance(int r, int g, int b, int r2, int g2, int b2)
{
    // Left without a square root, since the distances are only compared with each other.
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// A colour as the terminal is told it: 0xRRGGBB, or the palette entry.
std::uint32_t AsCode(std::uint32_t rgb, ColourDepth depth)
{
    return depth == ColourDepth::Palette256 ? static_cast<std::uint32_t>(NearestPaletteColour(rgb)) : rgb;
}

void AppendColour(std::string& out, std::uint32_t code, ColourDepth depth)
{
    if (depth == ColourDepth::Palette256) {
        out += "5;";
        AppendNumber(out, static_cast<int>(code));
    } else {
        out += "2;";
        AppendRgb(out, code);
    }
}

// Where the output leaves the terminal, as far as this frame's bytes have set it.
struct WriterState {
    // Matches no cell, so the first move of a call is an absolute one.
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
    // A gap in the same row is crossed by a relative move, whose count is left out when it is 1:
    // from column 4 to 9 it is ESC [5C.
    if (row == state.row && column > state.column) {
        out += "\x1b[";
        if (column - state.column > 1) {
            AppendNumber(out, column - state.column);
        }
        out += 'C';
    } else {
        out += "\x1b[";
        // The terminal counts rows and columns from 1, the grid from 0.
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
    }
    state.row = row;
    state.column = column;
}

void SetColours(WriterState& state, const Cell& cell, ColourDepth depth, std::string& out)
{
    // A blank shows only its background.
    const bool foreground = cell.glyph != U' ' && (!state.foregroundKnown || state.foreground != cell.foreground);
    // Until a colour has been set in this call it counts as different, whatever its value, since
    // the terminal's current one is unknown.
    const bool background = !state.backgroundKnown || state.background != cell.background;
    if (!foreground && !background) {
        return;
    }
    out += "\x1b[";
    if (foreground) {
        out += "38;";
        AppendColour(out, cell.foreground, depth);
        state.foregroundKnown = true;
        state.foreground = cell.foreground;
    }
    if (foreground && background) {
        out += ';';
    }
    if (background) {
        out += "48;";
        AppendColour(out, cell.background, depth);
        state.backgroundKnown = true;
        state.background = cell.background;
    }
    out += 'm';
}

// The cell with its colours as the terminal is told them; two pixels alike there go out as a
// blank in their colour: the same picture without a foreground.
Cell AsWritten(const Cell& cell, ColourDepth depth)
{
    const Cell coded{cell.glyph, AsCode(cell.foreground, depth), AsCode(cell.background, depth)};
    return coded.glyph == kUpperHalfBlock && coded.foreground == coded.background
               ? Cell{U' ', coded.background, coded.background}
               : coded;
}

}  // namespace

int NearestPaletteColour(std::uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    const int cr = NearestCubeLevel(r);
    const int cg = NearestCubeLevel(g);
    const int cb = NearestCubeLevel(b);
    // For 0xFF8000 the levels are 5, 2 and 0, so the entry is 16 + 180 + 12 + 0 = 208.
    const int cube = 16 + 36 * cr + 6 * cg + cb;
    const int cubeDistance = SquaredDistance(r, g, b, kCubeLevels[cr], kCubeLevels[cg], kCubeLevels[cb]);
    // The greys are 8, 18, ... 238; the one nearest the mean is nearest of them all.
    const int step = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * step;
    // A tie goes to the cube. For 0x808080 the cube's nearest is 135 in each primary, at distance
    // 147, while grey step 12 is exactly 128, so the result is 244.
    return SquaredDistance(r, g, b, grey, grey, grey) < cubeDistance ? 232 + step : cube;
}

void AppendChangedCells(const CellGrid& now, const CellGrid& before, std::string& out, ColourDepth depth)
{
    // Also keeps `before` from being read below when its size differs, as its cells would then be
    // misplaced or out of range.
    const bool everything = before.columns != now.columns || before.rows != now.rows;
    WriterState state;
    for (int row = 0; row < now.rows; ++row) {
        for (int column = 0; column < now.columns; ++column) {
            const Cell& cell = now.At(column, row);
            if (!everything && cell == before.At(column, row)) {
                continue;
            }
            MoveTo(state, column, row, out);
            const Cell written = AsWritten(cell, depth);
            SetColours(state, written, depth, out);
            AppendUtf8(out, written.glyph);
            // Writing a glyph moves the cursor one cell right, so a neighbour needs no move. After
            // the last column this points past the edge, which does no harm: the next cell is in
            // another row and gets an absolute move.
            ++state.column;
        }
    }
}

}  // namespace winlayer
