// pingGrid() through the shared library, as the contour map calls it: the odour load on a
// regular grid of receptors, its file, progress and stop, and its return codes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "support.h"
#include "zivirare/ping.h"

namespace {

using namespace model_test;

using GridFunction = int32_t (*)(int32_t*, double, double, double, int32_t, int32_t,
                                 ZivirareProgress, void*);

// The handle is static, so the library is opened once, on the first call, and kept open. A failed
// dlopen or dlsym gives nullptr, which SetUp turns into a failed assertion showing dlerror().
GridFunction libraryGrid() {
    static void* handle = dlopen(ZIVIRARE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle == nullptr ? nullptr : reinterpret_cast<GridFunction>(dlsym(handle, "pingGrid"));
}

// x and y are the centre of the south-west cell (FileLayout expects them as xllcenter and
// yllcenter), so node (i, j) lies at x + i * spacing, y + j * spacing. With the defaults, the
// location at 155100,463100 is node (2, 2), since (155100 - 154900) / 100 = 2.
struct Geometry {
    double x = 154900.0, y = 462900.0, spacing = 100.0;
    int32_t columns = 7, rows = 6;
};

// What the progress callback saw, and when it asks to stop.
struct Watch {
    std::vector<double> fractions;
    std::vector<std::thread::id> threads;
    // The default never stops. With stopAfter = n, the n-th report returns 1, because the count
    // already includes the current fraction.
    std::size_t stopAfter = std::numeric_limits<std::size_t>::max();
    // Static so that it can be passed as a plain function pointer. The Watch itself travels as the
    // void* context.
    static int32_t call(double fraction, void* context) {
        auto* w = static_cast<Watch*>(context);
        w->fractions.push_back(fraction);
        w->threads.push_back(std::this_thread::get_id());
        return w->fractions.size() >= w->stopAfter ? 1 : 0;
    }
};

// The grid file's values, rows as written (north first).
std::vector<std::vector<double>> gridValues(const std::string& text, std::size_t skip = 6) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    // The first skip lines are the ncols to NODATA_value header. Each later line becomes one row,
    // read until the first field that is not a number.
    for (std::size_t n = 0; std::getline(lines, line); ++n) {
        if (n < skip) {
            continue;
        }
        std::istringstream fields(line);
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v) {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Each test gets a fresh TempRoot and inputs rebuilt in SetUp. ZIVIRARE_DATA points at an empty
// directory, so no outside data can be found.
class Grid : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NE(libraryPing(), nullptr) << dlerror();
        ASSERT_NE(libraryGrid(), nullptr) << dlerror();
        std::filesystem::create_directories(m_emptyData);
        // In order: meteo file, start year, month, day, hour, end year, month, day, hour, then
        // maxDistance, z0 and minDistance. param[7] is the end day and param[10] is z0.
        writeFile(root.input() / "weer.dat", threeDays());
        param = {(root.input() / "weer.dat").string(),
                 "1995",
                 "6",
                 "1",
                 "1",
                 "1995",
                 "6",
                 "3",
                 "24",
                 "5000",
                 "0.18",
                 "20"};
        bronnen = {kBronnenTitle, kBronnenHeader,
                   "1 EP1                  155000 463000 6.5 5 0.5 4 12000",
                   "2 EP2                  155020 463010 8 0 0.4 6 6000"};
        // On nodes (2, 2) and (4, 4) of the default geometry.
        ggl = {kGglHeader, "3 Woning 1             155100 463100 2",
               "4 Woning 2             155300 463300 3.5"};
    }

    void writeInputs() {
        writeFile(root.input() / "Param.dat", crlf(param));
        writeFile(root.input() / "Bronnen.dat", crlf(bronnen));
        writeFile(root.input() / "GGL.dat", crlf(ggl));
    }

    // The call runs from root.home(), as ping does. value is passed by pointer; 3 is the value
    // that succeeds, and 4 gives -8. The callback is passed only when a Watch is given.
    int32_t grid(const Geometry& g, Watch* watch = nullptr, int32_t value = 3) {
        const CwdGuard cwd(root.home());
        int32_t in = value;
        return libraryGrid()(&in, g.x, g.y, g.spacing, g.columns, g.rows,
                             watch != nullptr ? &Watch::call : nullptr, watch);
    }
    // The single-point run, whose loads NodeOnALocationGivesItsLoad compares with the grid.
    int32_t ping() {
        const CwdGuard cwd(root.home());
        int32_t in = 3;
        return libraryPing()(&in);
    }

    [[nodiscard]] std::filesystem::path gridFile() const {
        return root.output() / "RepGeurGrid.asc";
    }
    [[nodiscard]] std::string log() const { return readFile(root.output() / "zivirare-grid.log"); }
    // A run that fails or is stopped must leave neither the final file nor its temporary twin.
    [[nodiscard]] bool leftovers() const {
        return std::filesystem::exists(gridFile()) ||
               std::filesystem::exists(root.output() / "RepGeurGrid.asc.tmp");
    }

    // Declaration order matters: root is built before m_emptyData, which uses it, and m_emptyData
    // before data, which holds its c_str().
    TempRoot root;
    std::filesystem::path m_emptyData = root.root() / "geen-data";
    EnvGuard data{"ZIVIRARE_DATA", m_emptyData.c_str()};
    std::vector<std::string> param, bronnen, ggl;
};

TEST_F(Grid, FileLayout) {
    writeInputs();
    // A fractional corner and spacing check that the header prints them without rounding.
    const Geometry g{154900.5, 462900.25, 12.5, 3, 2};
    ASSERT_EQ(grid(g), 0) << log();
    const std::string text = readFile(gridFile());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Takes the six header lines, up to and including the newline after the NODATA_value line.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find("NODATA")) + 1),
              "ncols         3\n"
              "nrows         2\n"
              "xllcenter     154900.5\n"
              "yllcenter     462900.25\n"
              "cellsize      12.5\n"
              "NODATA_value  -9999\n");
    const auto rows = gridValues(text);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), 3u);
    }
    EXPECT_EQ(text.back(), '\n');
    // One blank between values, none at the ends of a line.
    EXPECT_EQ(text.find("  ", text.find("-9999")), std::string::npos);
    EXPECT_EQ(text.find(" \n"), std::string::npos);
    // A successful run must not leave its temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(root.output() / "RepGeurGrid.asc.tmp"));
}

