/*
 * Tests the import of ESRI ASCII rasters into the national roughness grid of 100 m cells, and the
 * writing of the roughness file. readEsriAsciiGrid fills an in-memory RoughnessCells array, which
 * the `at` helper reads by metre coordinates. importEsriAsciiGrid goes from a text file to a
 * Roughness.tps on disk, which the tests reopen with RoughnessGrid::open and query through
 * getRoughness. writeRoughnessFile is driven by a RowSource callback and injected FileSystem
 * wrappers, which check the order of its durable-write steps and what it leaves when any call
 * fails. The last tests cover the synthetic demo roughness.
 */
#include "calculation/roughness_import.h"

#include "calculation/roughness.h"
#include "calculation/roughness_grid.h"
#include "faulty_file_system.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

using calctest::PrintTo;

using calculation::kGridColumns;

// Maps metre coordinates to national cell indices: column x / 100 and row (y - 300000) / 100, both
// truncated. For example, (155000, 463100) reads cell (1550, 1631). Any point inside a 100 m cell
// therefore reads that cell. The result is only meaningful for y of at least 300000.
float at(const calculation::RoughnessCells& cells, int32_t x, int32_t y) {
    return cells.at(x / 100, (y - 300000) / 100);
}

// The national grid has 2818 columns and 3250 rows, so 9158500 cells. Every test that counts cells
// without data subtracts the filled ones from this total.
constexpr int64_t kNationalCells = int64_t{2818} * 3250;

// Writes the given text to grid.asc inside a fresh temporary directory. The directory and the file
// are removed when the object goes out of scope.
class EsriFile {
public:
    explicit EsriFile(const char* text) {
        path = dir.filePath(QStringLiteral("grid.asc"));
        calctest::writeBytes(path, QByteArray(text));
    }
    QTemporaryDir dir;
    QString path;
};

// The file's first row lies at YLLCORNER + (NROWS - 1) × CELLSIZE = 463100, and its second row
// lies at 463000. valuesRead counts all six values including the NODATA one, while cellsFilled
// counts only the five with data.
TEST(EsriImport, CellsLandByTheirLowerLeftCornerNorthRowFirst) {
    EsriFile f(
        "NCOLS 3\nNROWS 2\nXLLCORNER 155000\nYLLCORNER 463000\nCELLSIZE 100\n"
        "NODATA_VALUE -9999\n0.1 0.2 0.3\n0.4 -9999 0.6\n");
    calculation::RoughnessCells national;
    const auto result = calculation::readEsriAsciiGrid(f.path, national);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(at(national, 155000, 463100), 0.1f);  // the first row is the northern one
    EXPECT_EQ(at(national, 155200, 463100), 0.3f);
    EXPECT_EQ(at(national, 155000, 463000), 0.4f);
    // NODATA and cells the file does not reach are without data, not 0.
    EXPECT_TRUE(std::isnan(at(national, 155100, 463000)));
    // X 155300 is one column past the three columns the file has.
    EXPECT_TRUE(std::isnan(at(national, 155300, 463000)));
    EXPECT_TRUE(std::isnan(at(national, 0, 300000)));
    EXPECT_EQ(result.valuesRead, 6);
    EXPECT_EQ(result.cellsFilled, 5);
    EXPECT_EQ(result.cellsWithoutData, kNationalCells - 5);
}

