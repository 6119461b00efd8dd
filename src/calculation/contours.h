#pragma once
// Contours of the odour load over a computed grid, by GDAL's contour generator: the lines of
// every level, the bands between successive levels, and the area where the load reaches each
// level. Coordinates are metres in the national grid.

#include "calculation/gridq.h"
#include "calculation/odour_grid.h"

#include <QString>
#include <optional>
#include <vector>

namespace calculation {

// Levels drawn unless asked otherwise, ouE/m3.
inline const std::vector<double> kDefaultContourLevels = {0.5, 1, 2, 3, 5, 8, 14, 20};

// `base` plus the standards of the locations in `gridq`, ascending, each once, positive only.
[[nodiscard]] std::vector<double> contourLevels(
    const Gridq& gridq, const std::vector<double>& base = kDefaultContourLevels);

// Levels as a user types them: numbers separated by commas or semicolons, "." or "," inside a
// number only where it cannot be a separator ("0.5,1,2" or "0,5;1;2"). nullopt with a Dutch
// reason for an empty list, a word that is no number, or a level of 0 or less.
[[nodiscard]] std::optional<std::vector<double>> parseContourLevels(const QString& text,
                                                                    QString* error);

struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};
using MapRing = std::vector<MapPoint>;

// One line of equal load.
struct ContourLine {
    double level = 0;
    std::vector<MapPoint> points;
};

// The area where the load lies from `low` up to `high` (the grid's own lowest and highest values
// close the first and the last band); each polygon is its outer ring followed by its holes.
struct ContourBand {
    double low = 0;
    double high = 0;
    std::vector<std::vector<MapRing>> polygons;
};

// The area inside one level's contour: where the load is the level or more. Where a contour
// meets the edge of the grid, the area reaches half a spacing beyond the outer nodes (each node
// stands for its cell), so a level below every value of the grid has the area of all cells.
struct LevelArea {
    double level = 0;
    double hectares = 0;
};

struct ContourMap {
    GridGeometry geometry;
    std::vector<double> levels;
    std::vector<ContourLine> lines;
    std::vector<ContourBand> bands;
    std::vector<LevelArea> areas;  // one per level, in the order of the levels

    [[nodiscard]] bool empty() const { return levels.empty(); }
};

// Contours of `grid` at `levels` (ascending); nullopt with GDAL's reason when it fails.
[[nodiscard]] std::optional<ContourMap> makeContours(const OdourGrid& grid,
                                                     const std::vector<double>& levels,
                                                     QString* error = nullptr);

}  // namespace calculation
