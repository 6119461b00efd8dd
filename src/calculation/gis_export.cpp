/*
 * Writes a computed odour map to a GIS file whose format follows the file's extension. exportMap
 * checks the extension and the grid, then sends GeoTIFF and ASCII grids to writeRaster, which
 * copies gridRaster's in-memory raster, and the vector formats to writeVectors. writeVectors
 * builds format-neutral LayerData from the contours and the gridq rows, and merges the layers into
 * one for GeoJSON. It reprojects to WGS84 for GeoJSON and KML, and writes each layer through
 * writeLayer, with one file per layer for shapefiles. Earlier files of the same name are removed
 * first. The result lists each file written or carries a Dutch failure message.
 */
#include "calculation/gis_export.h"

#include "calculation/gdal_support.h"
#include "calculation/messages.h"

#include <ogr_geometry.h>
#include <ogrsf_frmts.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace calculation {

namespace {

// std::monostate leaves the field unset (null).
using FieldValue = std::variant<std::monostate, int, double, std::string>;

struct FieldSpec {
    const char* name;
    OGRFieldType type;
};

// The geometry is owned here until writeLayer releases it into a GDAL feature, so a LayerData can
// be written only once.
struct OutFeature {
    std::unique_ptr<OGRGeometry> geometry;
    std::vector<FieldValue> values;  // in the order of the layer's fields
};

struct LayerData {
    const char* name;
    const char* soort;  // what a feature is, in the collection of a single-layer format
    OGRwkbGeometryType type;
    std::vector<FieldSpec> fields;
    std::vector<OutFeature> features;
};

// Trims surrounding blanks first. toStdString gives UTF-8 bytes, which are passed on to GDAL's
// string fields.
std::string utf8(const QString& text) {
    return text.trimmed().toStdString();
}

LayerData contourLayer(const ContourMap& contours) {
    LayerData layer{"contouren", "contour", wkbLineString, {{"niveau", OFTReal}}, {}};
    for (const auto& line : contours.lines) {
        auto geometry = std::make_unique<OGRLineString>();
        for (const auto& p : line.points) {
            geometry->addPoint(p.x, p.y);
        }
        layer.features.push_back(OutFeature{std::move(geometry), {line.level}});
    }
    return layer;
}

// Each ContourBand becomes one multipolygon. addRing and addGeometry copy the stack objects, and
// the first ring added becomes the exterior, matching ContourBand's outer-ring-then-holes layout.
LayerData bandLayer(const ContourMap& contours) {
    LayerData layer{
        "geurbanden", "band", wkbMultiPolygon, {{"van", OFTReal}, {"tot", OFTReal}}, {}};
    for (const auto& band : contours.bands) {
        auto geometry = std::make_unique<OGRMultiPolygon>();
        for (const auto& rings : band.polygons) {
            OGRPolygon polygon;
            for (const auto& ring : rings) {
                OGRLinearRing linear;
                for (const auto& p : ring) {
                    linear.addPoint(p.x, p.y);
                }
                polygon.addRing(&linear);
            }
            geometry->addGeometry(&polygon);
        }
        layer.features.push_back(OutFeature{std::move(geometry), {band.low, band.high}});
    }
    return layer;
}

// Only rows for which isBron() holds become point features, with values in the order of the field
// list.
LayerData bronLayer(const Gridq& gridq) {
    LayerData layer{"bronnen",
                    "bron",
                    wkbPoint,
                    {{"nr", OFTInteger},
                     {"id", OFTString},
                     {"hoogte", OFTReal},
                     {"gebouw", OFTReal},
                     {"diameter", OFTReal},
                     {"uittree", OFTReal},
                     {"emissie", OFTReal}},
                    {}};
    for (const auto& row : gridq) {
        if (row.isBron()) {
            layer.features.push_back(
                OutFeature{std::make_unique<OGRPoint>(row.xPos, row.yPos),
                           {row.volgnummer, utf8(row.userId), row.stHoogte, row.gebHoogte,
                            row.stBinnen, row.stUittree, row.eVergund}});
        }
    }
    return layer;
}

LayerData locatieLayer(const Gridq& gridq) {
    LayerData layer{"locaties",
                    "locatie",
                    wkbPoint,
                    {{"nr", OFTInteger},
                     {"id", OFTString},
                     {"norm", OFTReal},
                     {"belasting", OFTReal},
                     {"boven_norm", OFTInteger}},
                    {}};
    for (const auto& row : gridq) {
        if (row.isGgl()) {
            layer.features.push_back(OutFeature{std::make_unique<OGRPoint>(row.xPos, row.yPos),
                                                {row.volgnummer, utf8(row.userId), row.limit,
                                                 row.value, row.limit < row.value ? 1 : 0}});
        }
    }
    return layer;
}

// All layers as one, with a field "soort" and every field of every layer.
LayerData merged(std::vector<LayerData> layers) {
    LayerData all{"geurcontouren", "", wkbUnknown, {{"soort", OFTString}}, {}};
    // Returns the position of a field with the same name, appending it on first sight. Fields
    // sharing a name, such as "nr" and "id" in bronnen and locaties, therefore share one column,
    // with the type of the first layer that had it.
    auto fieldIndex = [&all](const FieldSpec& wanted) {
        for (std::size_t i = 0; i < all.fields.size(); ++i) {
            if (std::string(all.fields[i].name) == wanted.name) {
                return i;
            }
        }
        all.fields.push_back(wanted);
        return all.fields.size() - 1;
    };
    // maps[l][f] is the merged column of field f of layer l. All fields are gathered before any
    // feature is built, so every feature gets the full width.
    std::vector<std::vector<std::size_t>> maps;
    for (const auto& layer : layers) {
        std::vector<std::size_t> map;
        for (const auto& column : layer.fields) {
            map.push_back(fieldIndex(column));
        }
        maps.push_back(std::move(map));
    }
    for (std::size_t l = 0; l < layers.size(); ++l) {
        for (auto& feature : layers[l].features) {
            OutFeature out;
            out.geometry = std::move(feature.geometry);
            out.values.assign(all.fields.size(), FieldValue{});
            // Column 0 is always "soort", filled from the source layer, such as "bron" for a
            // source point.
            out.values[0] = std::string(layers[l].soort);
            for (std::size_t f = 0; f < feature.values.size(); ++f) {
                out.values[maps[l][f]] = feature.values[f];
            }
            all.features.push_back(std::move(out));
        }
    }
    return all;
}

// Creates the layer, then its fields in LayerData order, then each feature. Value index f maps
// straight to field index f because both follow that order. It stops at the first error, with
// GDAL's message in `error`.
bool writeLayer(GDALDataset& dataset, LayerData& data, OGRSpatialReference& srs,
                OGRCoordinateTransformation* transform, char** options, QString& error) {
    OGRLayer* layer = dataset.CreateLayer(data.name, &srs, data.type, options);
    if (layer == nullptr) {
        error = gdalLastError();
        return false;
    }
    for (const auto& column : data.fields) {
        OGRFieldDefn field(column.name, column.type);
        if (column.type == OFTString) {
            // String columns get a fixed width of 40.
            field.SetWidth(40);
        }
        if (layer->CreateField(&field) != OGRERR_NONE) {
            error = gdalLastError();
            return false;
        }
    }
    // A layer that cannot start a transaction is still written feature by feature; a commit is
    // attempted only when a transaction began.
    const bool transaction = layer->StartTransaction() == OGRERR_NONE;
    for (auto& item : data.features) {
        OgrFeature feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        for (std::size_t f = 0; f < item.values.size(); ++f) {
            const int index = static_cast<int>(f);
            const FieldValue& value = item.values[f];
            if (const int* i = std::get_if<int>(&value)) {
                feature->SetField(index, *i);
            } else if (const double* d = std::get_if<double>(&value)) {
                feature->SetField(index, *d);
            } else if (const std::string* s = std::get_if<std::string>(&value)) {
                feature->SetField(index, s->c_str());
            }
        }
        // Reprojection changes the owned geometry before it is handed over. Without a transform,
        // national-grid coordinates are written as they are.
        if (transform != nullptr && item.geometry->transform(transform) != OGRERR_NONE) {
            error = gdalLastError();
            return false;
        }
        // SetGeometryDirectly takes ownership, so the OutFeature's pointer is released and null
        // afterwards.
        feature->SetGeometryDirectly(item.geometry.release());
        if (layer->CreateFeature(feature.get()) != OGRERR_NONE) {
            error = gdalLastError();
            return false;
        }
    }
    if (transaction && layer->CommitTransaction() != OGRERR_NONE) {
        error = gdalLastError();
        return false;
    }
    return true;
}

// Removes an earlier file (set) of this name through the driver, so that it is replaced whole.
void removeEarlier(GDALDriver* driver, const QString& path) {
    // Errors from the driver's Delete are silenced, because the file may be one the driver does
    // not recognise; QFile::remove then takes away whatever remains at the path.
    if (QFileInfo::exists(path)) {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        driver->Delete(path.toUtf8().constData());
        CPLPopErrorHandler();
        QFile::remove(path);
    }
}

QString failure(const QString& path, const QString& why) {
    return calculation::text::kBestandNietGeschreven.arg(QDir::toNativeSeparators(path), why);
}

ExportResult writeVectors(const QString& path, ExportFormat format, const OdourGrid&,
                          const ContourMap& contours, const Gridq& gridq) {
    ExportResult result;
    // GeoPackage is the fallback. GeoJSON and KML are written in WGS84, as RFC 7946 and KML use
    // longitude/latitude; the other formats stay in the national grid.
    const char* driverName = "GPKG";
    bool inWgs84 = false;
    switch (format) {
        case ExportFormat::GeoJson:
            driverName = "GeoJSON";
            inWgs84 = true;
            break;
        case ExportFormat::Shapefile:
            driverName = "ESRI Shapefile";
            break;
        case ExportFormat::Kml:
            driverName = "LIBKML";
            inWgs84 = true;
            break;
        default:
            break;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    // LIBKML is tried first, and the plain KML driver is used when LIBKML is not available.
    if (driver == nullptr && format == ExportFormat::Kml) {
        driver = GetGDALDriverManager()->GetDriverByName("KML");
    }
    if (driver == nullptr) {
        result.error = failure(
            path,
            QStringLiteral("GDAL kent het formaat %1 niet").arg(QString::fromLatin1(driverName)));
        return result;
    }
    OGRSpatialReference national = nationalGridSrs();
    OGRSpatialReference wgs84 = wgs84Srs();
    std::unique_ptr<OGRCoordinateTransformation> transform;
    if (inWgs84) {
        transform.reset(OGRCreateCoordinateTransformation(&national, &wgs84));
        if (!transform) {
            result.error = failure(path, gdalLastError());
            return result;
        }
    }

    std::vector<LayerData> layers;
    layers.push_back(contourLayer(contours));
    // Only GeoPackage gets the band polygons as a layer of their own.
    if (format == ExportFormat::GeoPackage) {
        layers.push_back(bandLayer(contours));
    }
    layers.push_back(bronLayer(gridq));
    layers.push_back(locatieLayer(gridq));
    // All layers are merged into one, which carries a "soort" column saying what each feature is.
    if (format == ExportFormat::GeoJson) {
        std::vector<LayerData> one;
        one.push_back(merged(std::move(layers)));
        layers = std::move(one);
    }

    // A shapefile holds one layer: the contours go into the file named, the others beside it.
    std::vector<QString> files;
    const QFileInfo info(path);
    for (const auto& layer : layers) {
        if (format != ExportFormat::Shapefile || files.empty()) {
            files.push_back(path);
        } else {
            // Example: "kaart.shp" gives kaart.shp for the contours, then kaart_bronnen.shp and
            // kaart_locaties.shp beside it.
            files.push_back(info.dir().filePath(info.completeBaseName() + QLatin1Char('_') +
                                                QString::fromLatin1(layer.name) +
                                                QStringLiteral(".shp")));
        }
    }
    // Every other format writes all layers into the one file named.
    if (format != ExportFormat::Shapefile) {
        files.resize(1);
    }

    // Reset here so the check after closing sees only errors from this export.
    CPLErrorReset();
    for (const auto& file : files) {
        removeEarlier(driver, file);
    }
    std::vector<const char*> layerOptions;
    if (format == ExportFormat::GeoJson) {
        layerOptions = {"RFC7946=YES", "WRITE_NAME=NO", nullptr};
    } else {
        layerOptions = {nullptr};
    }
    GdalDataset dataset;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        // A new dataset is created for the first layer and for every shapefile layer; the other
        // formats add later layers to the same dataset. For shapefiles, reset closes the previous
        // file.
        if (l == 0 || format == ExportFormat::Shapefile) {
            dataset.reset(
                driver->Create(files[l].toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
            if (!dataset) {
                result.error = failure(files[l], gdalLastError());
                return result;
            }
            result.files << files[l];
        }
        QString why;
        if (!writeLayer(*dataset, layers[l], inWgs84 ? wgs84 : national, transform.get(),
                        const_cast<char**>(layerOptions.data()), why)) {
            result.error = failure(path, why);
            return result;
        }
    }
    dataset.reset();  // closes and flushes
    // Errors reported while closing and flushing are caught here; CE_Failure or worse counts as a
    // failed export.
    if (CPLGetLastErrorType() >= CE_Failure) {
        result.error = failure(path, gdalLastError());
        return result;
    }
    result.ok = true;
    return result;
}

// Copies gridRaster's in-memory raster through the target driver, with six decimals for ASCII
// grids and deflate compression for GeoTIFF.
ExportResult writeRaster(const QString& path, ExportFormat format, const OdourGrid& grid) {
    ExportResult result;
    const char* driverName = format == ExportFormat::GeoTiff ? "GTiff" : "AAIGrid";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    CPLErrorReset();
    GdalDataset source = gridRaster(grid);
    if (driver == nullptr || !source) {
        result.error = failure(path, gdalLastError());
        return result;
    }
    removeEarlier(driver, path);
    std::vector<const char*> options;
    if (format == ExportFormat::AsciiGrid) {
        options = {"DECIMAL_PRECISION=6", nullptr};
    } else {
        options = {"COMPRESS=DEFLATE", nullptr};
    }
    GdalDataset copy(driver->CreateCopy(path.toUtf8().constData(), source.get(), FALSE,
                                        const_cast<char**>(options.data()), nullptr, nullptr));
    if (!copy) {
        result.error = failure(path, gdalLastError());
        return result;
    }
    copy.reset();
    result.files << path;
    // A .prj written beside the .asc is listed among the files only when it exists.
    const QString prj =
        QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".prj"));
    if (format == ExportFormat::AsciiGrid && QFileInfo::exists(prj)) {
        result.files << prj;
    }
    result.ok = true;
    return result;
}

}  // namespace

