// Grid geometry, contours of analytic fields, levels, the stored grid and the model's grid file.

#include "calculation/contours.h"
#include "calculation/odour_grid.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <string>

using namespace calculation;

namespace {

GridqRow row(char type, int32_t x, int32_t y, double limit = 0) {
    GridqRow r;
    r.type = QLatin1Char(type);
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    return r;
}

// A grid sampled from f(x, y) centred on (cx, cy).
template <class F>
OdourGrid sampled(const GridGeometry& g, F f) {
    // Values are stored row by row with the northern row first, so grid row r (counted from the
    // south) lands at index (rows - 1 - r) * columns + c; with 2 rows and 3 columns, the
    // south-west node r = 0, c = 0 is index 3.
    OdourGrid grid;
    grid.geometry = g;
    grid.values.resize(static_cast<std::size_t>(g.points()));
    for (int32_t r = 0; r < g.rows; ++r) {
        for (int32_t c = 0; c < g.columns; ++c) {
            grid.values[static_cast<std::size_t>(g.rows - 1 - r) * g.columns + c] =
                f(g.x(c), g.y(r));
        }
    }
    return grid;
}

struct PlanCase {
    const char* name;
    Gridq rows;
    GridRequest request;
    GridGeometry expected;  // columns 0: refused
    const char* messagePart;
};

// Lets gtest print only the case name for a failing parameter, instead of the struct's raw bytes.
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class PlanGridTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanGridTest, GeometryOrRefusal) {
    const PlanCase& c = GetParam();
    // A refused plan must leave geometry empty and name the reason in error; an accepted one must
    // match the expected geometry exactly and stay within kGridMaxPoints.
    const GridPlan plan = planGrid(c.rows, c.request);
    if (c.expected.columns == 0) {
        ASSERT_FALSE(plan.geometry.has_value());
        EXPECT_TRUE(plan.error.contains(QString::fromUtf8(c.messagePart)))
            << plan.error.toStdString();
        return;
    }
    ASSERT_TRUE(plan.geometry.has_value()) << plan.error.toStdString();
    EXPECT_EQ(*plan.geometry, c.expected);
    EXPECT_LE(plan.geometry->points(), kGridMaxPoints);
}

// Two 'B' rows and one 'G' row with standard 3; their box is 150000..150700 by 449800..450100.
const Gridq kFarm = {row('B', 150000, 450000), row('B', 150200, 450100),
                     row('G', 150700, 449800, 3)};

// Cases whose expected geometry is {} have columns 0 and so expect refusal. In
// corner_rounded_down, 150013 - 100 = 149913 rounds down to 149910 (30 * 4997) and 450007 - 100 =
// 449907 to 449880; 8 columns reach 150120 and 9 rows reach 450120, both past the point plus
// margin.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanGridTest,
    testing::Values(
        // Box 150000..150700 x 449800..450100, 500 m around it, 25 m apart: from 149500 to
        // 151200 (69 nodes) and 449300 to 450600 (53 nodes).
        PlanCase{"defaults", kFarm, {}, {149500, 449300, 25, 69, 53}, ""},
        // The corner is rounded down to the spacing: a location on a multiple of it is a node.
        PlanCase{"corner_rounded_down",
                 {row('B', 150013, 450007)},
                 {30, 100},
                 {149910, 449880, 30, 8, 9},
                 ""},
        PlanCase{"no_margin_single_point",
                 {row('G', 100000, 400000, 2)},
                 {10, 0},
                 {100000, 400000, 10, 1, 1},
                 ""},
        PlanCase{"spacing_bounds_accepted", kFarm, {100, 500}, {149500, 449300, 100, 18, 14}, ""},
        PlanCase{"spacing_too_small", kFarm, {9.5, 500}, {}, "tussen 10 en 100 m"},
        PlanCase{"spacing_too_large", kFarm, {101, 500}, {}, "tussen 10 en 100 m"},
        PlanCase{"spacing_not_a_number", kFarm, {std::nan(""), 500}, {}, "tussen 10 en 100 m"},
        PlanCase{"margin_negative", kFarm, {25, -1}, {}, "tussen 0 en 5 000 m"},
        // 2000 m around at 10 m: 471 x 431 nodes, far above the limit, which the message names.
        PlanCase{"too_many_points", kFarm, {10, 2000}, {}, "de grens van 40 000 punten"},
        PlanCase{"no_company", {}, {}, {}, "geen bedrijf geladen"}),
    [](const testing::TestParamInfo<PlanCase>& p) { return std::string(p.param.name); });

TEST(PlanGrid, LargestGridWithinTheLimitIsAccepted) {
    // 200 x 200 nodes exactly: 199 spacings of 10 m from one point with margin 995 m.
    const GridPlan plan = planGrid({row('B', 100005, 400005)}, {10, 995});
    ASSERT_TRUE(plan.geometry.has_value()) << plan.error.toStdString();
    EXPECT_EQ(plan.geometry->points(), 40000);
    // Margin 1000 spans 2000 m, giving 201 nodes per side and 40401 points, one row and column too
    // many, so it is refused.
    EXPECT_FALSE(planGrid({row('B', 100005, 400005)}, {10, 1000}).geometry.has_value());
}

