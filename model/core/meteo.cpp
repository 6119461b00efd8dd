/*
 * Turns the text of an hourly station file into RawHour records, then lays them on a run's period
 * as MeteoHour values in SI units. parseMeteo first scans all lines for column lines and stops at
 * the first one that lacks a required column. It then cuts the lines from the first column line up
 * to that stop into parts. parsePart reads each part on the threads, starting from the columns in
 * force at its first line, and the parts are joined in file order. buildSeries places each hour by
 * its day number times 24 plus its hour, and carries earlier values into gaps.
 */
#include "meteo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "calendar.h"
#include "parallel.h"
#include "text.h"

namespace zivirare {

namespace {

// The order matters: kRequiredColumns assumes STN to FH come first, and kColumnCount sizes the
// per-column arrays.
enum Column { kStn, kDate, kHh, kDd, kFh, kT, kN, kQ, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"STN", "YYYYMMDD", "HH", "DD",
                                                                     "FH",  "T",        "N",  "Q"};
constexpr int kRequiredColumns = kFh + 1;  // STN .. FH must be present; T, N, Q may be absent

// There is always one more field than commas: "a, b," gives "a", "b" and "", and an empty line
// gives one empty field. The views point into line.
void splitCommas(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        fields.push_back(text::trim(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
}

// A header is "STN," after an optional "#" and blanks.
bool headerFields(std::string_view line, std::vector<std::string_view>& fields) {
    auto rest = text::trim(line);
    if (!rest.empty() && rest.front() == '#') {
        rest = text::trim(rest.substr(1));
    }
    if (rest.substr(0, 4) != "STN,") {
        return false;
    }
    // The fields start with the name "STN" itself, with any "#" already stripped.
    splitCommas(rest, fields);
    return true;
}

// Where the columns of a column line stand; false when one of STN .. FH is missing.
struct Columns {
    // Field position of each known column, or -1 when the column line does not name it.
    std::array<int, kColumnCount> index{};
    int needed = 0;  // fields a data line must have
};
bool columnsOf(const std::vector<std::string_view>& fields, Columns& columns) {
    columns.index.fill(-1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            // A name given twice keeps its first position.
            if (fields[f] == kColumnNames[c] && columns.index[c] < 0) {
                columns.index[c] = static_cast<int>(f);
            }
        }
    }
    // This is one past the furthest known column, so a data line must reach every named column.
    // With STN,YYYYMMDD,HH,DD,FH,FF,T the T at position 6 makes needed 7, even though N and Q are
    // absent.
    columns.needed = 1 + *std::max_element(columns.index.begin(), columns.index.end());
    // Only STN to FH must be found. The positions are still filled in when this returns false.
    return std::all_of(columns.index.begin(), columns.index.begin() + kRequiredColumns,
                       [](int i) { return i >= 0; });
}

// The match is case-sensitive and may sit anywhere in the line.
bool namesSynthetic(std::string_view line) {
    return line.find("SYNTHETISCH") != std::string_view::npos;
}

// The largest size_t marks "no bad line". No real line index reaches it.
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// What the lines of one part of the file after the first column line hold: its hours in order,
// whether a comment says the file is synthetic, and its first bad line with why.
struct Part {
    std::vector<RawHour> hours;
    bool synthetic = false;
    // Index into the whole file's lines, so the log can name it directly.
    std::size_t bad = kNoLine;
    std::string why;
};

// Parses lines [begin, end) with `columns` as they stand before `begin`; stops at a bad line.
void parsePart(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end,
               Columns columns, Part& part) {
    // columns is a copy, so a column line inside this part changes only how the rest of this part
    // is read.
    std::vector<std::string_view> fields;
    // One hour per line is an upper bound, because blank, comment and column lines add none.
    part.hours.reserve(end - begin);
    for (std::size_t n = begin; n < end; ++n) {
        const auto line = text::trim(lines[n]);
        if (line.empty()) {
            continue;
        }
        // This also sees a column line that starts with "#", before that line is handled below.
        if (line.front() == '#') {
            part.synthetic = part.synthetic || namesSynthetic(line);
        }
        if (headerFields(line, fields)) {
            (void)columnsOf(fields, columns);  // a bad one ends the data before this part
            continue;
        }
        // This test must come after the column-line test, because a column line may itself start
        // with "#".
        if (line.front() == '#') {
            continue;
        }
        splitCommas(line, fields);
        // Records the line and reason. Each caller returns at once, so the part ends at its first
        // bad line.
        const auto bad = [&](std::string why) {
            part.bad = n;
            part.why = std::move(why);
        };
        // Fields beyond the furthest named column are allowed.
        if (static_cast<int>(fields.size()) < columns.needed) {
            return bad("te weinig velden");
        }
        std::array<int32_t, kColumnCount> value{};
        // A column the column line lacks, or a blank field, stays kMissing. Only a present,
        // non-empty field has to parse.
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            value[c] = kMissing;
            if (columns.index[c] < 0) {
                continue;
            }
            const auto field = fields[static_cast<std::size_t>(columns.index[c])];
            if (field.empty()) {
                continue;
            }
            const auto v = text::parseInt(field);
            // These bounds keep the value inside int32_t and away from kMissing. A date such as
            // 20240131 fits below 100000000.
            if (!v || *v < -1000000 || *v > 100000000) {
                return bad("veld " + std::string(kColumnNames[c]) + " is geen geheel getal");
            }
            value[c] = static_cast<int32_t>(*v);
        }
        RawHour h;
        h.stn = value[kStn];
        h.date = value[kDate];
        h.hh = value[kHh];
        h.dd = value[kDd];
        h.fh = value[kFh];
        h.t = value[kT];
        h.n = value[kN];
        h.q = value[kQ];
        // The missing checks short-circuit before the date is split. The split is by digits:
        // 20240229 gives 2024, 2, 29 for isValidDate.
        if (h.date == kMissing || h.hh == kMissing ||
            !calendar::isValidDate(h.date / 10000, h.date / 100 % 100, h.date % 100) || h.hh < 1 ||
            h.hh > 24) {
            return bad("geen geldige datum (YYYYMMDD) en uur (1-24)");
        }
        // DD must be 0 to 360, or 990 (variable), and FH must not be negative. A missing DD or FH
        // passes here, and buildSeries later makes that hour invalid.
        if ((h.dd != kMissing && (h.dd < 0 || (h.dd > 360 && h.dd != 990))) ||
            (h.fh != kMissing && h.fh < 0)) {
            return bad("windrichting of windsnelheid buiten bereik");
        }
        part.hours.push_back(h);
    }
}

}  // namespace

MeteoStatus parseMeteo(std::string_view bytes, std::string_view fileName, MeteoFile& file,
                       RunLog& log, int threads) {
    // The output is cleared first, so nothing from an earlier call survives an error return.
    file = MeteoFile{};
    // Everything from the first ASCII SUB (Ctrl-Z) byte on is ignored, since that byte is the old
    // end-of-file marker.
    if (const auto z = bytes.find('\x1a'); z != std::string_view::npos) {
        bytes = bytes.substr(0, z);
    }
    const auto lines = text::splitLines(bytes);
    // Log line numbers count from 1.
    const auto lineError = [&](std::size_t n, const std::string& what) {
        log.error(std::string(fileName) + " regel " + std::to_string(n + 1) + ": " + what);
    };
    // The column lines, with the columns each sets for the lines after it, up to the first bad
    // one; the lines before the first are the file's header text.
    std::vector<std::pair<std::size_t, Columns>> columnLines;
    std::size_t dataEnd = lines.size(), badColumns = kNoLine;
    std::vector<std::string_view> fields;
    // Every line is tested as a column line. Good ones are stored in file order, which the
    // upper_bound below relies on.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto line = text::trim(lines[n]);
        const bool columnLine = headerFields(line, fields);
        // Until the first column line, every line is header text, kept untrimmed.
        if (columnLines.empty() && !columnLine) {
            file.header.emplace_back(lines[n]);
            file.synthetic = file.synthetic || namesSynthetic(line);
        }
        if (!columnLine) {
            continue;
        }
        Columns columns;
        // The data ends before the first column line that lacks one of STN to FH, and nothing
        // after it is read.
        if (!columnsOf(fields, columns)) {
            badColumns = dataEnd = n;
            break;
        }
        columnLines.emplace_back(n, columns);
    }
    // A bad first column line is named by its line number; otherwise the file has no column line
    // at all.
    if (columnLines.empty()) {
        if (badColumns != kNoLine) {
            lineError(badColumns, "kolommen STN, YYYYMMDD, HH, DD en FH niet alle gevonden");
            return MeteoStatus::kNoHeader;
        }
        log.error(std::string(fileName) + ": geen kopregel \"# STN,\" met kolomnamen gevonden");
        return MeteoStatus::kNoHeader;
    }
    // The hours after the first column line, in parts on the threads; each part starts with the
    // columns of the last column line before it.
    const std::size_t dataBegin = columnLines.front().first;
    // There is one part per thread, but at most one per 4096 lines. For example, 10000 lines on 8
    // threads give 10000 / 4096 + 1 = 3 parts, and 3000 lines give 1.
    const std::size_t partCount = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)), 1, (dataEnd - dataBegin) / 4096 + 1);
    std::vector<Part> parts(partCount);
    // Each part writes only its own Part, so the threads share no written state.
    parallelFor(partCount, static_cast<int>(partCount), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            // Integer division splits the span evenly and the parts meet end to start: a span of
            // 10000 in 3 parts gives offsets 0-3333, 3333-6666 and 6666-10000.
            const std::size_t from = dataBegin + (dataEnd - dataBegin) * k / partCount;
            const std::size_t to = dataBegin + (dataEnd - dataBegin) * (k + 1) / partCount;
            // The last column line at or before from supplies the starting columns. from is never
            // before the first column line, so std::prev stays in range.
            const auto before = std::upper_bound(
                columnLines.begin(), columnLines.end(), from,
                [](std::size_t n, const auto& columnLine) { return n < columnLine.first; });
            parsePart(lines, from, to, std::prev(before)->second, parts[k]);
        }
    });
    std::size_t total = 0;
    // Parts are taken in file order and each stops at its own first bad line, so the first bad
    // line of the file is the one reported, whatever the thread count.
    for (const Part& part : parts) {
        file.synthetic = file.synthetic || part.synthetic;
        if (part.bad != kNoLine) {
            lineError(part.bad, part.why);
            return MeteoStatus::kMalformed;
        }
        total += part.hours.size();
    }
    // A bad column line lies after all parsed data, so a bad data line before it is reported
    // first.
    if (badColumns != kNoLine) {
        lineError(badColumns, "kolommen STN, YYYYMMDD, HH, DD en FH niet alle gevonden");
        return MeteoStatus::kNoHeader;
    }
    file.hours.reserve(total);
    for (const Part& part : parts) {
        file.hours.insert(file.hours.end(), part.hours.begin(), part.hours.end());
    }
    return MeteoStatus::kOk;
}

