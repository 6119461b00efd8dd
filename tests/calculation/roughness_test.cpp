/*
 * Tests getRoughness, which averages the 100 m cells of a rectangle around a company's
 * coordinates, and tests the RoughnessGrid file it reads. SparseGrid writes a real file through
 * writeRoughnessFile with only chosen rows present, then opens it. The tests cover which cells are
 * averaged at borders and for small or wide spans, the clamping and rounding of the mean, and the
 * single message with result 0.1 for bad coordinates or missing data. They also cover cursor
 * movement with set and next, and the fatal errors when a file cannot be opened or created.
 */
#include "calculation/roughness.h"

#include "calculation/number_text.h"
#include "calculation/roughness_grid.h"
#include "store/sqlite.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using calctest::PrintTo;

using calculation::cellNumber;
using calculation::RoughnessGrid;

// A small grid holding only the rows (indices from 0 at Y = 300000) for which `present` is true,
// each cell given by `value(column, row)`.
class SparseGrid {
public:
    // Rows firstRow … lastRow, both inclusive, are present.
    SparseGrid(int32_t firstRow, int32_t lastRow, std::function<float(int32_t, int32_t)> value)
        : SparseGrid([=](int32_t r) { return r >= firstRow && r <= lastRow; }, std::move(value)) {}

    // Rows for which `present` is false are left out of the file. The grid is opened after
    // writing, with `errors` reporting to `sink`. `sink` is declared before `errors` because
    // `errors` refers to it.
    SparseGrid(const std::function<bool(int32_t)>& present,
               const std::function<float(int32_t, int32_t)>& value) {
        path = dir.filePath(QStringLiteral("Roughness.tps"));
        QString error;
        const bool ok = calculation::writeRoughnessFile(
            path,
            [&](int32_t r, std::vector<float>& cells) {
                if (!present(r)) {
                    return false;
                }
                cells.resize(calculation::kGridColumns);
                for (int32_t c = 0; c < calculation::kGridColumns; ++c) {
                    cells[static_cast<size_t>(c)] = value(c, r);
                }
                return true;
            },
            {}, error);
        EXPECT_TRUE(ok) << error.toStdString();
        grid = RoughnessGrid::open(path, errors);
    }

    QTemporaryDir dir;
    QString path;
    platform::RecordingSink sink;
    platform::ErrorManager errors{sink};
    std::unique_ptr<RoughnessGrid> grid;
};

// Cells inside columns c0..c1 and rows (in hundreds of metres) r0..r1 hold `inside`, all others
// 1.0, so a rectangle one cell too large or too small changes the mean.
std::function<float(int32_t, int32_t)> block(int32_t c0, int32_t c1, int32_t r0, int32_t r1,
                                             float inside) {
    // `r` counts rows from Y 300000, and adding kSouthRow gives hundreds of metres from Y 0, the
    // unit of r0 and r1.
    return [=](int32_t c, int32_t r) {
        const int32_t row = r + calculation::kSouthRow;
        return c >= c0 && c <= c1 && row >= r0 && row <= r1 ? inside : 1.0f;
    };
}

// xBottum, yBottum, xTop and yTop are the company's corner coordinates in metres. c0 … c1 and r0 …
// r1 are absolute column and row numbers in hundreds of metres.
struct RectCase {
    const char* name;
    int32_t xBottum, yBottum, xTop, yTop;
    int32_t c0, c1, r0, r1;  // the cells that must be averaged
    double expected;
};

// Every case has 0.2 in exactly the cells it must average and 1.0 around them.
const RectCase kRectCases[] = {
    {"one_point_gives_21_by_21", 155000, 463000, 155000, 463000, 1540, 1560, 4620, 4640, 0.2},
    {"span_1999_truncates_toward_zero", 150050, 463000, 152049, 463000, 1500, 1520, 4620, 4640,
     0.2},
    {"span_5km_is_not_widened", 150020, 460000, 155070, 465049, 1500, 1551, 4600, 4650, 0.2},
    {"corner_50_past_rounds_up", 151050, 463050, 151050, 463050, 1501, 1521, 4621, 4641, 0.2},
    {"corner_49_past_rounds_down", 151049, 463049, 151049, 463049, 1500, 1520, 4620, 4640, 0.2},
    {"west_border_shifts_east", 500, 463000, 500, 463000, 0, 20, 4620, 4640, 0.2},
    {"south_border_shifts_north", 155000, 300400, 155000, 300400, 1540, 1560, 3000, 3020, 0.2},
    // At the east border the 21st column is number 2818, one past the last of the row: the
    // read in number order takes the first cell of the next row (1.0 here) for it.
    {"east_border_reads_on_into_next_row", 281500, 463000, 281500, 463000, 2798, 2817, 4620, 4640,
     (420 * 0.2 + 21 * 1.0) / 441},
};

