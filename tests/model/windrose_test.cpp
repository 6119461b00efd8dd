#include "windrose.h"

#include <gtest/gtest.h>

#include "support.h"

namespace zivirare {
namespace {

// A day of hours with known directions and speeds, classified as a run classifies them: the
// sector edges (15 degrees goes to 30, 345 to north), the class edges (2, 4 and 6 m/s go up),
// calm and variable hours apart, invalid hours nowhere.
TEST(WindRose, CountsOfAConstructedDay) {
    struct Hour {
        const char* dd;
        const char* fh;
        int sector;  // -1: not in a sector
        int speedClass;
    };
    const Hour hours[] = {
        {"360", "19", 0, 0},  {"10", "20", 0, 1},  {"15", "39", 1, 1},   {"345", "40", 0, 2},
        {"344", "59", 11, 2}, {"180", "60", 6, 3}, {"210", "150", 7, 3}, {"225", "30", 8, 1},
        {"0", "30", -1, 0},   {"240", "0", -1, 0}, {"990", "25", -1, 0}, {"", "25", -1, 0},
        {"90", "", -1, 0},    {"270", "1", 9, 0},
    };
    std::vector<std::string> lines = {"# STN,YYYYMMDD,   HH,   DD,   FH"};
    int hh = 0;
    for (const Hour& h : hours) {
        lines.push_back("  370,20110101," + std::to_string(++hh) + "," + h.dd + "," + h.fh);
    }
    RunLog log;
    MeteoFile file;
    ASSERT_EQ(parseMeteo(model_test::crlf(lines), "rose.txt", file, log), MeteoStatus::kOk);
    const WindRose rose = windRose(buildSeries(file, Period{2011, 1, 1, 1, 2011, 1, 1, 24}));

    std::array<std::array<int64_t, kRoseSpeedClasses>, kRoseSectors> expected{};
    for (const Hour& h : hours) {
        if (h.sector >= 0) {
            ++expected[static_cast<std::size_t>(h.sector)][static_cast<std::size_t>(h.speedClass)];
        }
    }
    EXPECT_EQ(rose.counts, expected);
    EXPECT_EQ(rose.calm, 2);      // DD = 0, FH = 0
    EXPECT_EQ(rose.variable, 1);  // DD = 990
    EXPECT_EQ(rose.valid, 12);    // 14 hours less the two without DD or FH; the day's other
                                  // ten hours are absent
    int64_t inSectors = 0;
    for (const auto& sector : rose.counts) {
        for (const int64_t n : sector) {
            inSectors += n;
        }
    }
    EXPECT_EQ(inSectors + rose.calm + rose.variable, rose.valid);
}

TEST(WindRose, SectorsAndClasses) {
    const struct {
        double direction;
        int sector;
    } sectors[] = {{0, 0}, {14.9, 0}, {15, 1}, {44.9, 1}, {45, 2}, {344.9, 11}, {345, 0}, {360, 0}};
    for (const auto& c : sectors) {
        EXPECT_EQ(roseSector(c.direction), c.sector) << c.direction;
    }
    const struct {
        double u10;
        int speedClass;
    } classes[] = {{0.5, 0}, {1.99, 0}, {2.0, 1}, {3.99, 1}, {4.0, 2}, {6.0, 3}, {25.0, 3}};
    for (const auto& c : classes) {
        EXPECT_EQ(roseSpeedClass(c.u10), c.speedClass) << c.u10;
    }
}

}  // namespace
}  // namespace zivirare