// A node on a sensitive location gets that location's load; the rows run from north to south.
TEST_F(Grid, NodeOnALocationGivesItsLoad) {
    writeInputs();
    ASSERT_EQ(ping(), 0);
    const auto results = programResults(readFile(root.output() / "RepGeurBelast.dat"));
    ASSERT_EQ(results.size(), 2u);
    const Geometry g;
    ASSERT_EQ(grid(g), 0) << log();
    const auto rows = gridValues(readFile(gridFile()));
    ASSERT_EQ(rows.size(), 6u);
    // Rows are stored north first, so node row j, counted from the south, is rows[5 - j], and i
    // picks the column.
    const auto at = [&](std::size_t i, std::size_t j) { return rows[5 - j][i]; };
    // The tolerance is 0.0005 plus 1e-5 of the load; for a load of 2 that is 0.00052.
    EXPECT_NEAR(at(2, 2), results[0].load, 0.0005 + 1e-5 * results[0].load);
    EXPECT_NEAR(at(4, 4), results[1].load, 0.0005 + 1e-5 * results[1].load);
    EXPECT_GT(at(4, 4), 0.0);
    // The wind blows from the south-west: the corner north-east of the sources gets odour,
    // the one south-west of them none.
    EXPECT_GT(at(3, 3), at(0, 0));
    EXPECT_EQ(at(0, 0), 0.0);
    // ping's log is not replaced by the grid's.
    EXPECT_NE(readFile(root.output() / "zivirare.log").find("geurgevoelige locaties: 2"),
              std::string::npos);
}

TEST_F(Grid, ProgressFromTheCallingThreadEndingAtOne) {
    writeInputs();
    Watch watch;
    // 81 by 81 = 6561 nodes, enough for several reports.
    ASSERT_EQ(grid(Geometry{154000.0, 462000.0, 25.0, 81, 81}, &watch), 0) << log();
    ASSERT_FALSE(watch.fractions.empty());
    EXPECT_EQ(watch.fractions.back(), 1.0);
    for (std::size_t i = 0; i < watch.fractions.size(); ++i) {
        EXPECT_GE(watch.fractions[i], 0.0);
        EXPECT_LE(watch.fractions[i], 1.0);
        if (i > 0) {
            EXPECT_GE(watch.fractions[i], watch.fractions[i - 1]);
        }
        // The thread ids recorded by Watch::call must equal the test's own thread.
        EXPECT_EQ(watch.threads[i], std::this_thread::get_id());
    }
}

