// The GIS files of the contour map read back with GDAL's own tools, and the transformation from
// the national grid to WGS84.

#include "calculation/contours.h"
#include "calculation/gis_export.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <string>

using namespace calculation;

namespace {

// Distance in metres between two WGS84 points a few metres apart.
double metresApart(MapPoint a, MapPoint b) {
    // Equirectangular approximation: a degree of latitude is taken as about 111320 m, and a degree
    // of longitude as that times the cosine of the mean latitude. This is close enough for points
    // a few metres apart. MapPoint carries longitude in x and latitude in y.
    const double lat = (a.y + b.y) / 2 * std::numbers::pi / 180;
    const double north = (a.y - b.y) * 111320.0;
    const double east = (a.x - b.x) * 111320.0 * std::cos(lat);
    return std::hypot(north, east);
}

// The national grid point 155000, 463000 must land within one metre of the WGS84 position given
// here, longitude first. On failure the message prints the converted point.
TEST(NationalGridToWgs84, AmersfoortWithinOneMetre) {
    const auto amersfoort = nationalGridToWgs84({155000, 463000});
    ASSERT_TRUE(amersfoort.has_value());
    EXPECT_LT(metresApart(*amersfoort, {5.3872062, 52.1551744}), 1.0)
        << amersfoort->x << " " << amersfoort->y;
    // A point in the north-east of the country, to see the axes are not swapped there either.
    const auto groningen = nationalGridToWgs84({233883, 582065});
    ASSERT_TRUE(groningen.has_value());
    // A tolerance of 0.002 degrees is roughly 220 m of latitude, so this check only catches gross
    // errors such as swapped axes.
    EXPECT_NEAR(groningen->y, 53.219, 0.002);
    EXPECT_NEAR(groningen->x, 6.568, 0.002);
}

// Builds one Gridq row. The type letter decides its role: the exports read 'B' rows back as
// sources (layer bronnen) and 'G' rows as locations (layer locaties). Every row gets height 6 and
// permitted emission 5000, which the bronnen layer reports as emissie.
GridqRow row(char type, int nr, const char* id, int32_t x, int32_t y, double limit, double value) {
    GridqRow r;
    r.volgnummer = nr;
    r.userId = padUserId(QString::fromUtf8(id));
    r.type = QLatin1Char(type);
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    r.value = value;
    r.stHoogte = 6;
    r.eVergund = 5000;
    return r;
}

struct Fixture {
    // Two sources about 56 m apart, and two locations. Woning é checks that a non-ASCII name
    // survives the export. Boerderij's 4.75 lies above its limit of 2 and is expected as
    // boven_norm 1, while Woning é's 2.5 stays under its limit of 3.
    Gridq gridq = {row('B', 1, "Stal 1", 155000, 463000, 0, 0),
                   row('B', 2, "Stal 2", 155050, 463025, 0, 0),
                   row('G', 3, "Woning é", 155300, 463100, 3, 2.5),
                   row('G', 4, "Boerderij", 154900, 462800, 2, 4.75)};
    OdourGrid grid;
    ContourMap map;