// A 200 m cell covers 2 × 2 national cells, and four 50 m cells share one national cell. The same
// `national` array is read three times, and each read is checked only in the cells it reaches.
TEST(EsriImport, LargerCellsFillEverythingTheyCoverSmallerOnesAreAveraged) {
    EsriFile big("ncols 1\nnrows 1\nxllcorner 1000\nyllcorner 300000\ncellsize 200\n0.8\n");
    calculation::RoughnessCells national;
    ASSERT_TRUE(calculation::readEsriAsciiGrid(big.path, national).ok);
    for (const auto& [x, y] :
         {std::pair{1000, 300000}, {1100, 300000}, {1000, 300100}, {1100, 300100}}) {
        EXPECT_EQ(at(national, x, y), 0.8f);
    }
    // The 200 m cell ends at X 1200, so the column there stays empty.
    EXPECT_TRUE(std::isnan(at(national, 1200, 300000)));

    // Four 50 m cells, one of them NODATA, in one national cell; centre coordinates given.
    EsriFile small(
        "NCOLS 2\nNROWS 2\nXLLCENTER 1025\nYLLCENTER 300025\nCELLSIZE 50\nNODATA_VALUE -1\n"
        "0.2 0.4\n-1 0.6\n");
    // XLLCENTER 1025 with 50 m cells puts the lower-left corner at 1000. The three values with
    // data average (0.2 + 0.4 + 0.6) / 3 = 0.4, and the NODATA cell is left out of the mean rather
    // than counted as 0.
    ASSERT_TRUE(calculation::readEsriAsciiGrid(small.path, national).ok);
    EXPECT_FLOAT_EQ(at(national, 1000, 300000), 0.4f);
    // A national cell whose small cells are all NODATA is without data.
    EsriFile mixed(
        "NCOLS 4\nNROWS 1\nXLLCORNER 1000\nYLLCORNER 300000\nCELLSIZE 50\nNODATA_VALUE -1\n"
        "-1 -1 0.3 0.5\n");
    ASSERT_TRUE(calculation::readEsriAsciiGrid(mixed.path, national).ok);
    // This cell held 0.4 after the previous read, so a read does not keep earlier values in a cell
    // it covers only with NODATA.
    EXPECT_TRUE(std::isnan(at(national, 1000, 300000)));
    // The last two 50 m cells, 0.3 and 0.5, fall in the cell at X 1100 and average 0.4.
    EXPECT_FLOAT_EQ(at(national, 1100, 300000), 0.4f);
}

// The cell spans X -50000 … 50000 and Y 580000 … 680000. Clipped to the grid, it fills 500 columns
// (X 0 … 49900) and 450 rows (Y 580000 … 624900), which is 225000 cells.
TEST(EsriImport, ALargeCellCostsNoMoreThanTheCellsItReaches) {
    // The largest cell accepted, far beyond the grid on three sides: one value, clipped to the
    // grid (a CELLSIZE of 1e7 used to take hours).
    EsriFile f("NCOLS 1\nNROWS 1\nXLLCORNER -50000\nYLLCORNER 580000\nCELLSIZE 100000\n0.2\n");
    calculation::RoughnessCells national;
    const auto result = calculation::readEsriAsciiGrid(f.path, national);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.cellsFilled, int64_t{500} * 450);  // X 0 … 49900, Y 580000 … 624900
    EXPECT_EQ(at(national, 49900, 624900), 0.2f);
    // X 50000 is the first column east of the cell, so it stays without data.
    EXPECT_TRUE(std::isnan(at(national, 50000, 600000)));
}

// One refused file: `name` names the test case, and `text` is the file's full content.
struct MalformedCase {
    const char* name;
    const char* text;
    const char* message;  // the end of the message after "grid.asc"
};