// A radial field 100 / (1 + (r / 50)^2): the contour of level L is the circle of radius
// 50 * sqrt(100 / L - 1).
TEST(MakeContours, AreasOfARadialFieldMatchTheCircles) {
    const double cx = 155000;
    const double cy = 463000;
    // 181 nodes at 10 m from cx - 900 reach cx + 900, putting the field's centre on the middle
    // node.
    const GridGeometry g{cx - 900, cy - 900, 10, 181, 181};
    const OdourGrid grid = sampled(g, [&](double x, double y) {
        const double r = std::hypot(x - cx, y - cy);
        return 100.0 / (1.0 + (r / 50.0) * (r / 50.0));
    });
    QString error;
    const auto map = makeContours(grid, kDefaultContourLevels, &error);
    ASSERT_TRUE(map.has_value()) << error.toStdString();
    ASSERT_EQ(map->areas.size(), kDefaultContourLevels.size());
    for (const auto& area : map->areas) {
        const double radius = 50.0 * std::sqrt(100.0 / area.level - 1.0);
        // The circle's area in square metres divided by 10000 gives hectares; the check allows 1%
        // for the interpolated outline.
        const double exact = std::numbers::pi * radius * radius / 10000.0;
        EXPECT_NEAR(area.hectares, exact, exact * 0.01) << "level " << area.level;
    }
    // One closed line per level, every point on its circle within a tenth of the spacing.
    for (double level : kDefaultContourLevels) {
        const double radius = 50.0 * std::sqrt(100.0 / level - 1.0);
        int lines = 0;
        for (const auto& line : map->lines) {
            if (line.level != level) {
                continue;
            }
            ++lines;
            ASSERT_GE(line.points.size(), 8u);
            // Equal first and last points mean the line is closed.
            EXPECT_EQ(line.points.front(), line.points.back());
            for (const auto& p : line.points) {
                EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, 1.0) << "level " << level;
            }
        }
        EXPECT_EQ(lines, 1) << "level " << level;
    }
    // The bands start at the levels: the one from 14 up to 20 is a ring with a hole.
    bool ringFound = false;
    for (const auto& band : map->bands) {
        if (band.low == 14 && band.high == 20) {
            ASSERT_EQ(band.polygons.size(), 1u);
            // The single polygon has two rings, taken here as the outer circle at level 14 and the
            // hole at level 20.
            EXPECT_EQ(band.polygons.front().size(), 2u);
            ringFound = true;
        }
    }
    EXPECT_TRUE(ringFound);
}

TEST(MakeContours, LevelsOutsideTheValuesAndAFlatGrid) {
    // 41 nodes at 25 m run from 100000 to 101000, so the plateau test around 100500 takes the
    // nodes from 100300 to 100700 in both directions.
    const GridGeometry g{0 + 100000, 400000, 25, 41, 41};
    // A plateau of 4 in the middle, 1 elsewhere: level 2 and 3 enclose the plateau, level 0.5
    // the whole grid, level 20 nothing.
    const OdourGrid grid = sampled(g, [&](double x, double y) {
        return std::abs(x - 100500) <= 200 && std::abs(y - 400500) <= 200 ? 4.0 : 1.0;
    });
    const auto map = makeContours(grid, {0.5, 2, 20});
    ASSERT_TRUE(map.has_value());
    ASSERT_EQ(map->areas.size(), 3u);
    // The whole grid: every node with its cell, 41 x 25 m across.
    EXPECT_NEAR(map->areas[0].hectares, 1025.0 * 1025.0 / 10000.0, 1e-6);
    // Level 2 lies two thirds of the way from the plateau's edge (a square of 400 m) to the
    // next nodes 25 m out: a square of 433 m with its corners cut.
    EXPECT_NEAR(map->areas[1].hectares, 433.33 * 433.33 / 10000.0, 0.1);
    // The largest value is 4, so level 20 encloses nothing.
    EXPECT_EQ(map->areas[2].hectares, 0);
    for (const auto& line : map->lines) {
        // Only level 2 crosses the field: every value lies above 0.5 and below 20, so neither of
        // those levels draws a line.
        EXPECT_EQ(line.level, 2);
    }

    // An all-zero grid still gives a map, with no lines and an area of zero.
    const OdourGrid flat = sampled(g, [](double, double) { return 0.0; });
    const auto none = makeContours(flat, {1, 2});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->lines.empty());
    EXPECT_EQ(none->areas[0].hectares, 0);
}

TEST(ContourLevels, DefaultsWithTheStandardsOfTheLocations) {
    // The 99 on a 'B' row and the 0 on a 'G' row do not show up in the result; the location
    // standards 2.5 and 3 do, each once and in sorted order among the other levels.
    const Gridq rows = {row('B', 1, 1, 99), row('G', 1, 1, 3), row('G', 1, 1, 2.5),
                        row('G', 1, 1, 0)};
    const std::vector<double> expected = {0.5, 1, 2, 2.5, 3, 5, 8, 14, 20};
    EXPECT_EQ(contourLevels(rows), expected);
}