class GetRoughness : public testing::TestWithParam<RectCase> {};

TEST_P(GetRoughness, AveragesExactlyTheRoundedRectangle) {
    const RectCase& c = GetParam();
    // Two rows of 1.0 are written on each side of the block, so every row the rectangle reads is
    // present and no incomplete-grid message arises.
    SparseGrid g(c.r0 - calculation::kSouthRow - 2, c.r1 - calculation::kSouthRow + 2,
                 block(c.c0, c.c1, c.r0, c.r1, 0.2f));
    platform::RecordingSink messages;
    const double result =
        calculation::getRoughness(*g.grid, messages, c.xBottum, c.yBottum, c.xTop, c.yTop);
    EXPECT_TRUE(messages.texts().isEmpty())
        << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(result, calculation::roundDecimal(c.expected, 2));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, GetRoughness, testing::ValuesIn(kRectCases),
                         calctest::CaseName());

struct MessageCase {
    const char* name;
    int32_t xBottum, yBottum, xTop, yTop;
    const char* message;
};

// The ranges are inclusive: 0 and 281800 are accepted, while -1, 281801 and 625001 are refused.
// When both X and Y are out of range, only the X message is given. At 624800 the square reaches
// row 625000, one row past the grid.
const MessageCase kMessageCases[] = {
    {"x_bottom_outside", -1, 463000, 155000, 463000, "X waarde niet tussen 0 en 281800"},
    {"y_bottom_outside_before_any_company", 0, 0, 0, 0, "Y waarde niet tussen 300000 en 625000"},
    {"x_top_outside", 155000, 463000, 281801, 463000, "X waarde niet tussen 0 en 281800"},
    {"y_top_outside", 155000, 463000, 155000, 625001, "Y waarde niet tussen 300000 en 625000"},
    {"company_without_emission_points", 3000000, 650000, 0, 0, "X waarde niet tussen 0 en 281800"},
    {"north_border_row_is_past_the_grid", 155000, 624800, 155000, 624800,
     "Onvolledig Ruwheidsbestand voor X:154000 Y:625000"},
};

class GetRoughnessMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(GetRoughnessMessage, SaysOnceAndGives01) {
    const MessageCase& c = GetParam();
    // The northernmost rows of the grid only.
    SparseGrid g([](int32_t r) { return r >= 3228; }, [](int32_t, int32_t) { return 0.5f; });
    platform::RecordingSink messages;
    EXPECT_EQ(calculation::getRoughness(*g.grid, messages, c.xBottum, c.yBottum, c.xTop, c.yTop),
              0.1);
    EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.message)});
    // Exactly one message is given, with an empty title and only an OK button.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].title.isEmpty());
    EXPECT_EQ(messages.messages[0].buttons, platform::Ok);
}

INSTANTIATE_TEST_SUITE_P(Messages, GetRoughnessMessage, testing::ValuesIn(kMessageCases),
                         calctest::CaseName());

// Opening a missing file creates an empty grid without reporting to `sink`. getRoughness then
// names the south-western cell of the 21 × 21 square, (154000, 462000), and returns 0.1.
TEST(GetRoughness, EmptyFileCreatedWhenMissing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    auto grid = RoughnessGrid::open(path, errors);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(grid->rowCount(), 0);
    platform::RecordingSink messages;
    EXPECT_EQ(calculation::getRoughness(*grid, messages, 155000, 463000, 155000, 463000), 0.1);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Onvolledig Ruwheidsbestand voor X:154000 Y:462000")});
    EXPECT_TRUE(sink.messages.empty());
    // Opened again, the now existing empty file answers the same.
    grid.reset();
    grid = RoughnessGrid::open(path, errors);
    // The reopened empty grid has no cell on which to set the cursor.
    EXPECT_FALSE(grid->set(1));
}

struct MeanCase {
    const char* name;
    float cell;
    double expected;
};

const MeanCase kMeanCases[] = {
    {"raised_to_lowest", 0.02f, 0.03},        {"lowered_to_highest", 1.7f, 1.0},
    {"rounded_half_up", 0.456f, 0.46},        {"halfway_0125", 0.125f, 0.13},
    {"just_below_halfway", 0.1249999f, 0.12}, {"all_zero_gives_01", 0.0f, 0.1},
};

class RoughnessMean : public testing::TestWithParam<MeanCase> {};

TEST_P(RoughnessMean, ClampsAndRounds) {
    // Rows 1620 … 1640 from Y 300000 are exactly the 21 rows around Y 463000.
    SparseGrid g(1620, 1640, [v = GetParam().cell](int32_t, int32_t) { return v; });
    platform::RecordingSink messages;
    EXPECT_EQ(calculation::getRoughness(*g.grid, messages, 155000, 463000, 155000, 463000),
              GetParam().expected);
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Means, RoughnessMean, testing::ValuesIn(kMeanCases), calctest::CaseName());

