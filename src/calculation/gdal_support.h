#pragma once
// Shared by the grid, contour and export code: GDAL's drivers registered once per process, owning
// handles for its datasets and features, the two coordinate systems, and a grid as a raster.

#include "calculation/odour_grid.h"

#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_spatialref.h>
#include <QString>
#include <memory>

namespace calculation {

// Registers GDAL's drivers the first time it is called; safe from any thread.
void ensureGdalRegistered();

struct GdalDatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalDatasetCloser>;

struct OgrFeatureDeleter {
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using OgrFeature = std::unique_ptr<OGRFeature, OgrFeatureDeleter>;

// The national grid (EPSG:28992) and WGS84 (EPSG:4326), both with x = east / longitude first.
[[nodiscard]] OGRSpatialReference nationalGridSrs();
[[nodiscard]] OGRSpatialReference wgs84Srs();

// GDAL's last error message, "onbekende fout" when it left none.
[[nodiscard]] QString gdalLastError();

// The grid as an in-memory raster of one Float64 band, its nodes at the pixel centres, in the
// national grid, nodata -9999. Empty when GDAL cannot make one.
[[nodiscard]] GdalDataset gridRaster(const OdourGrid& grid);

}  // namespace calculation
