/*
 * Small GDAL helpers shared by the contour and export code: one-time driver registration, the two
 * spatial references, GDAL's last error as text, and an odour grid copied into an in-memory
 * raster.
 */
#include "calculation/gdal_support.h"

#include <cpl_error.h>
#include <mutex>

namespace calculation {

void ensureGdalRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

namespace {

OGRSpatialReference srsOf(int epsg) {
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    // Forces x then y, so coordinates are passed as easting/northing or longitude/latitude,
    // whatever axis order the EPSG definition itself has.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

}  // namespace

OGRSpatialReference nationalGridSrs() {
    return srsOf(28992);
}

OGRSpatialReference wgs84Srs() {
    return srsOf(4326);
}

QString gdalLastError() {
    const char* message = CPLGetLastErrorMsg();
    if (message == nullptr || *message == '\0') {
        return QStringLiteral("onbekende fout");
    }
    return QString::fromUtf8(message);
}

GdalDataset gridRaster(const OdourGrid& grid) {
    ensureGdalRegistered();
    const GridGeometry& g = grid.geometry;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MEM");
    if (driver == nullptr || grid.values.size() != static_cast<std::size_t>(g.points()) ||
        g.points() == 0) {
        return {};
    }
    GdalDataset raster(driver->Create("", g.columns, g.rows, 1, GDT_Float64, nullptr));
    if (!raster) {
        return {};
    }
    // The origin lies half a spacing left of and above the outer nodes, so each node sits at its
    // pixel's centre. Rows run from the top down, hence the negative y step.
    double transform[6] = {g.xLowerLeft - g.spacing / 2,    g.spacing, 0,
                           g.yUpperRight() + g.spacing / 2, 0,         -g.spacing};
    raster->SetGeoTransform(transform);
    const OGRSpatialReference srs = nationalGridSrs();
    raster->SetSpatialRef(&srs);
    GDALRasterBand* band = raster->GetRasterBand(1);
    band->SetNoDataValue(-9999);
    if (band->RasterIO(GF_Write, 0, 0, g.columns, g.rows, const_cast<double*>(grid.values.data()),
                       g.columns, g.rows, GDT_Float64, 0, 0, nullptr) != CE_None) {
        return {};
    }
    return raster;
}

}  // namespace calculation