// Header errors give no line number, except for an unknown key or a key without a number. Errors
// in values name the line counted from the top of the file, headers included. Messages are
// compared exactly, so any change to a text or to the way a number is printed (1e7 as 10000000,
// 1e300 as 1e+300) must be made here too. A NODATA_VALUE of -3.4e38 is accepted as a marker, while
// 1e39 is rejected as a roughness. A control byte is shown as "?" in the message.
const MalformedCase kMalformed[] = {
    {"missing_nrows", "NCOLS 2\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1 2\n",
     ": het kopveld NROWS ontbreekt; is dit een ESRI ASCII-raster?"},
    {"unknown_key", "NCOLS 2\nNROWS 1\nFOO 3\n", ", regel 3: onbekend kopveld \"FOO\"."},
    {"key_without_value", "NCOLS\n2\n",
     ", regel 1: het kopveld NCOLS heeft geen getal als waarde."},
    {"cell_size_150", "NCOLS 1\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 150\n1\n",
     ": CELLSIZE 150 is geen veelvoud of deler van 100 m."},
    {"too_few_values", "NCOLS 2\nNROWS 2\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1 2\n3\n",
     ": het bestand bevat 3 waarden, verwacht 4 (NCOLS × NROWS)."},
    {"too_many_values", "NCOLS 1\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1 2\n",
     ": het bestand bevat meer dan 1 waarden (NCOLS × NROWS)."},
    {"not_a_number", "NCOLS 2\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1\n0,5\n",
     ", regel 7: \"0,5\" is geen getal."},
    {"negative_size", "NCOLS -2\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n",
     ": NCOLS en NROWS moeten positieve gehele getallen zijn."},
    {"outside_the_country", "NCOLS 1\nNROWS 1\nXLLCORNER 0\nYLLCORNER 0\nCELLSIZE 100\n1\n",
     ": het raster valt geheel buiten het Nederlandse rekengrid (X 0 … 281800, Y 300000 … "
     "625000)."},
    {"only_nodata_inside",
     "NCOLS 2\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\nNODATA_VALUE -9\n-9 -9\n",
     ": het raster heeft binnen het Nederlandse rekengrid alleen cellen zonder gegevens "
     "(NODATA)."},
    // Absurd headers are refused before any value is read.
    {"cell_size_1e7", "NCOLS 1\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 1e7\n1\n",
     ": CELLSIZE 10000000 ligt niet tussen 1 en 100000 m."},
    {"cell_size_below_a_metre",
     "NCOLS 1\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 0.001\n1\n",
     ": CELLSIZE 0.001 ligt niet tussen 1 en 100000 m."},
    {"corner_far_away", "NCOLS 1\nNROWS 1\nXLLCENTER 1e300\nYLLCORNER 300000\nCELLSIZE 100\n1\n",
     ": XLLCENTER 1e+300 ligt niet tussen -10000000 en 10000000 m."},
    {"too_many_columns", "NCOLS 2000000\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1\n",
     ": NCOLS en NROWS mogen elk niet groter zijn dan 1000000 en samen niet meer dan 4000000000 "
     "cellen geven."},
    {"value_beyond_a_float",
     "NCOLS 2\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\nNODATA_VALUE -3.4e38\n"
     "-3.4e38 1e39\n",
     ", regel 7: 1e39 is geen ruwheid (niet tussen -1000000 en 1000000)."},
    {"control_byte_in_a_value",
     "NCOLS 2\nNROWS 1\nXLLCORNER 0\nYLLCORNER 300000\nCELLSIZE 100\n1\n0\x01"
     "5\n",
     ", regel 7: \"0?5\" is geen getal."},
};

class EsriMalformed : public testing::TestWithParam<MalformedCase> {};

// The old grid is given recognisable bytes, and a failed import must leave them untouched. The
// directory must then hold exactly grid.asc and Roughness.tps, so no temporary file may remain.
// Hidden files are not listed here.
TEST_P(EsriMalformed, SaysWhatIsWrongAndLeavesTheGridAlone) {
    EsriFile f(GetParam().text);
    const QString gridPath = f.dir.filePath(QStringLiteral("Roughness.tps"));
    calctest::writeBytes(gridPath, QByteArray("the old grid"));
    const auto result = calculation::importEsriAsciiGrid(f.path, gridPath);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("grid.asc") + QString::fromUtf8(GetParam().message));
    EXPECT_EQ(calctest::readBytes(gridPath), QByteArray("the old grid"));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
}

// Each kMalformed entry becomes one test of this suite.
INSTANTIATE_TEST_SUITE_P(Files, EsriMalformed, testing::ValuesIn(kMalformed), calctest::CaseName());

// Four by four cells of 1 km from (154000, 462000), 0.37 everywhere but the north-eastern one,
// which has no data.
const char* const kRegional =
    "NCOLS 4\nNROWS 4\nXLLCORNER 154000\nYLLCORNER 462000\nCELLSIZE 1000\nNODATA_VALUE -1\n"
    "0.37 0.37 0.37 -1\n0.37 0.37 0.37 0.37\n0.37 0.37 0.37 0.37\n0.37 0.37 0.37 0.37\n";

