/*
 * Reads an ESRI ASCII raster into the national roughness grid, and builds a synthetic grid for the
 * whole country. WordReader splits a file, or bytes in memory, into words. readWords checks the
 * header and maps each value onto a box of national 100 m cells: finer file cells are averaged
 * into one national cell, and a coarser file cell is spread over several. It also counts what was
 * read, filled and left outside. importEsriAsciiGrid reads the whole raster first and only then
 * hands every row to writeRoughnessFile, so a raster that is refused leaves the grid file
 * untouched. demoRoughness computes each cell from fixed shapes and hashed noise, so a given cell
 * always gets the same value, and writeDemoRoughness writes those cells row by row.
 */
#include "calculation/roughness_import.h"

#include "calculation/messages.h"
#include "calculation/roughness_grid.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calculation {

namespace {

// Cells in the whole national grid: 2818 × 3250 = 9158500. Cells without data are counted against
// this total, not against the box.
constexpr size_t kCells = static_cast<size_t>(kGridColumns) * kGridRows;

// Bounds of a header that make sense for the Netherlands; beyond them a file is refused before
// any value is read.
constexpr double kMostCellsPerSide = 1000000;
// These bounds are checked against the header alone, before any memory is allocated for the box.
constexpr double kSmallestCell = 1;      // m
constexpr double kLargestCell = 100000;  // m
constexpr double kFarthestCorner = 1e7;  // m from the origin of the national grid
// A value beyond this is no roughness (and would not fit the grid's 32-bit floats).
constexpr double kLargestValue = 1e6;

// --- reading the ESRI file -----------------------------------------------------------------

// Whitespace-separated words of a file or of bytes in memory, read in blocks, with the line
// each word is on.
class WordReader {
public:
    explicit WordReader(std::FILE* file) : m_file(file) {}
    explicit WordReader(std::string_view bytes) : m_memory(bytes) {}

    // Skips whitespace and then reads one word. `line` is the line the word starts on. The
    // whitespace byte that ends a word is consumed, and if it is a newline it is counted here, so
    // the next word gets the right line. Only the first 64 bytes of a word are kept; the rest are
    // read and dropped. Returns false at the end of the input.
    bool next(std::string& word, int64_t& line) {
        word.clear();
        int c = get();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            if (c == '\n') {
                ++m_line;
            }
            c = get();
        }
        if (c == EOF) {
            return false;
        }
        line = m_line;
        while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' &&
               c != '\v') {
            if (word.size() < 64) {
                word.push_back(static_cast<char>(c));
            }
            c = get();
        }
        if (c == '\n') {
            ++m_line;
        }
        return true;
    }
    // A reader over memory cannot fail. For a file, the error flag is checked only after next()
    // has returned false, because end of file and a read error both end the words.
    [[nodiscard]] bool failed() const { return m_file != nullptr && std::ferror(m_file) != 0; }

private:
    // Refills the 64 KiB buffer when it is used up, from memory or from the file. A byte is
    // returned as an unsigned char, so a byte of 0xFF is never taken for EOF.
    int get() {
        if (m_pos == m_size) {
            if (m_file == nullptr) {
                if (m_memoryPos == m_memory.size()) {
                    return EOF;
                }
                const size_t n = std::min(m_buffer.size(), m_memory.size() - m_memoryPos);
                std::memcpy(m_buffer.data(), m_memory.data() + m_memoryPos, n);
                m_memoryPos += n;
                m_size = n;
            } else {
                m_size = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
            }
            m_pos = 0;
            if (m_size == 0) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }

    std::FILE* m_file = nullptr;
    std::string_view m_memory;
    size_t m_memoryPos = 0;
    std::array<char, 1 << 16> m_buffer{};
    size_t m_pos = 0;
    size_t m_size = 0;
    int64_t m_line = 1;
};

