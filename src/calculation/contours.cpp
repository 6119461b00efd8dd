/*
 * Turns a computed odour grid into contour lines, load bands and the area above each level, by
 * running GDAL's contour generator twice over the in-memory raster of the grid. It also builds and
 * parses the level lists it needs. contourLevels merges given levels with the locations'
 * standards, and parseContourLevels reads levels as a user types them; both return them positive,
 * sorted and without duplicates. makeContours writes both GDAL outputs into temporary in-memory
 * layers and copies their geometry into plain point lists. It then derives each level's hectares
 * from the band areas. Failures come back as nullopt, with a reason through the optional error
 * pointer.
 */
#include "calculation/contours.h"

#include "calculation/gdal_support.h"
#include "calculation/messages.h"

#include <cpl_string.h>
#include <gdal_alg.h>
#include <ogrsf_frmts.h>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace calculation {

namespace {

// The raster is in national-grid metres, so polygon areas come out in square metres; dividing by
// this gives hectares.
constexpr double kSquareMetresPerHectare = 10000.0;

// "FIXED_LEVELS=0.5,1,2": every level with all its digits, so the bands start exactly at them.
std::string fixedLevels(const std::vector<double>& levels) {
    std::string text = "FIXED_LEVELS=";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        // Seventeen significant digits are enough for any double to read back as the same value,
        // so GDAL parses exactly the level that is stored in map.levels.
        text += CPLSPrintf("%.17g", levels[i]);
    }
    return text;
}

MapRing ringOf(const OGRLinearRing& ring) {
    MapRing points;
    points.reserve(static_cast<std::size_t>(ring.getNumPoints()));
    for (int i = 0; i < ring.getNumPoints(); ++i) {
        points.push_back(MapPoint{ring.getX(i), ring.getY(i)});
    }
    return points;
}

// Stores the exterior ring first and then each hole, the layout ContourBand.polygons promises. A
// polygon with no exterior ring and no holes adds nothing, so no empty entry reaches the band.
void addPolygon(const OGRPolygon& polygon, ContourBand& band) {
    std::vector<MapRing> rings;
    if (const OGRLinearRing* outer = polygon.getExteriorRing(); outer != nullptr) {
        rings.push_back(ringOf(*outer));
    }
    for (int i = 0; i < polygon.getNumInteriorRings(); ++i) {
        rings.push_back(ringOf(*polygon.getInteriorRing(i)));
    }
    if (!rings.empty()) {
        band.polygons.push_back(std::move(rings));
    }
}

// CPLStringList's List() gives the null-terminated char** that GDALContourGenerateEx takes. No
// progress callback is passed, and only a CE_None return counts as success.
bool runContours(GDALRasterBand* band, OGRLayer* layer, const std::vector<std::string>& options) {
    CPLStringList list;
    for (const auto& option : options) {
        list.AddString(option.c_str());
    }
    return GDALContourGenerateEx(GDALRasterBand::ToHandle(band), OGRLayer::ToHandle(layer),
                                 list.List(), nullptr, nullptr) == CE_None;
}

}  // namespace