// In the file, 15 of the 16 cells of 1 km have data, and each covers 10 × 10 national cells. That
// gives 1500 cells filled and 9158500 - 1500 = 9157000 cells without data. The written grid holds
// all kGridRows rows, even those the file does not reach.
TEST(EsriImport, ImportReplacesTheGridAndIsReadBack) {
    EsriFile f(kRegional);
    const QString gridPath = f.dir.filePath(QStringLiteral("Roughness.tps"));
    calctest::writeBytes(gridPath, QByteArray("the old grid"));
    const auto result = calculation::importEsriAsciiGrid(f.path, gridPath);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message,
              QStringLiteral("16 waarden ingelezen uit grid.asc; 1500 cellen van het rekengrid "
                             "gevuld, 9157000 cellen zonder gegevens; 0 waarden buiten het "
                             "rekengrid."));
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    auto grid = calculation::RoughnessGrid::open(gridPath, errors);
    EXPECT_EQ(grid->rowCount(), calculation::kGridRows);
    EXPECT_EQ(grid->meta(QStringLiteral("bron")), QStringLiteral("import"));
    // Column 1540, row 1620 is the point (154000, 462000), the south-western corner of the file,
    // so it holds 0.37.
    EXPECT_EQ(grid->value(calculation::cellNumber(1540, 1620)), std::optional<float>(0.37f));
    // Column 1575, row 1655 is (157500, 465500), inside the north-eastern kilometre cell, which is
    // NODATA and is stored as having no value.
    EXPECT_EQ(grid->value(calculation::cellNumber(1575, 1655)), std::nullopt);
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    // A rectangle inside the data averages it; one that reaches a cell without data, in the
    // file or beside it, is an incomplete grid (it used to count such cells as 0: a company at
    // the edge of a regional grid got a roughness far too low).
    struct Case {
        const char* name;
        int32_t x, y;
        double expected;
        const char* message;
    };
    // A single point averages 21 × 21 cells, 1 km to each side. At (156500, 464500) that square
    // reaches the NODATA kilometre cell from X 157000 and Y 465000. At (154500, 462500) it starts
    // at (153500, 461500), west and south of the file. In both cases the message names that first
    // cell without data and the result is 0.1.
    const Case cases[] = {
        {"inside", 155000, 463000, 0.37, nullptr},
        {"reaching_nodata", 156500, 464500, 0.1,
         "Onvolledig Ruwheidsbestand voor X:157000 Y:465000"},
        {"reaching_past_the_file", 154500, 462500, 0.1,
         "Onvolledig Ruwheidsbestand voor X:153500 Y:461500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingSink messages;
        // The exact comparison holds because getRoughness rounds to two decimals.
        EXPECT_EQ(calculation::getRoughness(*grid, messages, c.x, c.y, c.x, c.y), c.expected);
        EXPECT_EQ(messages.texts(),
                  c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    }
}

// Temporary files of this grid, named Roughness.tps.tmp-*, are removed whatever their content,
// even when empty. A temporary file of another grid, Other.tps.tmp-1, is kept. Hidden files are
// listed too, so a lock file left behind would fail the comparison.
TEST(EsriImport, LeftoversOfAnInterruptedImportAreRemovedNextTime) {
    EsriFile f(kRegional);
    const QString gridPath = f.dir.filePath(QStringLiteral("Roughness.tps"));
    // What a killed import leaves: its temporary file, and a lock of a process that is gone.
    calctest::writeBytes(gridPath + QStringLiteral(".tmp-3k9x2"), QByteArray(4096, 'x'));
    calctest::writeBytes(gridPath + QStringLiteral(".tmp-7a"), QByteArray());
    calctest::writeBytes(f.dir.filePath(QStringLiteral("Other.tps.tmp-1")), QByteArray("other"));
    const auto result = calculation::importEsriAsciiGrid(f.path, gridPath);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Other.tps.tmp-1"), QStringLiteral("Roughness.tps"),
                                 QStringLiteral("grid.asc")}));
}