// A leading '+' is skipped because std::from_chars does not accept one. The whole word must be a
// number: "1.5" gives 1.5, while "1.5x" or "1,5" give nothing. Infinities and NaN are refused too.
std::optional<double> parseNumber(const std::string& word) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A word of the file as a message shows it: control bytes as "?", so that every message can be
// read whole.
QString shown(const std::string& word) {
    // Latin-1 maps each byte to one character, so any bytes can be shown, whatever their encoding.
    QString text = QString::fromLatin1(word);
    for (QChar& ch : text) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char('?');
        }
    }
    return text;
}

// xll and yll hold the value as written. xCenter and yCenter record whether it was the CENTER
// form, which is shifted by half a cell later.
struct Header {
    std::optional<double> ncols, nrows, xll, yll, cellsize, nodata;
    bool xCenter = false, yCenter = false;
};

// A result that carries only the message; every other field keeps its default.
RoughnessImportResult failure(QString message) {
    RoughnessImportResult result;
    result.message = std::move(message);
    return result;
}

// Lets a unique_ptr close the file on every return path.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A coordinate in national cells (columns or rows), as a double so that far corners cannot
// overflow.
double nationalIndex(double metres) {
    // floor rounds toward minus infinity, so 250 m gives cell 2 and -50 m gives -1. A point west
    // or south of the grid therefore falls outside it rather than into cell 0.
    return std::floor(metres / kCellSize);
}

