#pragma once
// The contour map in the bubble chart: a colour per level, the contour lines under the bubbles
// with the grid's extent taken into the scales, and the texts of the legend.

#include "calculation/contours.h"
#include "platform/ui_chart/chart_component.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace presentation {

// The colour of level `index` of `count`, from cool (lowest) to warm (highest), as a Windows
// colour value 0x00BBGGRR.
[[nodiscard]] uint32_t contourColour(std::size_t index, std::size_t count);

// The contours of `map` as the chart's lines under the bubbles, each in its level's colour, and
// the grid's extent for the scales. An empty map clears them.
void drawContours(platform::ui_chart::ChartComponent& chart, const calculation::ContourMap& map);

// One line of the legend: "2 ouE/m3" and "35,88 ha".
struct LegendRow {
    uint32_t colour = 0;
    QString level;
    QString area;
};
[[nodiscard]] std::vector<LegendRow> legendRows(const calculation::ContourMap& map);
// "Rooster 101 × 93 punten, stap 25 m" and "X 154 200 – 156 700, Y 461 600 – 463 900".
[[nodiscard]] QString gridLine(const calculation::GridGeometry& g);
[[nodiscard]] QString extentLine(const calculation::GridGeometry& g);
// A round length for a scale bar of at most `maximumMetres`: 1, 2 or 5 times a power of ten.
[[nodiscard]] double scaleBarMetres(double maximumMetres);

}  // namespace presentation
