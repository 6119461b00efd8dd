#include "percentile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace zivirare {
namespace {

struct RankCase {
    const char* name;
    int64_t n;
    int64_t rank;
};
const RankCase kRankCases[] = {
    {"five_years", 43824, 42948},        {"exact_hundred", 100, 98}, {"one_value", 1, 1},
    {"just_above_a_whole_rank", 51, 50}, {"fifty", 50, 49},          {"one_leap_year", 8784, 8609}};

TEST(Percentile, NearestRankRoundsUp) {
    for (const auto& c : kRankCases) {
        EXPECT_EQ(nearestRank(c.n, 98), c.rank) << c.name;
    }
}

TEST(Percentile, ValueOfTheRankInAShuffledSeries) {
    std::vector<float> values(43824);
    std::iota(values.begin(), values.end(), 1.0f);
    std::mt19937 shuffle(7);
    std::shuffle(values.begin(), values.end(), shuffle);
    EXPECT_EQ(percentileInPlace(values, 98), 42948.0f);

    // Ties and zeros, as in a series that is mostly calm at the receptor.
    std::vector<float> mostlyZero(200, 0.0f);
    mostlyZero[3] = 5.0f;
    mostlyZero[150] = 9.0f;
    mostlyZero[199] = 7.0f;
    EXPECT_EQ(percentileInPlace(mostlyZero, 98), 0.0f);  // rank 196 of 200
    mostlyZero.assign(100, 0.0f);
    mostlyZero[10] = 1.0f;
    mostlyZero[20] = 2.0f;
    mostlyZero[30] = 3.0f;
    EXPECT_EQ(percentileInPlace(mostlyZero, 98), 1.0f);  // rank 98: the smallest of the three
}

// The faster selection for series of many zero hours gives exactly the value of the plain one:
// few or many positive values, ties at and around the percentile, one value repeated, a series
// ordered up or down, and a negative value that sends it back to ordering everything.
TEST(Percentile, FastSelectionGivesTheSameValue) {
    struct Case {
        const char* name;
        std::size_t n;
        double zeroShare;
        int distinct;  // 0: continuous values
        int order;     // 0 shuffled, 1 ascending, -1 descending
    };
    const Case cases[] = {{"five_years_mostly_upwind", 43824, 0.7, 0, 0},
                          {"ten_years_rarely_upwind", 87672, 0.05, 0, 0},
                          {"few_positive", 43824, 0.99, 0, 0},
                          {"just_enough_positive_to_sample", 8000, 0.48, 0, 0},
                          {"many_ties", 43824, 0.3, 7, 0},
                          {"one_value_repeated", 43824, 0.2, 1, 0},
                          {"ascending", 43824, 0.4, 0, 1},
                          {"descending", 43824, 0.4, 0, -1},
                          {"no_zeros", 20000, 0.0, 0, 0}};
    std::mt19937 random(11);
    std::vector<float> scratch;
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            std::vector<float> values(c.n);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            for (auto& v : values) {
                const double u = unit(random);
                v = u < c.zeroShare ? 0.0f
                    : c.distinct > 0
                        ? static_cast<float>(1 + static_cast<int>(unit(random) * c.distinct))
                        : static_cast<float>(std::exp(8.0 * unit(random) - 4.0));
            }
            if (c.order != 0) {
                std::sort(values.begin(), values.end());
                if (c.order < 0) {
                    std::reverse(values.begin(), values.end());
                }
            }
            std::vector<float> copy = values;
            const float plain = percentileInPlace(copy, 98);
            EXPECT_EQ(percentileInPlace(values, 98, scratch), plain) << c.name << " " << round;
        }
    }
    std::vector<float> negative(10000, 1.0f);
    negative[17] = -3.0f;
    negative[99] = 2.0f;
    std::vector<float> copy = negative;
    EXPECT_EQ(percentileInPlace(negative, 98, scratch), percentileInPlace(copy, 98));
}

TEST(Percentile, EmptySeriesIsZero) {
    std::vector<float> none;
    EXPECT_EQ(percentileInPlace(none, 98), 0.0f);
}

}  // namespace
}  // namespace zivirare