    Fixture() {
        // The grid has 41 by 41 nodes at 25 m spacing, starting at 154500, 462500. It therefore
        // reaches 155500, 463500, and node 20, 20 falls exactly on the first source.
        grid.geometry = {154500, 462500, 25, 41, 41};
        grid.values.resize(41 * 41);
        for (int32_t r = 0; r < 41; ++r) {
            for (int32_t c = 0; c < 41; ++c) {
                const double d =
                    std::hypot(grid.geometry.x(c) - 155000, grid.geometry.y(r) - 463000);
                // Node row r is stored at row 40 - r, which puts the northernmost row first when
                // y(r) rises with r; the GeoTIFF case expects its origin at the northern edge. The
                // field is 30·exp(-d/150), so its maximum is exactly 30 at the centre node, and
                // level 8 is crossed about 150·ln(3.75) ≈ 198 m out.
                grid.values[static_cast<std::size_t>(40 - r) * 41 + c] =
                    30.0 * std::exp(-d / 150.0);
            }
        }
        // Three contour levels. The tests use f.map.lines.size() as the number of contour features
        // each format must hold.
        map = *makeContours(grid, {1, 3, 8});
    }
};

// Runs a GDAL tool and gives its standard output; fails the test when it does not run cleanly.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A run that takes longer than 60 seconds or exits non-zero records a non-fatal failure with
    // the tool's error output and returns an empty string. The caller's contains checks then fail
    // too, rather than the test stopping.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ExportMap, GeoPackageReadBackWithItsLayersFieldsAndNationalGrid) {
    QTemporaryDir dir;
    const Fixture f;
    const QString path = dir.filePath(QStringLiteral("kaart.gpkg"));
    // exportMap picks the format from the extension. A GeoPackage is a single file, so files lists
    // only path.
    const ExportResult result = exportMap(path, f.grid, f.map, f.gridq);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.files, QStringList{path});

    // Without a layer name, ogrinfo lists each layer with its geometry type in brackets, which is
    // what the four expected strings match.
    const QString layers = runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), path});
    for (const char* layer : {"contouren (Line String)", "geurbanden (Multi Polygon)",
                              "bronnen (Point)", "locaties (Point)"}) {
        EXPECT_TRUE(layers.contains(QString::fromUtf8(layer))) << layer << "\n"
                                                               << layers.toStdString();
    }
    const QString locaties =
        runTool(QStringLiteral("ogrinfo"),
                {QStringLiteral("-ro"), QStringLiteral("-al"), path, QStringLiteral("locaties")});
    // Locations keep the national grid, EPSG 28992, and their coordinates unchanged, as the POINT
    // text shows.
    EXPECT_TRUE(locaties.contains(QStringLiteral("ID[\"EPSG\",28992]"))) << locaties.toStdString();
    // Only the two 'G' rows become locations.
    EXPECT_TRUE(locaties.contains(QStringLiteral("Feature Count: 2")));
    EXPECT_TRUE(locaties.contains(QStringLiteral("id (String) = Woning é")));
    EXPECT_TRUE(locaties.contains(QStringLiteral("belasting (Real) = 4.75")));
    EXPECT_TRUE(locaties.contains(QStringLiteral("boven_norm (Integer) = 1")));
    EXPECT_TRUE(locaties.contains(QStringLiteral("POINT (155300 463100)")));

    const QString contouren = runTool(QStringLiteral("ogrinfo"),
                                      {QStringLiteral("-ro"), QStringLiteral("-al"),
                                       QStringLiteral("-so"), path, QStringLiteral("contouren")});
    EXPECT_TRUE(contouren.contains(QStringLiteral("niveau: Real")));
    // Each contour line in the map becomes one feature.
    EXPECT_TRUE(contouren.contains(
        QStringLiteral("Feature Count: %1").arg(static_cast<qsizetype>(f.map.lines.size()))));
    const QString bronnen =
        runTool(QStringLiteral("ogrinfo"),
                {QStringLiteral("-ro"), QStringLiteral("-al"), path, QStringLiteral("bronnen")});
    // The sources layer carries each row's permitted emission and its sequence number.
    EXPECT_TRUE(bronnen.contains(QStringLiteral("emissie (Real) = 5000")));
    EXPECT_TRUE(bronnen.contains(QStringLiteral("nr (Integer) = 2")));

    // Written again over the earlier file: replaced, not added to.
    ASSERT_TRUE(exportMap(path, f.grid, f.map, f.gridq).ok);
    const QString again =
        runTool(QStringLiteral("ogrinfo"),
                {QStringLiteral("-ro"), QStringLiteral("-so"), path, QStringLiteral("locaties")});
    // The second export must leave two locations; appending to the earlier file would have given
    // four.
    EXPECT_TRUE(again.contains(QStringLiteral("Feature Count: 2"))) << again.toStdString();
}

TEST(ExportMap, GeoJsonFollowsRfc7946InWgs84) {
    QTemporaryDir dir;
    const Fixture f;
    const QString path = dir.filePath(QStringLiteral("kaart.geojson"));
    const ExportResult result = exportMap(path, f.grid, f.map, f.gridq);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QString info =
        runTool(QStringLiteral("ogrinfo"),
                {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), path});
    // Unlike the GeoPackage, the GeoJSON is reprojected to WGS84, EPSG 4326.
    EXPECT_TRUE(info.contains(QStringLiteral("ID[\"EPSG\",4326]"))) << info.toStdString();
    // A GeoJSON file is a single layer, so the fields of contours (niveau), locations (belasting)
    // and sources (nr) all appear in it, with soort telling the kinds apart.
    for (const char* field : {"soort: String", "niveau: Real", "belasting: Real", "nr: Integer"}) {
        EXPECT_TRUE(info.contains(QString::fromUtf8(field))) << field;
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject collection = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_FALSE(collection.contains(QStringLiteral("crs")));  // RFC 7946 has none: always WGS84
    int contours = 0;
    bool amersfoort = false;
    // Contours are counted, and source nr 1, which stands on the national grid point of the first
    // test, is located.
    for (const auto& value : collection.value(QStringLiteral("features")).toArray()) {
        const QJsonObject feature = value.toObject();
        const QJsonObject properties = feature.value(QStringLiteral("properties")).toObject();
        const QString soort = properties.value(QStringLiteral("soort")).toString();
        if (soort == QStringLiteral("contour")) {
            ++contours;
        }
        if (soort == QStringLiteral("bron") &&
            properties.value(QStringLiteral("nr")).toInt() == 1) {
            const QJsonArray c = feature.value(QStringLiteral("geometry"))
                                     .toObject()
                                     .value(QStringLiteral("coordinates"))
                                     .toArray();
            // RFC 7946 positions are longitude then latitude, so c[0] is compared as x.
            ASSERT_EQ(c.size(), 2);
            EXPECT_LT(metresApart({c[0].toDouble(), c[1].toDouble()}, {5.3872062, 52.1551744}),
                      1.0);
            amersfoort = true;
        }
    }
    EXPECT_EQ(contours, static_cast<int>(f.map.lines.size()));
    EXPECT_TRUE(amersfoort);
}