// Cell numbers start at 1 and run row by row, column + row × 2818 + 1, which the last three checks
// confirm. After set, the first next returns the cell set, and each further next moves one cell in
// number order, skipping absent rows.
TEST(RoughnessGrid, NextGoesOnInNumberOrderAcrossRowsAndGaps) {
    // Rows 5 and 7 only: after the last cell of row 5 comes the first of row 7.
    SparseGrid g([](int32_t r) { return r == 5 || r == 7; },
                 [](int32_t c, int32_t r) { return static_cast<float>(r * 10000 + c); });
    ASSERT_TRUE(g.grid->set(cellNumber(2816, 5)));
    int32_t number = 0;
    float value = 0;
    ASSERT_TRUE(g.grid->next(number, value));
    EXPECT_EQ(number, cellNumber(2816, 5));
    ASSERT_TRUE(g.grid->next(number, value));
    EXPECT_EQ(value, 5 * 10000 + 2817);
    ASSERT_TRUE(g.grid->next(number, value));
    EXPECT_EQ(number, cellNumber(0, 7));
    EXPECT_EQ(value, 70000.0f);
    EXPECT_EQ(g.grid->value(cellNumber(17, 7)), std::optional<float>(70017.0f));
    EXPECT_EQ(g.grid->value(cellNumber(17, 6)), std::nullopt);
    EXPECT_EQ(g.grid->value(cellNumber(17, 8)), std::nullopt);
    // Positioning in a row that is absent lands on the first cell of the next row present.
    EXPECT_TRUE(g.grid->set(cellNumber(100, 2)));
    ASSERT_TRUE(g.grid->next(number, value));
    EXPECT_EQ(number, cellNumber(0, 5));
    // Row 8 and all rows after it are absent, so set fails and leaves next with nothing to return.
    EXPECT_FALSE(g.grid->set(cellNumber(0, 8)));
    EXPECT_FALSE(g.grid->next(number, value));
    EXPECT_EQ(cellNumber(0, 0), 1);
    EXPECT_EQ(cellNumber(2817, 3249), 2818 * 3250);
    EXPECT_EQ(cellNumber(0, 1), 2819);
}

// Both a non-database file and a file of zero bytes make open throw FatalError after exactly one
// "File Access Error" message. The file's bytes must stay as they were.
TEST(RoughnessGrid, ADamagedFileIsFatalAndKeptAsItIs) {
    // Named as the store names its files. A file of zero bytes used to be taken as a new one.
    struct Case {
        const char* name;
        QByteArray content;
        const char* text;
    };
    const Case cases[] = {
        {"garbage", QByteArray(4096, 'x'),
         "File Roughness.tps could not be opened.  Error: file is not a database.  Press OK to "
         "end this application"},
        {"zero_bytes", QByteArray(),
         "File Roughness.tps could not be opened.  Error: the file is empty (0 bytes).  Press OK "
         "to end this application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
        calctest::writeBytes(path, c.content);
        platform::RecordingSink sink;
        platform::ErrorManager errors(sink);
        EXPECT_THROW((void)RoughnessGrid::open(path, errors), platform::FatalError);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, QStringLiteral("File Access Error"));
        EXPECT_EQ(sink.messages[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(calctest::readBytes(path), c.content);
    }
}

TEST(RoughnessGrid, ADatabaseWithoutTheGridIsFatal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roughness.tps"));
    {
        // The connection is scoped so that it closes before RoughnessGrid opens the file.
        store::sql::Connection other;
        ASSERT_TRUE(other.open(path));
        ASSERT_TRUE(other.exec("CREATE TABLE notes (text TEXT)"));
    }
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    EXPECT_THROW((void)RoughnessGrid::open(path, errors), platform::FatalError);
    EXPECT_EQ(sink.texts(), QStringList{QStringLiteral(
                                "File Roughness.tps could not be opened.  Error: the file holds no "
                                "record table.  Press OK to end this application")});
}

// open does not create a missing directory. It throws after a single "File Creation Error" message
// that quotes the database error.
TEST(RoughnessGrid, MissingDirectoryCannotBeCreated) {
    QTemporaryDir dir;
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    EXPECT_THROW(
        (void)RoughnessGrid::open(dir.filePath(QStringLiteral("no/Roughness.tps")), errors),
        platform::FatalError);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("File Creation Error"));
    EXPECT_EQ(sink.messages[0].text,
              QStringLiteral("Error: (unable to open database file) creating Roughness.tps.  "
                             "Press OK to end this application"));
}

}  // namespace