// A stop asked at the first report or later leaves no grid file, not even an earlier one.
TEST_F(Grid, StoppedRunLeavesNoFile) {
    writeInputs();
    // The old file is rewritten before each pass, so each stop must remove it again.
    for (const std::size_t stopAfter : {1u, 3u}) {
        writeFile(gridFile(), "oud rooster\n");
        Watch watch;
        watch.stopAfter = stopAfter;
        // 1000 by 1000 is 1000000 nodes, the largest grid accepted (too_many_nodes fails at 1001
        // by 1000).
        EXPECT_EQ(grid(Geometry{150000.0, 458000.0, 10.0, 1000, 1000}, &watch), -10) << stopAfter;
        // Exactly stopAfter reports: none may arrive after the stop is asked.
        EXPECT_EQ(watch.fractions.size(), stopAfter);
        EXPECT_FALSE(leftovers()) << stopAfter;
        EXPECT_NE(log().find("Afgebroken met code -10"), std::string::npos) << log();
    }
}

// name labels the test through PrintTo and the name generator. spoil damages the fixture's inputs
// or the geometry. code is the expected return, and logText a substring the log must contain.
struct GridFailure {
    const char* name;
    std::function<void(Grid&, Geometry&)> spoil;
    int32_t code;
    const char* logText;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const GridFailure kGridFailures[] = {
    {"spacing_zero", [](Grid&, Geometry& g) { g.spacing = 0.0; }, -4, "maaswijdte"},
    {"spacing_negative", [](Grid&, Geometry& g) { g.spacing = -25.0; }, -4, "maaswijdte"},
    {"spacing_nan", [](Grid&, Geometry& g) { g.spacing = kNaN; }, -4, "eindig"},
    {"corner_infinite", [](Grid&, Geometry& g) { g.x = -kInf; }, -4, "eindig"},
    {"corner_nan", [](Grid&, Geometry& g) { g.y = kNaN; }, -4, "eindig"},
    {"far_corner_out_of_range",
     [](Grid&, Geometry& g) {
         // The far corner overflows: 9 * 1e308 is more than the largest double, though the spacing
         // itself is finite.
         g.spacing = 1e308;
         g.columns = 10;
     },
     -4, "bereik"},
    {"no_columns", [](Grid&, Geometry& g) { g.columns = 0; }, -4, "kolom"},
    {"negative_rows", [](Grid&, Geometry& g) { g.rows = -3; }, -4, "kolom"},
    {"too_many_nodes",
     [](Grid&, Geometry& g) {
         // 1001 * 1000 = 1001000 nodes, one column over the limit named in the log.
         g.columns = 1001;
         g.rows = 1000;
     },
     -4, "1000000"},
    {"param_missing",
     [](Grid& t, Geometry&) { std::filesystem::remove(t.root.input() / "Param.dat"); }, -1,
     "Param.dat ontbreekt"},
    {"bronnen_missing",
     [](Grid& t, Geometry&) { std::filesystem::remove(t.root.input() / "Bronnen.dat"); }, -1,
     "Bronnen.dat ontbreekt"},
    {"no_station_line",
     [](Grid& t, Geometry&) {
         // Drops the meteo line, leaving eleven lines.
         t.param.erase(t.param.begin());
         t.writeInputs();
     },
     -2, "geen meteobestand"},
    {"malformed_source_line",
     [](Grid& t, Geometry&) {
         t.bronnen[3] = "2 EP2                  155020 463010 8 0 0,4 6 6000";
         t.writeInputs();
     },
     -3, "Bronnen.dat regel 4"},
    {"roughness_out_of_range",
     [](Grid& t, Geometry&) {
         t.param[10] = "5";
         t.writeInputs();
     },
     -4, "ruwheidslengte"},
    {"too_few_valid_hours",
     [](Grid& t, Geometry&) {
         t.param[7] = "5";
         t.writeInputs();
     },
     -7, "75 %"},
    {"temporary_name_taken_by_a_directory",
     [](Grid& t, Geometry&) {
         // A directory with a child at the temporary path stops the temporary file from being
         // written.
         std::filesystem::create_directories(t.root.output() / "RepGeurGrid.asc.tmp" / "x");
     },
     -6, "kan niet worden geschreven"},
};

void PrintTo(const GridFailure& c, std::ostream* os) {
    *os << c.name;
}

class GridFailures : public Grid, public ::testing::WithParamInterface<GridFailure> {};

// Each failure returns its code, says why in the log, and leaves no grid file behind.
TEST_P(GridFailures, ReturnsItsCodeAndLeavesNoGrid) {
    const GridFailure& c = GetParam();
    writeInputs();
    Geometry g;
    // spoil runs after writeInputs, so removals delete fresh files and edits rewrite them. The old
    // grid file is written afterwards, so every case must also remove it.
    c.spoil(*this, g);
    writeFile(gridFile(), "oud rooster\n");
    EXPECT_EQ(grid(g), c.code);
    EXPECT_FALSE(std::filesystem::exists(gridFile()));
    // is_regular_file, because in the directory case that path still exists as a directory.
    EXPECT_FALSE(std::filesystem::is_regular_file(root.output() / "RepGeurGrid.asc.tmp"));
    EXPECT_NE(log().find(c.logText), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Codes, GridFailures, ::testing::ValuesIn(kGridFailures),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Grid, WithoutGglFileOrEmissionPoints) {
    writeInputs();
    std::filesystem::remove(root.input() / "GGL.dat");
    // Keeps only the title and header, so there are no emission points.
    bronnen.resize(2);
    writeFile(root.input() / "Bronnen.dat", crlf(bronnen));
    ASSERT_EQ(grid(Geometry{}), 0) << log();
    for (const auto& row : gridValues(readFile(gridFile()))) {
        for (const double v : row) {
            EXPECT_EQ(v, 0.0);
        }
    }
}

TEST_F(Grid, WrongArgumentTouchesNothing) {
    writeInputs();
    writeFile(gridFile(), "oud rooster\n");
    // A value other than 3, or a null pointer, gives -8 before anything is read or written. The
    // old grid stays and no grid log appears.
    EXPECT_EQ(grid(Geometry{}, nullptr, 4), -8);
    EXPECT_EQ(libraryGrid()(nullptr, 0, 0, 1, 1, 1, nullptr, nullptr), -8);
    EXPECT_EQ(readFile(gridFile()), "oud rooster\n");
    EXPECT_FALSE(std::filesystem::exists(root.output() / "zivirare-grid.log"));
}

// The consultants' tool: the same grid from the command line, a clear message when the model
// fails, and a refusal of a wrong call before anything is computed.
TEST_F(Grid, CommandLineTool) {
    writeInputs();
    const std::string tool = std::string(ZIVIRARE_GRID_PATH) + " --invoer " +
                             root.input().string() + " --uitvoer " + root.output().string() +
                             " --stil";
    // --midden 155200,463150 with 100 m and 7 by 6 nodes is the default Geometry: 154900 + 3 * 100
    // = 155200 and 462900 + 2.5 * 100 = 463150.
    auto result = runTool(tool + " --midden 155200,463150 --maaswijdte 100 --kolommen 7 --rijen 6");
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string byTool = readFile(gridFile());
    ASSERT_EQ(grid(Geometry{}), 0);
    // The tool's file must be byte for byte the library's.
    EXPECT_EQ(byTool, readFile(gridFile()));

    // Each call must be refused with status 2: zero spacing, a corner with one coordinate, both
    // --hoek and --midden, 2000 by 2000 nodes, and an unknown option.
    for (const char* wrong : {"--hoek 1,2 --maaswijdte 0 --kolommen 3 --rijen 3",
                              "--hoek 1 --maaswijdte 10 --kolommen 3 --rijen 3",
                              "--hoek 1,2 --midden 1,2 --maaswijdte 10 --kolommen 3 --rijen 3",
                              "--hoek 1,2 --maaswijdte 10 --kolommen 2000 --rijen 2000",
                              "--hoek 1,2 --maaswijdte 10 --kolommen 3 --rijen 3 --zomaar 1"}) {
        EXPECT_EQ(runTool(tool + " " + wrong).status, 2) << wrong;
    }
    std::filesystem::remove(root.input() / "Bronnen.dat");
    // The subshell merges stderr into the captured output.
    result = runTool("(" + tool + " --hoek 1,2 --maaswijdte 10 --kolommen 3 --rijen 3 2>&1)");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("code -1: invoerbestand"), std::string::npos) << result.out;
    EXPECT_FALSE(std::filesystem::exists(gridFile()));
}

}  // namespace