// Parses the header, checks it, allocates the box of national cells the raster can reach, and then
// streams the values into that box. On any failure a result with only a message is returned, and
// `cells` must not be used.
RoughnessImportResult readWords(WordReader& reader, const QString& name, RoughnessCells& cells) {
    cells = RoughnessCells();
    // Prefix for messages tied to a line: the file name and the line number.
    auto at = [&](int64_t line) { return QStringLiteral("%1, regel %2: ").arg(name).arg(line); };

    // Header: pairs of a keyword and a number, until the first word that is a number.
    Header header;
    std::string word;
    int64_t line = 1;
    // The first word is read before the loop, because the first word that is a number is both the
    // end of the header and the first value.
    bool haveWord = reader.next(word, line);
    while (haveWord && !parseNumber(word)) {
        // Keywords are compared in upper case, so "ncols" and "NCOLS" are the same. Any other
        // keyword is refused.
        const QString key = shown(word).toUpper();
        std::optional<double>* slot = nullptr;
        if (key == QLatin1String("NCOLS")) {
            slot = &header.ncols;
        } else if (key == QLatin1String("NROWS")) {
            slot = &header.nrows;
        } else if (key == QLatin1String("XLLCORNER") || key == QLatin1String("XLLCENTER")) {
            slot = &header.xll;
            // If a key is given twice, the later one wins, and so does its CORNER or CENTER form.
            header.xCenter = key == QLatin1String("XLLCENTER");
        } else if (key == QLatin1String("YLLCORNER") || key == QLatin1String("YLLCENTER")) {
            slot = &header.yll;
            header.yCenter = key == QLatin1String("YLLCENTER");
        } else if (key == QLatin1String("CELLSIZE")) {
            slot = &header.cellsize;
        } else if (key == QLatin1String("NODATA_VALUE")) {
            slot = &header.nodata;
        } else {
            return failure(at(line) + QStringLiteral("onbekend kopveld \"%1\".").arg(shown(word)));
        }
        const int64_t keyLine = line;
        // The value must be on the same line as its keyword, so a header line with its number
        // missing is caught instead of taking the first data value.
        if (!reader.next(word, line) || line != keyLine || !parseNumber(word)) {
            return failure(at(keyLine) + QStringLiteral("het kopveld %1 heeft geen getal als "
                                                        "waarde.")
                                             .arg(key));
        }
        *slot = parseNumber(word);
        haveWord = reader.next(word, line);
    }
    // NODATA_VALUE is optional; without it, every value is data.
    const std::pair<const char*, const std::optional<double>*> required[] = {
        {"NCOLS", &header.ncols},
        {"NROWS", &header.nrows},
        {"XLLCORNER", &header.xll},
        {"YLLCORNER", &header.yll},
        {"CELLSIZE", &header.cellsize}};
    for (const auto& [key, value] : required) {
        if (!value->has_value()) {
            return failure(QStringLiteral("%1: het kopveld %2 ontbreekt; is dit een ESRI "
                                          "ASCII-raster?")
                               .arg(name, QString::fromLatin1(key)));
        }
    }
    const double ncols = *header.ncols;
    const double nrows = *header.nrows;
    // Catches values such as 0, -5 or 10.5. Integral values are needed because the counts are cast
    // to int64_t below.
    if (ncols < 1 || nrows < 1 || ncols != std::floor(ncols) || nrows != std::floor(nrows)) {
        return failure(
            QStringLiteral("%1: NCOLS en NROWS moeten positieve gehele getallen zijn.").arg(name));
    }
    // The limit of 4.0e9 keeps the expected count of values well inside int64_t.
    if (ncols > kMostCellsPerSide || nrows > kMostCellsPerSide || ncols * nrows > 4.0e9) {
        return failure(QStringLiteral("%1: NCOLS en NROWS mogen elk niet groter zijn dan 1000000 "
                                      "en samen niet meer dan 4000000000 cellen geven.")
                           .arg(name));
    }
    const double cellsize = *header.cellsize;
    if (cellsize < kSmallestCell || cellsize > kLargestCell) {
        return failure(QStringLiteral("%1: CELLSIZE %2 ligt niet tussen 1 en 100000 m.")
                           .arg(name, QString::number(cellsize, 'g', 15)));
    }
    // A multiple gives one file cell that covers span × span national cells, for example 200 m
    // gives a span of 2. A divisor gives several file cells per national cell, for example 25 m
    // gives 4 per side. A size of 250 m or 30 m is neither and is refused. The 1e-9 tolerance
    // absorbs rounding in the division.
    const bool multiple = cellsize >= kCellSize &&
                          std::fabs(cellsize / kCellSize - std::round(cellsize / kCellSize)) < 1e-9;
    const bool divisor = cellsize < kCellSize &&
                         std::fabs(kCellSize / cellsize - std::round(kCellSize / cellsize)) < 1e-9;
    if (!multiple && !divisor) {
        return failure(QStringLiteral("%1: CELLSIZE %2 is geen veelvoud of deler van 100 m.")
                           .arg(name, QString::number(cellsize)));
    }
    // The message names the keyword exactly as the file used it.
    for (const auto& [key, value] :
         {std::pair{header.xCenter ? "XLLCENTER" : "XLLCORNER", *header.xll},
          std::pair{header.yCenter ? "YLLCENTER" : "YLLCORNER", *header.yll}}) {
        if (std::fabs(value) > kFarthestCorner) {
            return failure(
                QStringLiteral("%1: %2 %3 ligt niet tussen -10000000 en 10000000 m.")
                    .arg(name, QString::fromLatin1(key), QString::number(value, 'g', 15)));
        }
    }
    // A centre is moved to the corner, for example XLLCENTER 50 with a CELLSIZE of 100 gives a
    // corner at 0.
    const double xll = *header.xll - (header.xCenter ? cellsize / 2 : 0);
    const double yll = *header.yll - (header.yCenter ? cellsize / 2 : 0);
    const auto columns = static_cast<int64_t>(ncols);
    const auto rows = static_cast<int64_t>(nrows);
    const int64_t expected = columns * rows;
    // With a divisor, each file cell lands in exactly one national cell, so the span is 1.
    const int span = multiple ? static_cast<int>(std::lround(cellsize / kCellSize)) : 1;

    // The box of national cells the file can reach, clipped to the grid: only that is kept.
    const double c0 = std::max(0.0, nationalIndex(xll));
    const double c1 = std::min<double>(
        kGridColumns - 1,
        nationalIndex(xll + static_cast<double>(columns - 1) * cellsize) + (span - 1));
    // Rows are counted from kGridYMin, so a y of 300050 is row 0.
    const double r0 = std::max(0.0, nationalIndex(yll - kGridYMin));
    const double r1 = std::min<double>(
        kGridRows - 1,
        nationalIndex(yll - kGridYMin + static_cast<double>(rows - 1) * cellsize) + (span - 1));
    // If the raster lies wholly outside the grid, the box keeps the extent that RoughnessCells()
    // gave it.
    if (c0 <= c1 && r0 <= r1) {
        cells.firstColumn = static_cast<int32_t>(c0);
        cells.firstRow = static_cast<int32_t>(r0);
        cells.columns = static_cast<int32_t>(c1 - c0) + 1;
        cells.rows = static_cast<int32_t>(r1 - r0) + 1;
    }
    const size_t boxCells = static_cast<size_t>(cells.columns) * static_cast<size_t>(cells.rows);
    // With a divisor, each national cell sums its file values and count keeps how many there were;
    // the mean is taken after the loop. With a multiple, values are written once, so cells that no
    // value reaches stay NaN.
    cells.values.assign(boxCells, divisor ? 0.0f : std::numeric_limits<float>::quiet_NaN());
    std::vector<uint16_t> count(divisor ? boxCells : 0, 0);

    RoughnessImportResult result;
    // Counts values that fall in the box, NODATA values included. Zero means the raster missed the
    // grid entirely.
    int64_t inside = 0;
    int64_t index = 0;
    for (; haveWord; haveWord = reader.next(word, line)) {
        const std::optional<double> value = parseNumber(word);
        if (!value) {
            return failure(at(line) + QStringLiteral("\"%1\" is geen getal.").arg(shown(word)));
        }
        // Checked before the value is used, so the first surplus value is refused.
        if (index >= expected) {
            return failure(QStringLiteral("%1: het bestand bevat meer dan %2 waarden (NCOLS × "
                                          "NROWS).")
                               .arg(name)
                               .arg(expected));
        }
        const int64_t i = index % columns;
        // File rows run from north to south, so the file row j = 0 is the highest one; ra below
        // turns this around with rows - 1 - j.
        const int64_t j = index / columns;  // from the north
        ++index;
        // NODATA is matched only by exact equality with the header value.
        const bool nodata = header.nodata && *value == *header.nodata;
        if (!nodata && std::fabs(*value) > kLargestValue) {
            return failure(at(line) + QStringLiteral("%1 is geen ruwheid (niet tussen -1000000 en "
                                                     "1000000).")
                                          .arg(shown(word)));
        }
        // The national cells of this value, clipped to the box: each is reached by one value
        // only, so the whole file costs no more than its values and the box.
        const double ca = nationalIndex(xll + static_cast<double>(i) * cellsize);
        // For example, with 3 rows of 100 m from yll 300000, the file row j = 0 lands in national
        // row 2.
        const double ra =
            nationalIndex(yll - kGridYMin + static_cast<double>(rows - 1 - j) * cellsize);
        // The clip to the box keeps the loops below inside the values array, even for the first
        // and last partial cells.
        const double cFirst = std::max<double>(ca, cells.firstColumn);
        const double cLast = std::min<double>(ca + span - 1, cells.firstColumn + cells.columns - 1);
        const double rFirst = std::max<double>(ra, cells.firstRow);
        const double rLast = std::min<double>(ra + span - 1, cells.firstRow + cells.rows - 1);
        if (cFirst > cLast || rFirst > rLast) {
            ++result.valuesOutside;
            continue;
        }
        ++inside;
        // A NODATA value inside the box is counted but written nowhere. With a multiple its cells
        // stay NaN, and with a divisor it does not take part in the mean.
        if (nodata) {
            continue;
        }
        for (auto r = static_cast<int32_t>(rFirst); r <= static_cast<int32_t>(rLast); ++r) {
            for (auto c = static_cast<int32_t>(cFirst); c <= static_cast<int32_t>(cLast); ++c) {
                const size_t k =
                    static_cast<size_t>(r - cells.firstRow) * static_cast<size_t>(cells.columns) +
                    static_cast<size_t>(c - cells.firstColumn);
                if (divisor) {
                    cells.values[k] += static_cast<float>(*value);
                    // The count stops at UINT16_MAX so that it cannot wrap.
                    if (count[k] < UINT16_MAX) {
                        ++count[k];
                    }
                } else {
                    // With a multiple, each national cell is reached by one file value only, so a
                    // plain assignment is enough.
                    cells.values[k] = static_cast<float>(*value);
                }
            }
        }
    }
    if (reader.failed()) {
        return failure(QStringLiteral("%1: leesfout.").arg(name));
    }
    // A file with too few values is refused as a whole, even when everything it did contain was
    // valid.
    if (index < expected) {
        return failure(QStringLiteral("%1: het bestand bevat %2 waarden, verwacht %3 (NCOLS × "
                                      "NROWS).")
                           .arg(name)
                           .arg(index)
                           .arg(expected));
    }
    // Turns each sum into a mean. A national cell that got no data value becomes NaN.
    if (divisor) {
        for (size_t k = 0; k < boxCells; ++k) {
            cells.values[k] = count[k] > 0 ? cells.values[k] / static_cast<float>(count[k])
                                           : std::numeric_limits<float>::quiet_NaN();
        }
    }
    result.valuesRead = index;
    result.cellsFilled = std::count_if(cells.values.begin(), cells.values.end(),
                                       [](float v) { return !std::isnan(v); });
    // Cells without data include every national cell outside the box.
    result.cellsWithoutData = static_cast<int64_t>(kCells) - result.cellsFilled;
    if (inside == 0) {
        return failure(QStringLiteral("%1: het raster valt geheel buiten het Nederlandse "
                                      "rekengrid (X 0 … 281800, Y 300000 … 625000).")
                           .arg(name));
    }
    // The raster reaches the grid, but only with NODATA values.
    if (result.cellsFilled == 0) {
        return failure(QStringLiteral("%1: het raster heeft binnen het Nederlandse rekengrid "
                                      "alleen cellen zonder gegevens (NODATA).")
                           .arg(name));
    }

    result.ok = true;
    result.message = QStringLiteral(
                         "%1 waarden ingelezen uit %2; %3 cellen van het rekengrid gevuld, "
                         "%4 cellen zonder gegevens; %5 waarden buiten het rekengrid.")
                         .arg(result.valuesRead)
                         .arg(name)
                         .arg(result.cellsFilled)
                         .arg(result.cellsWithoutData)
                         .arg(result.valuesOutside);
    return result;
}

}  // namespace

