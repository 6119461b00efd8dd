#pragma once
// A regular grid of receptors: its nodes as locations, and the file the odour loads on it are
// written to, an ESRI ASCII grid.

#include <cstdint>
#include <string>
#include <vector>

#include "inputs.h"

namespace zivirare {

// Node (i, j), i = 0 .. columns - 1 from west to east, j = 0 .. rows - 1 from south to north,
// lies at (xLowerLeft + i * spacing, yLowerLeft + j * spacing), in metres.
struct GridSpec {
    double xLowerLeft = 0.0, yLowerLeft = 0.0;
    double spacing = 0.0;
    int32_t columns = 0, rows = 0;
};

// Whether the grid can be computed: finite numbers, a positive spacing, at least one column and
// row, at most kMaxGridNodes nodes. Otherwise `why` says what is wrong.
[[nodiscard]] bool validGrid(const GridSpec& grid, std::string& why);

// The nodes as locations, row after row from the south, each row from the west.
[[nodiscard]] std::vector<Location> gridLocations(const GridSpec& grid);

// The whole file: the six header lines, then the rows from north to south, values separated by
// one blank with six significant digits, lines ending in LF. `loads` in the order of
// gridLocations().
[[nodiscard]] std::string formatGrid(const GridSpec& grid, const std::vector<double>& loads);

}  // namespace zivirare
