// The bytes that turn what a terminal shows into a new grid of cells.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/terminal/cell_grid.h"
#include "drivers/terminal/terminal_capabilities.h"

namespace winlayer {

// Appends to `out` the escape sequences and UTF-8 text that change the terminal from showing
// `before` to showing `now`: only the cells that differ, each reached by a cursor move when it
// does not follow the one written last, with a colour change only when the colour differs from
// the one in effect. A client-area cell whose two pixels are alike goes out as a blank. A
// `before` of another size (an empty grid, say) redraws every cell. The cursor position and
// colours in effect are not assumed from earlier output; autowrap is assumed off, as the
// driver sets it. Colours go out as 24-bit escapes, or with `depth` Palette256 as the nearest
// colour of the palette's cube and grey ramp (38;5;N and 48;5;N).
void AppendChangedCells(const CellGrid& now, const CellGrid& before, std::string& out,
                        ColourDepth depth = ColourDepth::Direct);

// The palette entry (16 to 255) nearest to `rgb` (0xRRGGBB), of the 6 x 6 x 6 cube and the
// 24 greys; the 16 system colours are left out, since terminals show them differently.
int NearestPaletteColour(std::uint32_t rgb);

}  // namespace winlayer
