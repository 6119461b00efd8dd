#pragma once
// The page of the contour map in the report: under the title "Geurcontouren" the map as a picture
// (drawn by the windows' side at the report's size), the grid it was computed on, and the table of
// the area inside each level's contour in hectares, as the windows list them beside the chart.

#include "calculation/contours.h"
#include "platform/docx/docx_writer.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace presentation {

inline const QString kContourPageTitle = QStringLiteral("Geurcontouren");
// The picture of the map, in the home directory beside the chart's.
inline const QString kContourMapFile = QStringLiteral("WordKaart.png");

// The table of areas, header line first: one row per level, in the order of the levels, with the
// level in ouE/m3 and the area in hectares with two decimals.
[[nodiscard]] std::vector<QStringList> contourAreaRows(const calculation::ContourMap& map);

// Adds the page to `doc`, beginning on a new page: the title, the picture read from
// `picturePath` (left out when it cannot be read), the grid and its extent, and the table of
// areas. Nothing for an empty map.
void addContourPage(platform::docx::Document& doc, const calculation::ContourMap& map,
                    const QString& picturePath);

}  // namespace presentation
