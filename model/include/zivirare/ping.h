#pragma once
// The entry points of the odour-dispersion model library. Everything else the caller and the
// model exchange goes through files: "Param.dat", "Bronnen.dat" and "GGL.dat" in the directory
// "Input" beside the current working directory, and "RepGeurBelast.dat" (or "RepGeurGrid.asc")
// in "Output" beside it.

#include <stdint.h>

#if defined(_WIN32)
#define ZIVIRARE_EXPORT __declspec(dllexport)
#else
#define ZIVIRARE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Runs the model once, synchronously. `*pingIn` must be 3. Returns 0 on success, a negative code
// on failure (see zivirare::ReturnCode); never throws, exits or prints. On success the results
// file is complete; on failure no results file is left in the output directory.
ZIVIRARE_EXPORT int32_t ping(int32_t* pingIn);

// Called from the thread that called pingGrid, at least every few hundred milliseconds and once
// with 1.0 at the end; fraction in [0, 1]. Return non-zero to ask the run to stop.
typedef int32_t (*ZivirareProgress)(double fraction, void* context);

// The odour load (98th percentile, ouE/m3) on a regular grid of receptors, for the emission
// points of "Bronnen.dat" and the weather, period and distances of "Param.dat" ("GGL.dat" is not
// read). Node (i, j), i = 0 .. columns - 1 from west to east, j = 0 .. rows - 1 from south to
// north, lies at (xLowerLeft + i * spacing, yLowerLeft + j * spacing); a node on a sensitive
// location gets exactly the load ping() gives that location. Writes "RepGeurGrid.asc" (ESRI
// ASCII grid, rows from north to south, lines ending in LF) into the output directory under a
// temporary name, renamed when complete; an earlier one is removed first. The log goes to
// "zivirare-grid.log". Same conventions and codes as ping(), and:
//   -4   bad geometry: spacing not above 0, fewer than one column or row, more than 1,000,000
//        nodes, or a number that is not finite;
//   -10  stopped by `progress` (no grid file is left behind).
// `progress` may be null; `context` is handed to it unchanged.
ZIVIRARE_EXPORT int32_t pingGrid(int32_t* pingIn, double xLowerLeft, double yLowerLeft,
                                 double spacing, int32_t columns, int32_t rows,
                                 ZivirareProgress progress, void* context);

#ifdef __cplusplus
}
#endif
