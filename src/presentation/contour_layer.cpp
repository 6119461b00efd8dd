/*
 * Turns a computed contour map into what the chart and its legend show. contourColour gives each
 * level's place in the list a palette colour. drawContours and legendRows both call it with the
 * same index and count, so a legend row has the colour of its level's lines. The other routines
 * format the grid's size and extent as text, and pick a round length for a scale bar.
 */
#include "presentation/contour_layer.h"

#include "platform/pictures.h"
#include "presentation/messages.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace presentation {

namespace pictures = platform::pictures;

namespace {

QString metres(double v) {
    return pictures::format(v, u"@N10_").trimmed();
}

QString decimal(double v) {
    // Whole levels without decimals, others with as many as they need (at most 2).
    const bool whole = std::floor(v) == v;
    return pictures::format(v, whole ? u"@N10_" : u"@N12_`2").trimmed();
}

}  // namespace

uint32_t contourColour(std::size_t index, std::size_t count) {
    // From blue-green through yellow to red and purple, as 0xRRGGBB; a level's place in the list
    // picks its colour, so that the lowest is always the coolest and the highest the warmest.
    static constexpr uint32_t kPalette[] = {0x2B83BA, 0x3EA8A6, 0x80BF5A, 0xC9D43B, 0xF2B33D,
                                            0xF07A33, 0xD7302B, 0xA50F3C, 0x6A1A6E};
    constexpr std::size_t kColours = sizeof kPalette / sizeof kPalette[0];
    // The index is spread over the nine slots with rounding, so three levels get slots (0 + 1) / 2
    // = 0, (8 + 1) / 2 = 4 and (16 + 1) / 2 = 8. A single level gets the last slot.
    const std::size_t slot =
        count > 1 ? (index * (kColours - 1) + (count - 1) / 2) / (count - 1) : kColours - 1;
    // An index at or past count can give a slot above 8, for example index 3 of 3 gives 12; the
    // clamp makes it the warmest colour.
    const uint32_t rgb = kPalette[std::min(slot, kColours - 1)];
    // As a Windows colour value 0x00BBGGRR.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

void drawContours(platform::ui_chart::ChartComponent& chart, const calculation::ContourMap& map) {
    std::vector<platform::ui_chart::MapLine> lines;
    for (const calculation::ContourLine& line : map.lines) {
        std::size_t index = 0;
        // The level is found by exact comparison. A line whose level is missing from the list gets
        // index levels.size(), which contourColour clamps to the warmest colour.
        while (index < map.levels.size() && map.levels[index] != line.level) {
            ++index;
        }
        platform::ui_chart::MapLine out;
        out.colour = contourColour(index, map.levels.size());
        out.points.reserve(line.points.size());
        for (const calculation::MapPoint& p : line.points) {
            out.points.emplace_back(p.x, p.y);
        }
        lines.push_back(std::move(out));
    }
    const calculation::GridGeometry& g = map.geometry;
    // The extent runs from the lower-left grid point to the upper-right one, in the same units as
    // the line points.
    const QRectF extent = map.empty()
                              ? QRectF()
                              : QRectF(g.xLowerLeft, g.yLowerLeft, g.xUpperRight() - g.xLowerLeft,
                                       g.yUpperRight() - g.yLowerLeft);
    chart.setUnderlay(std::move(lines), extent);
}

std::vector<LegendRow> legendRows(const calculation::ContourMap& map) {
    std::vector<LegendRow> rows;
    for (std::size_t i = 0; i < map.levels.size(); ++i) {
        LegendRow row;
        row.colour = contourColour(i, map.levels.size());
        row.level = decimal(map.levels[i]) + text::kOuEPerM3;
        // A level without a matching area entry shows 0 ha rather than reading past the end of the
        // list.
        const double hectares = i < map.areas.size() ? map.areas[i].hectares : 0;
        row.area = pictures::format(hectares, u"@N12_`2").trimmed() + text::kHectare;
        rows.push_back(row);
    }
    return rows;
}

QString gridLine(const calculation::GridGeometry& g) {
    return text::kRooster.arg(g.columns).arg(g.rows).arg(metres(g.spacing));
}

QString extentLine(const calculation::GridGeometry& g) {
    return text::kBereik.arg(metres(g.xLowerLeft), metres(g.xUpperRight()), metres(g.yLowerLeft),
                             metres(g.yUpperRight()));
}

double scaleBarMetres(double maximumMetres) {
    // Zero, negative, NaN (every comparison is false) and infinite lengths all give 0, which means
    // no bar.
    if (!(maximumMetres > 0) || !std::isfinite(maximumMetres)) {
        return 0;
    }
    // Take 730: the power is 100 and 5 × 100 = 500 fits, so the bar is 500. For 150, 500 and 200
    // are too long, so the bar is 100.
    const double power = std::pow(10.0, std::floor(std::log10(maximumMetres)));
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * power <= maximumMetres) {
            return step * power;
        }
    }
    return power;
}

}  // namespace presentation
