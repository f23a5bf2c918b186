// The bytes that turn what a terminal shows into a new grid of cells.
#pragma once

#include <string>

#include "drivers/terminal/cell_grid.h"

namespace winlayer {

// Appends to `out` the escape sequences and UTF-8 text that change the terminal from showing
// `before` to showing `now`: only the cells that differ, each reached by a cursor move when it
// does not follow the one written last, with a colour change only when the colour differs from
// the one in effect. A client-area cell whose two pixels are alike goes out as a blank. A
// `before` of another size (an empty grid, say) redraws every cell. The cursor position and
// colours in effect are not assumed from earlier output; autowrap is assumed off, as the
// driver sets it.
void AppendChangedCells(const CellGrid& now, const CellGrid& before, std::string& out);

}  // namespace winlayer
