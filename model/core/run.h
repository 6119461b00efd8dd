#pragma once
// One model run as the entry point performs it: read the input files, the weather, compute the
// odour loads and write the results file.

#include <cstdint>
#include <string>

#include "grid.h"
#include "kernel.h"

namespace zivirare {

// Runs with the input and output directories derived from the current working directory.
// Returns a ReturnCode; lets no exception escape.
[[nodiscard]] int32_t run(const int32_t* pingIn) noexcept;

// The same with explicit directories, for tools and tests.
[[nodiscard]] int32_t runIn(const std::string& inputDir, const std::string& outputDir) noexcept;

// The odour load on a regular grid of receptors for the emission points of "Bronnen.dat" and the
// weather and period of "Param.dat", written as "RepGeurGrid.asc" into the output directory (and
// the log as "zivirare-grid.log", so that the log of the last calculation stays). An earlier grid
// file is removed first. Returns a ReturnCode; kCancelled when `progress` asked to stop, which
// leaves no grid file.
[[nodiscard]] int32_t runGrid(const int32_t* pingIn, const GridSpec& grid,
                              const Progress& progress) noexcept;
[[nodiscard]] int32_t runGridIn(const std::string& inputDir, const std::string& outputDir,
                                const GridSpec& grid, const Progress& progress) noexcept;

}  // namespace zivirare
