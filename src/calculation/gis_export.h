#pragma once
// The contour map written for a GIS, through GDAL's drivers; the file's extension chooses:
//   .gpkg     GeoPackage, national grid (EPSG:28992): layers "contouren" (lines with their level),
//             "geurbanden" (the bands between levels), "bronnen" and "locaties" (with their loads)
//   .geojson  GeoJSON after RFC 7946, in WGS84: one collection of the contour lines, emission
//             points and locations, told apart by "soort"
//   .shp      Shapefiles, national grid: the contour lines in the file named, the emission points
//             and the locations beside it in NAME_bronnen.shp and NAME_locaties.shp
//   .kml      KML, in WGS84: the layers of the GeoPackage but the bands
//   .tif      GeoTIFF of the grid's values, national grid
//   .asc      ESRI ASCII grid of the grid's values (with its .prj)
// An existing file (set) of the same name is replaced.

#include "calculation/contours.h"
#include "calculation/gridq.h"
#include "calculation/odour_grid.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calculation {

enum class ExportFormat { GeoPackage, GeoJson, Shapefile, Kml, GeoTiff, AsciiGrid };

// The format of a file name by its extension (any case); nullopt for any other.
[[nodiscard]] std::optional<ExportFormat> exportFormatOf(const QString& path);
// The name filter of a file dialog offering every format, GeoPackage first.
[[nodiscard]] QString exportFileFilter();

struct ExportResult {
    bool ok = false;
    QString error;      // Dutch, when not ok
    QStringList files;  // every file written, the one named first
};

// Writes the map of `grid` with its contours, the emission points and the locations of `gridq`.
[[nodiscard]] ExportResult exportMap(const QString& path, const OdourGrid& grid,
                                     const ContourMap& contours, const Gridq& gridq);

// A point of the national grid in WGS84 (x = longitude, y = latitude, degrees), by GDAL's
// coordinate transformation; nullopt when it fails.
[[nodiscard]] std::optional<MapPoint> nationalGridToWgs84(MapPoint point);

}  // namespace calculation