int64_t Period::hourCount() const {
    // Hour 24 of one day equals hour 0 of the next on this scale. For example, 2020-01-01 hour 1
    // to 2020-01-02 hour 24 gives 48 hours.
    const int64_t first = calendar::daysFromCivil(firstYear, firstMonth, firstDay) * 24 + firstHour;
    const int64_t last = calendar::daysFromCivil(lastYear, lastMonth, lastDay) * 24 + lastHour;
    // A last end that falls before the first end gives 0, not a negative count.
    return std::max<int64_t>(0, last - first + 1);
}

int64_t Period::indexOf(int32_t date, int32_t hh) const {
    const int64_t first = calendar::daysFromCivil(firstYear, firstMonth, firstDay) * 24 + firstHour;
    const int64_t at =
        calendar::daysFromCivil(date / 10000, date / 100 % 100, date % 100) * 24 + hh;
    const int64_t i = at - first;
    // hourCount is recomputed on every call.
    return i >= 0 && i < hourCount() ? i : -1;
}

MeteoSeries buildSeries(const MeteoFile& file, const Period& period) {
    MeteoSeries series;
    series.synthetic = file.synthetic;
    const int64_t count = period.hourCount();
    const int64_t firstDay =
        calendar::daysFromCivil(period.firstYear, period.firstMonth, period.firstDay);
    // One pointer per period hour into file.hours, left null where the file has no line for that
    // hour.
    std::vector<const RawHour*> slot(static_cast<std::size_t>(count), nullptr);
    for (const auto& h : file.hours) {
        // As Period::indexOf, with the period's ends computed once.
        const int64_t i =
            calendar::daysFromCivil(h.date / 10000, h.date / 100 % 100, h.date % 100) * 24 + h.hh -
            (firstDay * 24 + period.firstHour);
        if (i < 0 || i >= count) {
            continue;
        }
        auto& s = slot[static_cast<std::size_t>(i)];
        if (s != nullptr) {
            ++series.duplicateCount;  // the later line of a repeated hour wins
        }
        s = &h;
        // The station comes from the first line in the period, in file order, that names one.
        if (series.station == kMissing && h.stn != kMissing) {
            series.station = h.stn;
        }
    }
    series.hours.resize(static_cast<std::size_t>(count));
    // These carry-over values hold until the file supplies real ones.
    double lastDirection = 225.0, lastT = 10.0, lastN = 6.0;
    int64_t dateOf = -1;  // the day whose year and day of the year are these
    int year = 0, dayOfYear = 0;
    for (int64_t i = 0; i < count; ++i) {
        MeteoHour& m = series.hours[static_cast<std::size_t>(i)];
        const int64_t hourNumber = i + period.firstHour - 1;  // hours since firstDay 00 UT, ending
        // The date is derived once per day, and dateOf = -1 forces it on the first hour. For
        // example, with firstHour 1, index 23 gives day 0 and hh 24, and index 24 gives day 1 and
        // hh 1.
        if (hourNumber / 24 != dateOf) {
            dateOf = hourNumber / 24;
            const auto date = calendar::civilFromDays(firstDay + dateOf);
            year = date.year;
            dayOfYear = calendar::dayOfYear(date.year, date.month, date.day);
        }
        m.year = year;
        m.dayOfYear = dayOfYear;
        m.hh = static_cast<int>(hourNumber % 24) + 1;
        const RawHour* raw = slot[static_cast<std::size_t>(i)];
        if (raw != nullptr && raw->t != kMissing) {
            // T is in tenths: 125 gives 12.5 degC, which becomes 285.65 K below.
            lastT = raw->t / 10.0;
        }
        // This is noted before any carry-over, so it can be counted only for hours that turn out
        // valid.
        const bool cloudMissing = raw != nullptr && raw->n == kMissing;
        if (raw != nullptr && raw->n != kMissing) {
            lastN = std::min(raw->n, 8);
        }
        // Invalid hours still get temperature and cloud from the last values seen.
        m.temperature = lastT + 273.15;
        m.cloud = lastN;
        // An invalid hour keeps direction and speed at 0.
        if (raw == nullptr || raw->dd == kMissing || raw->fh == kMissing) {
            ++series.invalidCount;
            continue;
        }
        m.valid = true;
        ++series.validCount;
        if (cloudMissing) {
            ++series.missingCloudCount;
        }
        // Zero speed or zero direction means calm, and 990 counts as variable only when the hour
        // is not calm. Both keep the last real direction.
        m.calm = raw->fh == 0 || raw->dd == 0;
        m.variable = !m.calm && raw->dd == 990;
        if (m.calm) {
            ++series.calmCount;
        } else if (m.variable) {
            ++series.variableCount;
        } else {
            lastDirection = raw->dd;
        }
        m.direction = lastDirection;
        // FH is in tenths of m/s, with a floor: FH 37 gives 3.7 m/s, while FH 3 or 0 gives 0.5.
        m.u10 = std::max(raw->fh / 10.0, 0.5);
        if (raw->q != kMissing && raw->q >= 0) {
            m.hasRadiation = true;
            // J/cm2 per hour times 10000 cm2/m2, divided by 3600 s, gives W/m2, so Q 36 becomes
            // 100. A missing or negative Q leaves hasRadiation false.
            m.radiation = raw->q * 1.0e4 / 3600.0;
        }
    }
    return series;
}

std::string stationName(int32_t stn) {
    if (stn == 370) {
        return "Eindhoven";
    }
    if (stn == 240) {
        return "Schiphol";
    }
    // Any other number is written as digits.
    return stn == kMissing ? std::string("onbekend") : std::to_string(stn);
}

StationPosition stationPosition(int32_t stn) {
    if (stn == 370) {
        return {51.451, 5.377};
    }
    if (stn == 240) {
        return {52.318, 4.790};
    }
    // Every other station, a missing one included, gets this position.
    return {52.1, 5.2};
}

}  // namespace zivirare