// Any cell outside the box reads as NaN, so a caller can ask for every cell of the national grid.
float RoughnessCells::at(int32_t column, int32_t row) const {
    const int32_t c = column - firstColumn;
    const int32_t r = row - firstRow;
    if (c < 0 || r < 0 || c >= columns || r >= rows) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return values[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
}

// The file is opened in binary mode, so "\r" is kept and read as whitespace. errno is read right
// after the failed fopen, before any other call can change it.
RoughnessImportResult readEsriAsciiGrid(const QString& ascPath, RoughnessCells& cells) {
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(ascPath).constData(), "rb"));
    if (!file) {
        return failure(calculation::text::kRasterNietGeopend.arg(
            ascPath, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The reader holds its 64 KiB buffer inline, so it is created with make_unique to keep the
    // buffer off the stack.
    auto reader = std::make_unique<WordReader>(file.get());
    // Messages name the file without its directory.
    return readWords(*reader, QFileInfo(ascPath).fileName(), cells);
}

// The same parse as for a file, over bytes already in memory; `name` is used only in the messages.
RoughnessImportResult readEsriAsciiText(std::string_view bytes, const QString& name,
                                        RoughnessCells& cells) {
    auto reader = std::make_unique<WordReader>(bytes);
    return readWords(*reader, name, cells);
}

// Parses the whole raster before the grid file is touched. A raster that is refused returns its
// message, and the existing grid stays as it was.
RoughnessImportResult importEsriAsciiGrid(const QString& ascPath, const QString& gridPath,
                                          platform::FileSystem& fs) {
    RoughnessCells cells;
    RoughnessImportResult result = readEsriAsciiGrid(ascPath, cells);
    if (!result.ok) {
        return result;
    }
    // Records the source as "import", together with the raster's file name and the local time of
    // the import.
    const std::map<QString, QString> meta = {
        {QStringLiteral("bron"), QStringLiteral("import")},
        {QStringLiteral("bestand"), QFileInfo(ascPath).fileName()},
        {QStringLiteral("ingelezen"), QDateTime::currentDateTime().toString(Qt::ISODate)}};
    QString error;
    // Every row is written, the cells without data as such, so that a rectangle over the rows
    // the file does not reach is an incomplete grid rather than the rows after it.
    const bool written = writeRoughnessFile(
        gridPath,
        [&](int32_t r, std::vector<float>& values) {
            // Every row is given its full 2818 cells, and cells outside the box read NaN through
            // at().
            values.resize(kGridColumns);
            for (int32_t c = 0; c < kGridColumns; ++c) {
                values[static_cast<size_t>(c)] = cells.at(c, r);
            }
            return true;
        },
        meta, error, fs);
    if (!written) {
        return failure(error);
    }
    return result;
}

// --- the synthetic grid ----------------------------------------------------------------------

namespace {

// A point in metres of the national grid.
struct Point {
    double x, y;
};

// The land outline, clockwise from the Belgian border on the coast, in metres.
const Point kLand[] = {
    {13000, 372000},  {22000, 385000},  {28000, 398000},  {40000, 412000},  {55000, 428000},
    {66000, 444000},  {78000, 458000},  {90000, 472000},  {98000, 487000},  {102000, 498000},
    {106000, 520000}, {108000, 540000}, {112000, 553000}, {125000, 550000}, {152000, 573000},
    {158000, 580000}, {175000, 595000}, {200000, 600000}, {225000, 602000}, {245000, 606000},
    {259000, 596000}, {274000, 590000}, {268000, 560000}, {258000, 530000}, {250000, 522000},
    {260000, 500000}, {262000, 470000}, {245000, 445000}, {220000, 430000}, {200000, 427000},
    {205000, 410000}, {210000, 378000}, {200000, 355000}, {195000, 330000}, {203000, 315000},
    {181000, 307000}, {176000, 320000}, {182000, 350000}, {165000, 370000}, {150000, 375000},
    {130000, 380000}, {100000, 380000}, {75000, 378000},  {55000, 368000},  {30000, 362000}};

// Centre and half-axes, all in metres.
struct Ellipse {
    double x, y, rx, ry;
};
// Only the centres and half-axes in metres of these shapes take part in the tests below.
const Ellipse kLakes[] = {{150000, 545000, 17000, 22000}, {140000, 500000, 10000, 10000}};
const Ellipse kWoods[] = {{190000, 462000, 18000, 14000},
                          {152000, 450000, 12000, 4000},
                          {237000, 545000, 8000, 6000},
                          {140000, 382000, 7000, 5000}};

// Centre and radius in metres.
struct Town {
    double x, y, r;
};
const Town kTowns[] = {
    {121000, 487000, 6000}, {92000, 437000, 6000},  {81000, 455000, 5000},  {136000, 456000, 4500},
    {161000, 383000, 4500}, {233500, 582000, 4000}, {133000, 397000, 4000}, {144000, 487000, 4000},
    {112000, 400000, 3500}, {187000, 428000, 3500}, {194000, 469000, 3500}, {104000, 488000, 3000},
    {190000, 444000, 3500}, {258000, 471000, 3500}, {155000, 463000, 3000}, {203000, 502000, 3000},
    {93000, 464000, 2500},  {176000, 317000, 3000}, {182000, 579000, 3000}, {149000, 411000, 3000},
    {105000, 424000, 2500}, {95000, 452000, 2500}};

// The value given to every cell off land and inside a lake.
constexpr float kWater = 0.0002f;

// Scrambles all 64 bits, so inputs that differ by one give unrelated outputs.
uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number in [0, 1) that depends only on the lattice point and the seed.
double hash01(int64_t i, int64_t j, uint64_t seed) {
    // j and the seed, shifted into the high bits, are mixed first, and i is folded in afterwards.
    // Each lattice point and seed gives its own value.
    const uint64_t h = mix(static_cast<uint64_t>(i) * 0x1F1F1F1Full ^
                           mix(static_cast<uint64_t>(j) ^ (seed << 32)));
    // The top 53 bits divided by 2^53 give a double in [0, 1) without rounding.
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// Smooth noise in [0, 1): values on a lattice of `scale` metres, blended with smoothstep.
double valueNoise(double x, double y, double scale, uint64_t seed) {
    // The fractional parts fx and fy lie in [0, 1) because i and j are floored, negative
    // coordinates included.
    const double gx = x / scale;
    const double gy = y / scale;
    const auto i = static_cast<int64_t>(std::floor(gx));
    const auto j = static_cast<int64_t>(std::floor(gy));
    const double fx = gx - static_cast<double>(i);
    const double fy = gy - static_cast<double>(j);
    // Smoothstep 3f² − 2f³ has zero slope at the lattice points, so the noise has no creases
    // there. For example, f = 0.5 gives 0.5, and f = 0.25 gives about 0.156.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = hash01(i, j, seed);
    const double b = hash01(i + 1, j, seed);
    const double c = hash01(i, j + 1, seed);
    const double d = hash01(i + 1, j + 1, seed);
    // Bilinear blend of the four corner values. Each corner lies in [0, 1), so the result does
    // too.
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// `grow` scales both radii, so 1.1 makes the ellipse 10% larger in each direction.
bool inEllipse(const Ellipse& e, double x, double y, double grow) {
    const double dx = (x - e.x) / (e.rx * grow);
    const double dy = (y - e.y) / (e.ry * grow);
    return dx * dx + dy * dy <= 1;
}

// Even-odd test: a horizontal ray from (x, y) to the east crosses the outline an odd number of
// times only from inside it. The half-open test on y makes a vertex count once, and it skips
// horizontal edges, which would otherwise divide by zero.
bool onLand(double x, double y) {
    bool inside = false;
    const size_t n = std::size(kLand);
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = kLand[i];
        const Point& b = kLand[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// The tests run in a fixed order, and the first one that matches decides the value: lakes, towns,
// villages, large woods, scattered woods, and finally farmland. wobble ranges from 0 to 1, which
// roughens the edges of the lakes and towns.
float landRoughness(double x, double y) {
    const double wobble = valueNoise(x, y, 1500, 7);
    for (const Ellipse& lake : kLakes) {
        if (inEllipse(lake, x, y, 0.9 + 0.2 * wobble)) {
            return kWater;
        }
    }
    for (const Town& town : kTowns) {
        const double d = std::hypot(x - town.x, y - town.y);
        // A town reaches out to 0.8 to 1.2 times its radius. The value starts at 0.7, plus up to
        // 0.6 of noise that shrinks with distance; at d = r the noise term is halved.
        if (d < town.r * (0.8 + 0.4 * wobble)) {
            return static_cast<float>(0.7 +
                                      0.6 * valueNoise(x, y, 800, 11) * (1 - d / (2 * town.r)));
        }
    }
    // Villages: about one in three squares of 4 km has one, 400 to 900 m across.
    {
        // Each 4 km square is hashed with its own seeds (21 to 25), so a village's presence,
        // position, size and value are fixed per square. The centre lies in the middle 60% of the
        // square.
        const double cell = 4000;
        const auto i = static_cast<int64_t>(std::floor(x / cell));
        const auto j = static_cast<int64_t>(std::floor(y / cell));
        if (hash01(i, j, 21) < 0.35) {
            const double cx = (static_cast<double>(i) + 0.2 + 0.6 * hash01(i, j, 22)) * cell;
            const double cy = (static_cast<double>(j) + 0.2 + 0.6 * hash01(i, j, 23)) * cell;
            const double r = 400 + 500 * hash01(i, j, 24);
            if (std::hypot(x - cx, y - cy) < r) {
                return static_cast<float>(0.5 + 0.4 * hash01(i, j, 25));
            }
        }
    }
    // The same noise decides both the woods inside the large ellipses and the scattered woods
    // elsewhere.
    const double woodNoise = valueNoise(x, y, 2500, 31);
    for (const Ellipse& wood : kWoods) {
        if (inEllipse(wood, x, y, 1.0) && woodNoise > 0.3) {
            return static_cast<float>(0.6 + 0.6 * valueNoise(x, y, 700, 33));
        }
    }
    // Scattered small woods.
    if (woodNoise > 0.93) {
        return static_cast<float>(0.55 + 0.5 * valueNoise(x, y, 500, 35));
    }
    // farm lies in [0, 1), so farmland ranges from 0.05 up to 0.30.
    const double farm = 0.65 * valueNoise(x, y, 6000, 41) + 0.35 * valueNoise(x, y, 1800, 43);
    return static_cast<float>(0.05 + 0.25 * farm);
}

}  // namespace

// Samples the centre of the cell, for example column 0 and row 0 give (50, 300050).
float demoRoughness(int32_t column, int32_t row) {
    const double x = (column + 0.5) * kCellSize;
    const double y = kGridYMin + (row + 0.5) * kCellSize;
    return onLand(x, y) ? landRoughness(x, y) : kWater;
}

// Writes the synthetic grid through the default file system. Only rows 0 to rows - 1 are present,
// and the cells of the rows left out count as cells without data.
RoughnessImportResult writeDemoRoughness(const QString& gridPath, int32_t rows) {
    const std::map<QString, QString> meta = {
        {QStringLiteral("bron"), QStringLiteral("synthetisch")},
        {QStringLiteral("omschrijving"),
         QStringLiteral("Synthetisch demonstratieraster van heel Nederland; geen gemeten "
                        "ruwheden.")}};
    QString error;
    int64_t cells = 0;
    const bool written = writeRoughnessFile(
        gridPath,
        [&](int32_t r, std::vector<float>& values) {
            // A row returned as false is absent from the file, so readers continue with the next
            // row that is present.
            if (r >= rows) {
                return false;
            }
            values.resize(kGridColumns);
            for (int32_t c = 0; c < kGridColumns; ++c) {
                values[static_cast<size_t>(c)] = demoRoughness(c, r);
            }
            // Counted only for rows actually handed over, so on success cells = rows × 2818 for
            // rows up to 3250.
            cells += kGridColumns;
            return true;
        },
        meta, error);
    RoughnessImportResult result;
    result.ok = written;
    result.cellsFilled = written ? cells : 0;
    result.cellsWithoutData = written ? static_cast<int64_t>(kCells) - cells : 0;
    result.message =
        written ? calculation::text::kSynthetischGeschreven.arg(cells).arg(gridPath) : error;
    return result;
}

}  // namespace calculation
