#pragma once
// Filling the roughness grid: from an ESRI ASCII grid in Dutch national grid coordinates, or
// with a synthetic grid of the whole country for demonstrations.

#include "platform/file_system.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace calculation {

struct RoughnessImportResult {
    bool ok = false;
    QString message;               // Dutch: what went wrong, or a summary of what was imported
    int64_t valuesRead = 0;        // cells of the ESRI grid
    int64_t cellsFilled = 0;       // cells of the national grid that received a value
    int64_t cellsWithoutData = 0;  // cells of the national grid that stay without data
    int64_t valuesOutside = 0;     // ESRI cells outside the national grid, left out
};

// The part of the national grid that an ESRI grid covers: a box of national cells, row by row
// from the south, NaN where the file gives no value.
struct RoughnessCells {
    int32_t firstColumn = 0;  // national column and row (from 0) of the box's south-west cell
    int32_t firstRow = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<float> values;  // columns × rows

    // The value of a national cell (column and row from 0); NaN outside the box or without data.
    [[nodiscard]] float at(int32_t column, int32_t row) const;
};

// Imports an ESRI ASCII grid ("NCOLS", "NROWS", "XLLCORNER" or "XLLCENTER", "YLLCORNER" or
// "YLLCENTER", "CELLSIZE", optional "NODATA_VALUE"; rows from north to south) whose cell size is
// a multiple or a divisor of 100 m, from 1 m to 100 km. An ESRI cell whose lower-left corner is
// (X, Y) lands in the national cell of column X/100 and row (Y − 300000)/100; a larger cell
// fills every national cell it covers, smaller cells are averaged per national cell. National
// cells that the file does not cover, and NODATA cells, are stored without data: a rectangle
// that reaches one gives the message of an incomplete grid. The new grid replaces `gridPath`
// only when complete and durable; it is written through `fs`.
[[nodiscard]] RoughnessImportResult importEsriAsciiGrid(
    const QString& ascPath, const QString& gridPath,
    platform::FileSystem& fs = platform::localFileSystem());

// The reading half of the import, without writing anything.
[[nodiscard]] RoughnessImportResult readEsriAsciiGrid(const QString& ascPath,
                                                      RoughnessCells& cells);
// The same for the bytes of a file, named `name` in the messages.
[[nodiscard]] RoughnessImportResult readEsriAsciiText(std::string_view bytes, const QString& name,
                                                      RoughnessCells& cells);

// The roughness of the synthetic demonstration grid in a national cell (column and row from 0):
// deterministic, sea and large lakes very smooth, farmland 0.05 … 0.3 varying smoothly, towns
// and woods 0.5 … 1.5.
[[nodiscard]] float demoRoughness(int32_t column, int32_t row);

// Writes the synthetic grid, recorded as synthetic in its meta table. `rows` limits it to the
// southernmost rows (all 3250 by default).
[[nodiscard]] RoughnessImportResult writeDemoRoughness(const QString& gridPath,
                                                       int32_t rows = 3250);

}  // namespace calculation