// Non-finite or non-positive values are dropped from both sources. Example: base {0.5, 1, 2} plus
// location standards 2 and 3 gives {0.5, 1, 2, 3}, with the second 2 removed by sort followed by
// unique. Only rows with isGgl() contribute their limit.
std::vector<double> contourLevels(const Gridq& gridq, const std::vector<double>& base) {
    std::vector<double> levels;
    for (double level : base) {
        if (std::isfinite(level) && level > 0) {
            levels.push_back(level);
        }
    }
    for (const auto& row : gridq) {
        if (row.isGgl() && std::isfinite(row.limit) && row.limit > 0) {
            levels.push_back(row.limit);
        }
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

std::optional<std::vector<double>> parseContourLevels(const QString& text, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<std::vector<double>> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    // With a ';' anywhere the ';' separates and ',' is a decimal comma; otherwise ',' separates.
    const bool semicolons = text.contains(QLatin1Char(';'));
    const QStringList words =
        text.split(semicolons ? QLatin1Char(';') : QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<double> levels;
    // The word is taken by value, so trimming and the comma replacement change a copy only.
    for (QString word : words) {
        word = word.trimmed();
        if (word.isEmpty()) {
            continue;
        }
        if (semicolons) {
            // With semicolons as separators a comma can only be a decimal comma, so "0,5;1" gives
            // 0.5 and 1. Without a semicolon, "0,5" splits into 0 and 5, and the 0 is then
            // rejected as not positive.
            word.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        bool ok = false;
        const double level = word.toDouble(&ok);
        if (!ok || !std::isfinite(level)) {
            return fail(QStringLiteral("\"%1\" is geen getal; geef de niveaus als getallen "
                                       "gescheiden door komma's, bijvoorbeeld 0.5,1,2,3.")
                            .arg(word));
        }
        if (level <= 0) {
            return fail(calculation::text::kNiveauNietPositief.arg(word));
        }
        levels.push_back(level);
    }
    // Reached when the text holds only separators or blanks, such as "," or " ; ".
    if (levels.empty()) {
        return fail(calculation::text::kGeenNiveaus);
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

std::optional<ContourMap> makeContours(const OdourGrid& grid, const std::vector<double>& levels,
                                       QString* error) {
    auto fail = [&](const QString& why) -> std::optional<ContourMap> {
        if (error != nullptr) {
            *error = calculation::text::kContourenNietBerekend.arg(why);
        }
        return std::nullopt;
    };
    ContourMap map;
    map.geometry = grid.geometry;
    map.levels = levels;
    // Sorted again because GDAL's fixed levels and the areas below follow this order, so a
    // caller's unsorted list still yields ascending areas. Duplicates are not removed here.
    std::sort(map.levels.begin(), map.levels.end());
    if (map.levels.empty()) {
        // With no levels the map carries the geometry only, no GDAL work is done, and
        // ContourMap::empty() reports it.
        return map;
    }
    // Clears GDAL's last error so that gdalLastError reports a failure from the steps below and
    // not an older message.
    CPLErrorReset();
    GdalDataset raster = gridRaster(grid);
    if (!raster) {
        return fail(gdalLastError());
    }
    // Both vector outputs live in a Memory dataset that is closed when `vectors` leaves scope;
    // only the points copied out of it reach the map.
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
    GdalDataset vectors(memory != nullptr ? memory->Create("", 0, 0, 0, GDT_Unknown, nullptr)
                                          : nullptr);
    if (!vectors) {
        return fail(gdalLastError());
    }
    OGRSpatialReference srs = nationalGridSrs();
    OGRLayer* lines = vectors->CreateLayer("lines", &srs, wkbLineString, nullptr);
    OGRLayer* bands = vectors->CreateLayer("bands", &srs, wkbMultiPolygon, nullptr);
    if (lines == nullptr || bands == nullptr) {
        return fail(gdalLastError());
    }
    OGRFieldDefn id("ID", OFTInteger);
    OGRFieldDefn elev("ELEV", OFTReal);
    OGRFieldDefn elevMin("ELEV_MIN", OFTReal);
    OGRFieldDefn elevMax("ELEV_MAX", OFTReal);
    lines->CreateField(&id);
    lines->CreateField(&elev);
    bands->CreateField(&id);
    bands->CreateField(&elevMin);
    bands->CreateField(&elevMax);

    const std::string levelOption = fixedLevels(map.levels);
    GDALRasterBand* band = raster->GetRasterBand(1);
    // The same raster band is contoured twice at the same levels, once into lines and once with
    // POLYGONIZE=YES into bands. The NODATA option matches the value gridRaster sets on the band.
    if (!runContours(band, lines, {levelOption, "ID_FIELD=0", "ELEV_FIELD=1", "NODATA=-9999"}) ||
        !runContours(band, bands,
                     {levelOption, "ID_FIELD=0", "ELEV_FIELD_MIN=1", "ELEV_FIELD_MAX=2",
                      "POLYGONIZE=YES", "NODATA=-9999"})) {
        return fail(gdalLastError());
    }

    lines->ResetReading();
    while (OgrFeature feature{lines->GetNextFeature()}) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry == nullptr || wkbFlatten(geometry->getGeometryType()) != wkbLineString) {
            continue;
        }
        const auto* line = geometry->toLineString();
        ContourLine contour;
        // Field 1 is ELEV, the level this line was drawn at.
        contour.level = feature->GetFieldAsDouble(1);
        contour.points.reserve(static_cast<std::size_t>(line->getNumPoints()));
        for (int i = 0; i < line->getNumPoints(); ++i) {
            contour.points.push_back(MapPoint{line->getX(i), line->getY(i)});
        }
        map.lines.push_back(std::move(contour));
    }

    // One zero area per sorted level, so areas stay index for index with map.levels.
    map.areas.reserve(map.levels.size());
    for (double level : map.levels) {
        map.areas.push_back(LevelArea{level, 0});
    }
    // GDAL bounds each band by the levels that occur in the grid; the lowest and the highest
    // band get bounds of their own. So a level the grid crosses encloses exactly the bands from
    // it upward; a level at or below the lowest value encloses everything, one above the highest
    // value nothing.
    std::vector<std::pair<double, double>> bandAreas;  // lower bound, m2
    bands->ResetReading();
    while (OgrFeature feature{bands->GetNextFeature()}) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry == nullptr) {
            continue;
        }
        ContourBand contour;
        contour.low = feature->GetFieldAsDouble(1);
        contour.high = feature->GetFieldAsDouble(2);
        double area = 0;
        const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
        // Polygonized bands come back as a multipolygon or a single polygon. Any other type adds
        // no polygons and an area of 0.
        if (type == wkbMultiPolygon) {
            for (const OGRPolygon* polygon : *geometry->toMultiPolygon()) {
                addPolygon(*polygon, contour);
                area += polygon->get_Area();
            }
        } else if (type == wkbPolygon) {
            addPolygon(*geometry->toPolygon(), contour);
            area += geometry->toPolygon()->get_Area();
        }
        // Every band's area is recorded under its lower bound, even when it yields no polygons,
        // for the level sums below.
        bandAreas.emplace_back(contour.low, area);
        if (!contour.polygons.empty()) {
            map.bands.push_back(std::move(contour));
        }
    }
    // The grid has at least one value here, because gridRaster returns no raster for an empty grid
    // and the function has already returned in that case.
    const auto [lowest, highest] = std::minmax_element(grid.values.begin(), grid.values.end());
    for (auto& levelArea : map.areas) {
        double area = 0;
        for (const auto& [low, bandArea] : bandAreas) {
            // Example with grid values from 0.3 to 6. Level 1 lies inside the range, so it sums
            // the bands whose lower bound is 1 or more. Level 8 lies above 6 and keeps 0 ha. Level
            // 0.2 lies at or below 0.3 and sums every band.
            if (levelArea.level <= *lowest ||
                (levelArea.level <= *highest && low >= levelArea.level)) {
                area += bandArea;
            }
        }
        levelArea.hectares = area / kSquareMetresPerHectare;
    }
    // Sorting comes after the area sums. Bands without polygons are absent from map.bands but were
    // still counted in bandAreas.
    std::sort(map.bands.begin(), map.bands.end(),
              [](const ContourBand& a, const ContourBand& b) { return a.low < b.low; });
    return map;
}

}  // namespace calculation
