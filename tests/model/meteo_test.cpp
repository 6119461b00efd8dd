#include "meteo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "calendar.h"
#include "support.h"

namespace zivirare {
namespace {

using model_test::crlf;

const char* const kHeader = "# STN,YYYYMMDD,   HH,   DD,   FH,   FF,   FX,    T,    N,    Q";

MeteoSeries seriesOf(const std::vector<std::string>& lines, const Period& period) {
    RunLog log;
    MeteoFile file;
    EXPECT_EQ(parseMeteo(crlf(lines), "test.dat", file, log), MeteoStatus::kOk);
    return buildSeries(file, period);
}

// Two hours of a day: the first calm, the second with a variable direction.
TEST(Meteo, CalmAndVariableHoursAreValidWithTheLastDirection) {
    const auto s = seriesOf({"# uurgegevens", kHeader,
                             "  370,19950101,    1,    0,    0,    0,"
                             "    0,   45,    7,    0",
                             "  370,19950101,    2,  990,   30,   30,   50,   40,    9,     "},
                            Period{1995, 1, 1, 1, 1995, 1, 1, 2});
    ASSERT_EQ(s.hours.size(), 2u);
    EXPECT_EQ(s.validCount, 2);
    EXPECT_EQ(s.calmCount, 1);
    EXPECT_EQ(s.variableCount, 1);
    EXPECT_EQ(s.invalidCount, 0);
    EXPECT_EQ(s.station, 370);
    EXPECT_TRUE(s.hours[0].calm);
    EXPECT_EQ(s.hours[0].u10, 0.5);          // calm: at least 0.5 m/s
    EXPECT_EQ(s.hours[0].direction, 225.0);  // no direction seen yet
    EXPECT_TRUE(s.hours[1].variable);
    EXPECT_EQ(s.hours[1].u10, 3.0);
    EXPECT_EQ(s.hours[1].direction, 225.0);
    EXPECT_EQ(s.hours[1].cloud, 8.0);  // sky invisible counts as overcast
    EXPECT_FALSE(s.hours[1].hasRadiation);
    EXPECT_DOUBLE_EQ(s.hours[0].temperature, 4.5 + 273.15);
}

TEST(Meteo, GapsAndCarriedValues) {
    const auto s =
        seriesOf({kHeader, "  240,19951231,   23,  200,   40,   40,   60,     ,     ,   10",
                  "  240,19951231,   24,    0,   15,   15,   20,  -12,    3,     ",
                  "  240,19960101,    2,     ,   40,   40,   60,   10,    3,    0",
                  "  240,19960101,    3,  990,    2,    2,    5,   10,    3,    0",
                  "  240,19960101,    4,  310,     ,    0,    0,   10,    3,    0"},
                 Period{1995, 12, 31, 23, 1996, 1, 1, 4});
    ASSERT_EQ(s.hours.size(), 6u);
    // 23 and 24 (the hour ending at midnight) of the last day, then 1 to 4 of the new year.
    EXPECT_EQ(s.hours[1].hh, 24);
    EXPECT_EQ(s.hours[1].year, 1995);
    EXPECT_EQ(s.hours[2].year, 1996);
    EXPECT_EQ(s.hours[2].dayOfYear, 1);
    EXPECT_EQ(s.hours[2].hh, 1);
    EXPECT_EQ(s.validCount, 3);
    EXPECT_EQ(s.invalidCount, 3);       // hour 1 absent, hour 2 without DD, hour 4 without FH
    EXPECT_EQ(s.missingCloudCount, 1);  // the first hour
    EXPECT_FALSE(s.hours[2].valid);
    EXPECT_FALSE(s.hours[3].valid);
    EXPECT_FALSE(s.hours[5].valid);
    // Missing T and N before any value: 10 degC and 6 octas; radiation given in J/cm2.
    EXPECT_DOUBLE_EQ(s.hours[0].temperature, 283.15);
    EXPECT_EQ(s.hours[0].cloud, 6.0);
    EXPECT_DOUBLE_EQ(s.hours[0].radiation, 10.0 * 1.0e4 / 3600.0);
    // DD = 0 is calm whatever FH says; the direction stays the last one that was given.
    EXPECT_TRUE(s.hours[1].calm);
    EXPECT_EQ(s.hours[1].u10, 1.5);
    EXPECT_EQ(s.hours[1].direction, 200.0);
    EXPECT_DOUBLE_EQ(s.hours[1].temperature, -1.2 + 273.15);
    EXPECT_TRUE(s.hours[4].variable);
    EXPECT_EQ(s.hours[4].u10, 0.5);
    EXPECT_EQ(s.hours[4].direction, 200.0);
}

TEST(Meteo, ServiceDownloadWithPreambleAndColumnsInAnotherOrder) {
    RunLog log;
    MeteoFile file;
    const std::string bytes = crlf({"BRON: weerdienst", "Opmerking: uurwaarden", "",
                                    "STN,YYYYMMDD,   HH,    T,   DD,   FH,    Q,    N", "",
                                    "  370,19950101,    1,   10,  240,   50,    0,    8"});
    ASSERT_EQ(parseMeteo(bytes, "uurgeg.txt", file, log), MeteoStatus::kOk);
    ASSERT_EQ(file.hours.size(), 1u);
    EXPECT_EQ(file.hours[0].dd, 240);
    EXPECT_EQ(file.hours[0].fh, 50);
    EXPECT_EQ(file.hours[0].t, 10);
    EXPECT_EQ(file.hours[0].n, 8);
    EXPECT_FALSE(file.synthetic);
    ASSERT_EQ(parseMeteo("# SYNTHETISCH\n" + bytes, "s.dat", file, log), MeteoStatus::kOk);
    EXPECT_TRUE(file.synthetic);
}

// Lines of a file split at CR LF, without the line ends.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The service's own decade download as shipped: its 31 lines of free text (no "#"), the column
// line, the first hours, and three hours of November 2015 of which the last two lack N.
TEST(Meteo, ServiceDecadeFileHeaderAndHours) {
    const auto real = crlfLines(
        model_test::readFile(std::string(ZIVIRARE_BUILT_DATA) + "/uurgeg_370_2011-2020.txt"));
    ASSERT_GT(real.size(), 42830u);
    std::vector<std::string> lines(real.begin(), real.begin() + 36);  // header, blank, 3 hours
    lines.insert(lines.end(), real.begin() + 42826, real.begin() + 42829);
    ASSERT_EQ(lines[31].substr(0, 20), "# STN,YYYYMMDD,   HH");
    ASSERT_EQ(lines[36].substr(0, 21), "  370,20151119,    2,");

    RunLog log;
    MeteoFile file;
    ASSERT_EQ(parseMeteo(crlf(lines), "uurgeg_370_2011-2020.txt", file, log), MeteoStatus::kOk);
    ASSERT_EQ(file.header.size(), 31u);
    EXPECT_EQ(file.header.front(), "BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)");
    EXPECT_EQ(file.header[6].substr(0, 11), "YYYYMMDD  =");
    EXPECT_EQ(file.header.back(), "");
    EXPECT_FALSE(file.synthetic);
    ASSERT_EQ(file.hours.size(), 6u);
    const RawHour& first = file.hours[0];
    EXPECT_EQ(first.stn, 370);
    EXPECT_EQ(first.date, 20110101);
    EXPECT_EQ(first.hh, 1);
    EXPECT_EQ(first.dd, 230);
    EXPECT_EQ(first.fh, 30);
    EXPECT_EQ(first.t, 13);
    EXPECT_EQ(first.n, 9);
    EXPECT_EQ(first.q, 0);
    EXPECT_EQ(file.hours[4].n, kMissing);
    EXPECT_EQ(file.hours[5].n, kMissing);

    const auto s = buildSeries(file, Period{2015, 11, 19, 2, 2015, 11, 19, 4});
    EXPECT_EQ(s.validCount, 3);
    EXPECT_EQ(s.missingCloudCount, 2);
    EXPECT_EQ(s.hours[0].cloud, 8.0);
    EXPECT_EQ(s.hours[1].cloud, 8.0);  // carried over from the hour before
    EXPECT_EQ(s.hours[2].cloud, 8.0);
    EXPECT_EQ(s.hours[1].u10, 9.0);
    EXPECT_EQ(s.hours[1].direction, 240.0);

    // A marker in free header text counts as well as one in a comment.
    lines[2] = "Let op: SYNTHETISCH, geen waarnemingen";
    ASSERT_EQ(parseMeteo(crlf(lines), "s.txt", file, log), MeteoStatus::kOk);
    EXPECT_TRUE(file.synthetic);
}

struct BadFileCase {
    const char* name;
    std::vector<std::string> lines;
    MeteoStatus status;
};

TEST(Meteo, UnreadableAndMalformedFiles) {
    const BadFileCase cases[] = {
        {"no_header", {"  370,19950101,    1,  240,   50"}, MeteoStatus::kNoHeader},
        {"header_without_fh", {"# STN,YYYYMMDD,   HH,   DD"}, MeteoStatus::kNoHeader},
        {"letters",
         {kHeader, "  370,19950101,    1,  2x0,   50,    ,    ,    ,    ,"},
         MeteoStatus::kMalformed},
        {"too_few_fields", {kHeader, "  370,19950101,    1,  240"}, MeteoStatus::kMalformed},
        {"hour_25",
         {kHeader, "  370,19950101,   25,  240,   50,    ,    ,    ,    ,"},
         MeteoStatus::kMalformed},
        {"no_such_date",
         {kHeader, "  370,19950230,    1,  240,   50,    ,    ,    ,    ,"},
         MeteoStatus::kMalformed},
        {"direction_400",
         {kHeader, "  370,19950101,    1,  400,   50,    ,    ,    ,    ,"},
         MeteoStatus::kMalformed},
    };
    for (const auto& c : cases) {
        RunLog log;
        MeteoFile file;
        EXPECT_EQ(parseMeteo(crlf(c.lines), "m.dat", file, log), c.status) << c.name;
        ASSERT_FALSE(log.lines().empty()) << c.name;
        if (c.status == MeteoStatus::kMalformed) {
            EXPECT_NE(log.lines().back().find("m.dat regel 2"), std::string::npos) << c.name;
        }
    }
}

// A file of `hours` hours from 1 January 1995 with free text before the column line, comments
// and empty lines in between, and from hour `reorderAt` on a second column line with the columns
// in another order (as where two downloads were put together).
std::vector<std::string> longFile(int hours, int reorderAt) {
    std::vector<std::string> lines = {"KNMI uurgegevens", "", kHeader};
    for (int i = 0; i < hours; ++i) {
        const int day = i / 24, hh = i % 24 + 1;
        const int date = 19950000 + (day / 28 % 12 + 1) * 100 + day % 28 + 1 + day / 336 * 10000;
        const std::string dd = std::to_string(i * 7 % 361), fh = std::to_string(i % 90);
        const std::string t = i % 11 == 0 ? "" : std::to_string(i % 300 - 50);
        if (i == reorderAt) {
            lines.emplace_back("# STN,HH,YYYYMMDD,FH,DD,T");
        }
        if (i < reorderAt) {
            lines.push_back("  370," + std::to_string(date) + "," + std::to_string(hh) + "," + dd +
                            "," + fh + ",0,0," + t + ",4," + std::to_string(i % 200));
        } else {
            lines.push_back("370," + std::to_string(hh) + "," + std::to_string(date) + "," + fh +
                            "," + dd + "," + t);
        }
        if (i % 5000 == 17) {
            lines.emplace_back(i == 20017 ? "# nagekeken, SYNTHETISCH aangevuld" : "# opmerking");
            lines.emplace_back("");
        }
    }
    return lines;
}

// The hours are parsed in parts on several threads: the same file, header text, hours and
// marker for any number of them, and for a malformed file the first bad line of the file, not
// the first one some part found.
TEST(Meteo, ParsedInPartsAsInOne) {
    const auto lines = longFile(30000, 18000);
    const std::string bytes = crlf(lines);
    RunLog log1;
    MeteoFile one;
    ASSERT_EQ(parseMeteo(bytes, "lang.txt", one, log1, 1), MeteoStatus::kOk);
    ASSERT_EQ(one.hours.size(), 30000u);
    EXPECT_TRUE(one.synthetic);
    EXPECT_EQ(one.header, (std::vector<std::string>{"KNMI uurgegevens", ""}));
    EXPECT_EQ(one.hours[18000].hh, 18000 % 24 + 1);  // read in the second column order
    EXPECT_EQ(one.hours[18000].q, kMissing);         // a column the second order lacks
    EXPECT_EQ(one.hours[17999].q, 17999 % 200);
    for (const int threads : {2, 3, 7}) {
        RunLog log;
        MeteoFile many;
        ASSERT_EQ(parseMeteo(bytes, "lang.txt", many, log, threads), MeteoStatus::kOk);
        EXPECT_EQ(many.header, one.header);
        EXPECT_EQ(many.synthetic, one.synthetic);
        ASSERT_EQ(many.hours.size(), one.hours.size());
        EXPECT_EQ(
            std::memcmp(many.hours.data(), one.hours.data(), one.hours.size() * sizeof(RawHour)), 0)
            << threads << " threads";
    }

    struct Broken {
        const char* name;
        std::vector<std::pair<std::size_t, std::string>> replaced;  // line index, new text
        MeteoStatus status;
        const char* message;
    };
    const std::string badColumns = "# STN,YYYYMMDD,HH";
    const Broken cases[] = {
        {"late and early bad lines",
         {{29000, "  370,19950101,    1,  2x0,   50,0,0,10,4,0"},
          {4000, "  370,19950101,   25,  240,   50,0,0,10,4,0"}},
         MeteoStatus::kMalformed,
         "lang.txt regel 4001: geen geldige datum"},
        {"bad data before a bad column line",
         {{25000, badColumns}, {12000, "370,1"}},
         MeteoStatus::kMalformed,
         "lang.txt regel 12001: te weinig velden"},
        {"bad column line before bad data",
         {{9000, badColumns}, {26000, "370,1"}},
         MeteoStatus::kNoHeader,
         "lang.txt regel 9001: kolommen"},
    };
    for (const auto& c : cases) {
        auto broken = lines;
        for (const auto& [at, text] : c.replaced) {
            broken[at] = text;
        }
        for (const int threads : {1, 2, 3, 7}) {
            RunLog log;
            MeteoFile file;
            EXPECT_EQ(parseMeteo(crlf(broken), "lang.txt", file, log, threads), c.status)
                << c.name << ", " << threads << " threads";
            ASSERT_EQ(log.lines().size(), 1u) << c.name;
            EXPECT_NE(log.lines().back().find(c.message), std::string::npos)
                << c.name << ", " << threads << " threads: " << log.lines().back();
        }
    }
}

// Each hour of the file lands on the hour of the period that Period::indexOf names, with that
// hour's date, for a period that starts and ends in the middle of a day and leaves out hours of
// the file on both sides.
TEST(Meteo, HoursLandOnTheirPlaceInThePeriod) {
    MeteoFile file;
    RunLog log;
    ASSERT_EQ(parseMeteo(crlf(longFile(12000, 12000)), "lang.txt", file, log), MeteoStatus::kOk);
    const Period period{1995, 3, 5, 7, 1996, 2, 10, 19};
    const MeteoSeries series = buildSeries(file, period);
    ASSERT_EQ(static_cast<int64_t>(series.hours.size()), period.hourCount());
    int64_t inside = 0;
    for (const RawHour& h : file.hours) {
        const int64_t i = period.indexOf(h.date, h.hh);
        if (i < 0) {
            continue;
        }
        ++inside;
        const MeteoHour& m = series.hours[static_cast<std::size_t>(i)];
        const int y = h.date / 10000, mo = h.date / 100 % 100, d = h.date % 100;
        // The hour ending at 24 belongs to the day of its line.
        EXPECT_EQ(m.hh, h.hh) << h.date;
        EXPECT_EQ(m.year, y) << h.date;
        EXPECT_EQ(m.dayOfYear, calendar::dayOfYear(y, mo, d)) << h.date;
        EXPECT_EQ(m.valid, h.dd != kMissing && h.fh != kMissing) << h.date << " " << h.hh;
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, static_cast<int64_t>(file.hours.size()));
    EXPECT_EQ(series.validCount + series.invalidCount, period.hourCount());
}

TEST(Meteo, StationNamesAndPositions) {
    EXPECT_EQ(stationName(370), "Eindhoven");
    EXPECT_EQ(stationName(240), "Schiphol");
    EXPECT_EQ(stationName(260), "260");
    EXPECT_DOUBLE_EQ(stationPosition(370).latitude, 51.451);
    EXPECT_DOUBLE_EQ(stationPosition(240).longitude, 4.790);
    EXPECT_DOUBLE_EQ(stationPosition(260).latitude, 52.1);
}

}  // namespace
}  // namespace zivirare