std::optional<ExportFormat> exportFormatOf(const QString& path) {
    // Only the last suffix counts, in any case: "kaart.GPKG" is a GeoPackage, "kaart.geo.json"
    // matches none.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("gpkg")) {
        return ExportFormat::GeoPackage;
    }
    if (suffix == QStringLiteral("geojson")) {
        return ExportFormat::GeoJson;
    }
    if (suffix == QStringLiteral("shp")) {
        return ExportFormat::Shapefile;
    }
    if (suffix == QStringLiteral("kml")) {
        return ExportFormat::Kml;
    }
    if (suffix == QStringLiteral("tif") || suffix == QStringLiteral("tiff")) {
        return ExportFormat::GeoTiff;
    }
    if (suffix == QStringLiteral("asc")) {
        return ExportFormat::AsciiGrid;
    }
    return std::nullopt;
}

QString exportFileFilter() {
    return QStringLiteral(
        "GeoPackage (*.gpkg);;GeoJSON (*.geojson);;Shapefile (*.shp);;KML (*.kml);;"
        "GeoTIFF (*.tif);;ASCII-rooster (*.asc)");
}

ExportResult exportMap(const QString& path, const OdourGrid& grid, const ContourMap& contours,
                       const Gridq& gridq) {
    ensureGdalRegistered();
    const auto format = exportFormatOf(path);
    if (!format) {
        ExportResult result;
        result.error = calculation::text::kOnbekendFormaat.arg(QDir::toNativeSeparators(path));
        return result;
    }
    // Checked before removeEarlier runs, so a missing grid leaves existing files untouched.
    if (grid.empty()) {
        ExportResult result;
        result.error = failure(path, QStringLiteral("er is geen rooster berekend"));
        return result;
    }
    if (*format == ExportFormat::GeoTiff || *format == ExportFormat::AsciiGrid) {
        return writeRaster(path, *format, grid);
    }
    return writeVectors(path, *format, grid, contours, gridq);
}

// Creates a fresh transformation on each call. It returns nullopt when the transformation cannot
// be made or fails, and otherwise x as longitude and y as latitude, given the axis order srsOf
// sets.
std::optional<MapPoint> nationalGridToWgs84(MapPoint point) {
    ensureGdalRegistered();
    const OGRSpatialReference national = nationalGridSrs();
    const OGRSpatialReference wgs84 = wgs84Srs();
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(&national, &wgs84));
    if (!transform || !transform->Transform(1, &point.x, &point.y)) {
        return std::nullopt;
    }
    return point;
}

}  // namespace calculation