// One export format per case: the file name whose extension picks the format, the GDAL tool that
// reads the file back, and what that tool must report.
struct FileCase {
    const char* name;
    const char* file;
    const char* tool;
    std::vector<const char*> expected;  // texts in the tool's report
    std::vector<const char*> besides;   // further files written beside it
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportFormatTest : public testing::TestWithParam<FileCase> {};

TEST_P(ExportFormatTest, ReadBackWithGdal) {
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    const Fixture f;
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    const ExportResult result = exportMap(path, f.grid, f.map, f.gridq);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    QStringList arguments{QStringLiteral("-ro")};
    // gdalinfo gets -stats in place of -ro so that its report carries STATISTICS_MAXIMUM. The
    // vector tool gets -al -so for a summary of every layer.
    if (QString::fromUtf8(c.tool) == QStringLiteral("gdalinfo")) {
        arguments = {QStringLiteral("-stats")};
    } else {
        arguments << QStringLiteral("-al") << QStringLiteral("-so");
    }
    const QString report = runTool(QString::fromUtf8(c.tool), arguments << path);
    for (const char* text : c.expected) {
        EXPECT_TRUE(report.contains(QString::fromUtf8(text))) << text << "\n"
                                                              << report.toStdString();
    }
    // Formats that write several files must list each one in result.files and create it in the
    // same directory.
    for (const char* beside : c.besides) {
        const QString other = dir.filePath(QString::fromUtf8(beside));
        EXPECT_TRUE(result.files.contains(other)) << beside;
        EXPECT_TRUE(QFile::exists(other)) << beside;
    }
}

// GeoTIFF origin: 154500 - 12.5 = 154487.5, and the top node 462500 + 40 × 25 = 463500, plus 12.5,
// gives 463512.5. A Shapefile holds one geometry type, so the lines stay in kaart.shp while
// sources and locations go beside it. The ASCII grid carries its reference system in kaart.prj.
// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFormatTest,
    testing::Values(
        // Nodes at pixel centres: the raster's corner lies half a spacing beyond the first node.
        FileCase{"geotiff",
                 "kaart.tif",
                 "gdalinfo",
                 {"Driver: GTiff", "Size is 41, 41", "ID[\"EPSG\",28992]",
                  "Origin = (154487.500000000000000,463512.500000000000000)",
                  "Pixel Size = (25.000000000000000,-25.000000000000000)", "STATISTICS_MAXIMUM=30"},
                 {}},
        FileCase{
            "ascii_grid",
            "kaart.asc",
            "gdalinfo",
            {"Driver: AAIGrid", "Size is 41, 41", "Amersfoort / RD New", "STATISTICS_MAXIMUM=30"},
            {"kaart.prj"}},
        FileCase{"shapefile",
                 "kaart.shp",
                 "ogrinfo",
                 {"Geometry: Line String", "niveau: Real", "Amersfoort / RD New"},
                 {"kaart_bronnen.shp", "kaart_locaties.shp"}},
        FileCase{"kml",
                 "kaart.kml",
                 "ogrinfo",
                 {"Layer name: contouren", "Layer name: bronnen", "Layer name: locaties", "WGS 84"},
                 {}}),
    [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });

// Three refusals: an extension outside the six listed, a directory that does not exist, and an
// empty grid. Each gives ok false.
TEST(ExportMap, UnknownExtensionAndUnwritablePlaceAreRefusedWithAReason) {
    const Fixture f;
    QTemporaryDir dir;
    const ExportResult unknown =
        exportMap(dir.filePath(QStringLiteral("kaart.dwg")), f.grid, f.map, f.gridq);
    EXPECT_FALSE(unknown.ok);
    EXPECT_TRUE(
        unknown.error.contains(QStringLiteral(".gpkg, .geojson, .shp, .kml, .tif of .asc")));
    const ExportResult nowhere =
        exportMap(dir.filePath(QStringLiteral("geen/map/kaart.gpkg")), f.grid, f.map, f.gridq);
    EXPECT_FALSE(nowhere.ok);
    EXPECT_TRUE(nowhere.error.startsWith(QStringLiteral("Het bestand ")))
        << nowhere.error.toStdString();
    const ExportResult empty =
        exportMap(dir.filePath(QStringLiteral("leeg.gpkg")), OdourGrid{}, f.map, f.gridq);
    EXPECT_FALSE(empty.ok);
}

}  // namespace