struct LevelsCase {
    const char* name;
    const char* text;
    std::vector<double> expected;  // empty: refused
    const char* messagePart;
};

void PrintTo(const LevelsCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseLevelsTest : public testing::TestWithParam<LevelsCase> {};

TEST_P(ParseLevelsTest, ParsedOrRefused) {
    const LevelsCase& c = GetParam();
    QString error;
    // On refusal, error must contain the case's messagePart; on success, the parsed levels must
    // equal expected exactly.
    const auto levels = parseContourLevels(QString::fromUtf8(c.text), &error);
    if (c.expected.empty()) {
        ASSERT_FALSE(levels.has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << error.toStdString();
    } else {
        ASSERT_TRUE(levels.has_value()) << error.toStdString();
        EXPECT_EQ(*levels, c.expected);
    }
}

// sorted_once shows that the levels are sorted and a repeated 2 is kept once. With semicolons as
// separators, a comma is read as the decimal point: "0,5" becomes 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLevelsTest,
    testing::Values(LevelsCase{"commas", "0.5,1,2,3", {0.5, 1, 2, 3}, ""},
                    LevelsCase{"sorted_once", "8, 2,2 ,0.5", {0.5, 2, 8}, ""},
                    LevelsCase{"semicolons_decimal_comma", "0,5;1;2,5", {0.5, 1, 2.5}, ""},
                    LevelsCase{"word", "1,twee,3", {}, "\"twee\" is geen getal"},
                    LevelsCase{"zero", "0,1", {}, "groter dan 0"},
                    LevelsCase{"negative", "-1", {}, "groter dan 0"},
                    LevelsCase{"empty", " , ", {}, "geen niveaus"}),
    [](const testing::TestParamInfo<LevelsCase>& p) { return std::string(p.param.name); });

TEST(GridBlob, RoundTripsExactlyAndRefusesDamagedBytes) {
    OdourGrid grid;
    grid.geometry = {149487.5, 449300.25, 12.5, 3, 2};
    // 1/3, 2e-300 and the double just above 1 have no short decimal form, so equality after the
    // round trip shows the values are kept bit for bit; the geometry carries fractional
    // coordinates too.
    grid.values = {0.1, 1.0 / 3.0, 2e-300, 7.25, 1e6, std::nextafter(1.0, 2.0)};
    const QByteArray blob = gridToBlob(grid);
    const auto back = gridFromBlob(blob);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, grid);

    // A blob one byte short or 8 bytes long is refused, so the length must match what the header
    // promises.
    EXPECT_FALSE(gridFromBlob(blob.left(blob.size() - 1)).has_value());
    EXPECT_FALSE(gridFromBlob(blob + QByteArray(8, '\0')).has_value());
    EXPECT_FALSE(gridFromBlob(QByteArray()).has_value());
    // Changing only the first byte is enough for refusal.
    QByteArray wrongMagic = blob;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(gridFromBlob(wrongMagic).has_value());
    // A header claiming 2e9 by 2e9 nodes while carrying only 6 values must be refused, not
    // trusted.
    OdourGrid huge = grid;
    huge.geometry.columns = 2000000000;
    huge.geometry.rows = 2000000000;
    EXPECT_FALSE(gridFromBlob(gridToBlob(huge)).has_value());
}

TEST(ReadAsciiGrid, ReadsTheModelsGridFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RepGeurGrid.asc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header gives the south-west node's centre, and data rows are written north first, so "1
    // 2.25 3" is the southern row.
    file.write(
        "ncols         3\nnrows         2\nxllcenter     150000\nyllcenter     450000\n"
        "cellsize      25\nNODATA_value  -9999\n"
        "4 5 6.5\n1 2.25 3\n");
    file.close();
    QString error;
    const auto grid = readAsciiGrid(path, &error);
    ASSERT_TRUE(grid.has_value()) << error.toStdString();
    const GridGeometry expected{150000, 450000, 25, 3, 2};
    EXPECT_EQ(grid->geometry, expected);
    // at takes (column, row), with row 0 in the south.
    EXPECT_EQ(grid->at(0, 0), 1);    // south-west
    EXPECT_EQ(grid->at(2, 1), 6.5);  // north-east
    EXPECT_EQ(grid->at(1, 0), 2.25);
    const GridMaximum max = gridMaximum(*grid);
    EXPECT_EQ(max.value, 6.5);
    // The maximum 6.5 sits at column 2 and row 1: 150000 + 2 * 25 = 150050 and 450000 + 25 =
    // 450025.
    EXPECT_EQ(max.x, 150050);
    EXPECT_EQ(max.y, 450025);

    const GridGeometry other{150000, 450000, 25, 4, 2};
    // The third argument is the expected geometry; the file has 3 columns, not 4, so it is refused
    // and the error mentions the dimensions ("afmetingen").
    EXPECT_FALSE(readAsciiGrid(path, &error, &other).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("afmetingen")));
    // A missing file is refused with its name in the message.
    EXPECT_FALSE(readAsciiGrid(dir.filePath(QStringLiteral("missing.asc")), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("missing.asc")));
}

}  // namespace