// The lock is held by this process through QLockFile on Roughness.tps.lock. The import must then
// give up without touching the grid or the other import's temporary file.
TEST(EsriImport, OneImportAtATime) {
    // Another import at work: its lock and its temporary file are left alone.
    EsriFile f(kRegional);
    const QString gridPath = f.dir.filePath(QStringLiteral("Roughness.tps"));
    calctest::writeBytes(gridPath, QByteArray("the old grid"));
    QLockFile other(gridPath + QStringLiteral(".lock"));
    ASSERT_TRUE(other.lock());
    calctest::writeBytes(gridPath + QStringLiteral(".tmp-busy"), QByteArray("half"));
    const auto result = calculation::importEsriAsciiGrid(f.path, gridPath);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              QStringLiteral("Het ruwheidsbestand %1 kon niet worden geschreven: een ander "
                             "programma schrijft het op dit moment.")
                  .arg(gridPath));
    EXPECT_EQ(calctest::readBytes(gridPath), QByteArray("the old grid"));
    EXPECT_EQ(calctest::readBytes(gridPath + QStringLiteral(".tmp-busy")), QByteArray("half"));
}

// The local file system with every operation of a writer noted in order.
class RecordingFileSystem : public platform::FileSystem {
public:
    class File : public platform::WritableFile {
    public:
        File(QStringList& log, std::unique_ptr<platform::WritableFile> real)
            : m_log(log), m_real(std::move(real)) {}
        bool append(std::string_view data) override {
            m_log.append(QStringLiteral("append"));
            return m_real->append(data);
        }
        bool sync() override {
            m_log.append(QStringLiteral("sync"));
            return m_real->sync();
        }
        bool close() override {
            m_log.append(QStringLiteral("close"));
            return m_real->close();
        }
        int error() const override { return m_real->error(); }
        int descriptor() const override { return m_real->descriptor(); }

    private:
        QStringList& m_log;
        std::unique_ptr<platform::WritableFile> m_real;
    };

    // When the real create fails, nullptr is passed on unwrapped, with `error` set by the local
    // file system.
    std::unique_ptr<platform::WritableFile> createNew(const QString& path, int& error) override {
        log.append(QStringLiteral("create"));
        auto real = platform::localFileSystem().createNew(path, error);
        return real ? std::make_unique<File>(log, std::move(real)) : nullptr;
    }
    bool remove(const QString& path, int& error) override {
        log.append(QStringLiteral("remove"));
        return platform::localFileSystem().remove(path, error);
    }
    bool rename(const QString& from, const QString& to, int& error) override {
        log.append(QStringLiteral("rename"));
        return platform::localFileSystem().rename(from, to, error);
    }
    bool syncDirectory(const QString& dir, int& error) override {
        log.append(QStringLiteral("sync directory"));
        return platform::localFileSystem().syncDirectory(dir, error);
    }

    QStringList log;
};

// Two rows of a grid, each cell `value`.
calculation::RowSource twoRows(float value) {
    return [value](int32_t r, std::vector<float>& cells) {
        if (r > 1) {
            return false;
        }
        cells.assign(calculation::kGridColumns, value);
        return true;
    };
}

// The data is synced before the file is closed and renamed over the old grid. The directory is
// synced after the rename so that the new name itself persists. No append or remove appears in the
// expected log.
TEST(RoughnessFile, MadeDurableBeforeItReplacesTheOldGrid) {
    // It used to be written without a flush and renamed at once: after a power cut the new name
    // could point at a file whose contents never reached the disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
    RecordingFileSystem fs;
    QString error;
    ASSERT_TRUE(calculation::writeRoughnessFile(path, twoRows(0.2f), {}, error, fs))
        << error.toStdString();
    EXPECT_EQ(fs.log, (QStringList{QStringLiteral("create"), QStringLiteral("sync"),
                                   QStringLiteral("close"), QStringLiteral("rename"),
                                   QStringLiteral("sync directory")}));
}

