#pragma once
// The odour load over the area around a company: a regular grid of receptor points covering the
// bounding box of its emission points and sensitive locations, widened by a margin on each side,
// and the 98th-percentile load the model computed at every node. Nodes are points, like the
// sensitive locations: node (i, j) lies at x = xLowerLeft + i * spacing, y = yLowerLeft +
// j * spacing, i from west to east, j from south to north.

#include "calculation/gridq.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace calculation {

inline constexpr double kGridMarginDefault = 500.0;  // m on each side of the bounding box
inline constexpr double kGridMarginMax = 5000.0;
inline constexpr double kGridSpacingDefault = 25.0;  // m between nodes
inline constexpr double kGridSpacingMin = 10.0;
inline constexpr double kGridSpacingMax = 100.0;
inline constexpr int64_t kGridMaxPoints = 40000;

struct GridGeometry {
    double xLowerLeft = 0;  // node (0, 0), m in the national grid
    double yLowerLeft = 0;
    double spacing = 0;  // m
    int32_t columns = 0;
    int32_t rows = 0;

    [[nodiscard]] int64_t points() const { return int64_t{columns} * rows; }
    [[nodiscard]] double x(int32_t column) const { return xLowerLeft + column * spacing; }
    [[nodiscard]] double y(int32_t row) const { return yLowerLeft + row * spacing; }
    [[nodiscard]] double xUpperRight() const { return x(columns - 1); }
    [[nodiscard]] double yUpperRight() const { return y(rows - 1); }
    bool operator==(const GridGeometry&) const = default;
};

// The grid asked for: spacing and margin in metres.
struct GridRequest {
    double spacing = kGridSpacingDefault;
    double margin = kGridMarginDefault;
};

// The geometry of a grid for the rows of a loaded company, or the Dutch reason why there is
// none (no rows, a spacing outside 10 to 100 m, a margin outside 0 to 5000 m, more than 40,000
// nodes). The lower-left node is the bounding box's corner less the margin, rounded down to a
// multiple of the spacing, so that a point whose coordinates are multiples of the spacing lies
// on a node; the grid reaches at least the margin beyond the box's other corner.
struct GridPlan {
    std::optional<GridGeometry> geometry;
    QString error;
};
[[nodiscard]] GridPlan planGrid(const Gridq& gridq, const GridRequest& request);

// The computed grid: one value per node, north row first, west to east within a row (the order
// of an ESRI ASCII grid and of a raster band).
struct OdourGrid {
    GridGeometry geometry;
    std::vector<double> values;

    [[nodiscard]] bool empty() const { return values.empty(); }
    // The value at node (column, row), row counted from the south.
    [[nodiscard]] double at(int32_t column, int32_t row) const {
        return values[static_cast<std::size_t>(geometry.rows - 1 - row) *
                          static_cast<std::size_t>(geometry.columns) +
                      static_cast<std::size_t>(column)];
    }
    bool operator==(const OdourGrid&) const = default;
};

// The highest value and the node where it lies (the first in row order from the south).
struct GridMaximum {
    double value = 0;
    double x = 0;
    double y = 0;
};
[[nodiscard]] GridMaximum gridMaximum(const OdourGrid& grid);

// Reads an ESRI ASCII grid such as the model's "RepGeurGrid.asc" (through GDAL); nullopt with a
// Dutch reason when it cannot be read or does not have the expected geometry (when given).
[[nodiscard]] std::optional<OdourGrid> readAsciiGrid(const QString& path, QString* error,
                                                     const GridGeometry* expected = nullptr);

// The grid as one stored value and back: geometry and every value exactly as held. nullopt for
// bytes that are not such a value or whose size does not match their geometry.
[[nodiscard]] QByteArray gridToBlob(const OdourGrid& grid);
[[nodiscard]] std::optional<OdourGrid> gridFromBlob(const QByteArray& blob);

}  // namespace calculation