// Round n makes the n-th file-system call fail, starting from a grid of 0.2 written by the local
// file system. A round that fails must leave the old bytes and only Roughness.tps, with no
// temporary or hidden file. A round that succeeds must have written 0.7. The loop stops at the
// first round in which no call failed, and the guard of 100000 rounds ends it if the writer never
// gets through.
TEST(RoughnessFile, AFailureAtAnyWriteLeavesTheOldGridAndNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
    QString error;
    ASSERT_TRUE(calculation::writeRoughnessFile(path, twoRows(0.2f), {}, error));
    const QByteArray old = calctest::readBytes(path);
    test::FaultyFileSystem fs;
    for (int64_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 100000) << "the writer never got through";
        fs.failAfterCalls(n);
        error.clear();
        const bool ok = calculation::writeRoughnessFile(path, twoRows(0.7f), {}, error, fs);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Roughness.tps")});
        platform::RecordingSink sink;
        platform::ErrorManager errors(sink);
        auto grid = calculation::RoughnessGrid::open(path, errors);
        if (!ok) {
            EXPECT_TRUE(error.startsWith(
                QStringLiteral("Het ruwheidsbestand %1 kon niet worden geschreven: ").arg(path)))
                << error.toStdString();
            EXPECT_EQ(calctest::readBytes(path), old);
            continue;
        }
        // Cell (5, 1) lies in row 1, which twoRows fills.
        EXPECT_EQ(grid->value(calculation::cellNumber(5, 1)), std::optional<float>(0.7f));
        if (!fs.failed()) {
            // The database's own writes went through the file system too.
            EXPECT_GT(n, 10);
            break;
        }
        // Only the flush of the folder failed, after the rename: the new grid is in place.
        ASSERT_TRUE(calculation::writeRoughnessFile(path, twoRows(0.2f), {}, error));
    }
}

// demoRoughness takes a column and a row. Near-zero values stand for water, and land lies between
// 0.05 and 1.5. Every 25th row is scanned to check that every value is either water or land, that
// farmland (0.05 … 0.3) changes by less than 0.03 between neighbouring farmland cells, and that
// farmland makes up more than half of the land.
TEST(DemoRoughness, PlausibleAndDeterministic) {
    auto demo = [](int32_t x, int32_t y) {
        return calculation::demoRoughness(x / 100, (y - 300000) / 100);
    };
    EXPECT_LT(demo(30000, 550000), 0.001f) << "North Sea";
    EXPECT_LT(demo(150000, 545000), 0.001f) << "IJsselmeer";
    EXPECT_GE(demo(121000, 487000), 0.5f) << "Amsterdam";
    EXPECT_LE(demo(121000, 487000), 1.5f);
    EXPECT_GE(demo(190000, 462000), 0.5f) << "Veluwe";
    // The same cell must give the same value on every call.
    EXPECT_EQ(demo(155555, 444444), demo(155555, 444444));

    int farmland = 0;
    int land = 0;
    for (int32_t r = 0; r < calculation::kGridRows; r += 25) {
        float previous = -1;
        for (int32_t c = 0; c < kGridColumns; ++c) {
            const float v = calculation::demoRoughness(c, r);
            ASSERT_TRUE(v <= 0.001f || (v >= 0.05f && v <= 1.5f)) << c << " " << r << " " << v;
            const bool isFarm = v >= 0.05f && v <= 0.3f;
            if (v > 0.001f) {
                ++land;
                farmland += isFarm ? 1 : 0;
            }
            if (isFarm && previous >= 0.05f && previous <= 0.3f) {
                EXPECT_LT(std::fabs(v - previous), 0.03f) << "farmland varies smoothly";
            }
            previous = v;
        }
    }
    EXPECT_GT(farmland, land / 2);
}

TEST(DemoRoughness, RecordedAsSynthetic) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
    // Only 12 rows are written, so row 11 is the last one present. Its value must match
    // demoRoughness for the same cell, and the grid's "bron" entry must read "synthetisch".
    const auto result = calculation::writeDemoRoughness(path, 12);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    auto grid = calculation::RoughnessGrid::open(path, errors);
    EXPECT_EQ(grid->meta(QStringLiteral("bron")), QStringLiteral("synthetisch"));
    EXPECT_EQ(grid->rowCount(), 12);
    EXPECT_EQ(grid->value(calculation::cellNumber(2000, 11)),
              std::optional<float>(calculation::demoRoughness(2000, 11)));
}

}  // namespace
