#include "kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>

#include "grid.h"
#include "kernel_params.h"
#include "meteo.h"
#include "paths.h"
#include "support.h"
#include "text.h"

namespace zivirare {
namespace {

// Three weeks of each season from the synthetic Eindhoven file, so that every class, calm
// hours and low lids occur.
std::vector<HourState> someHours() {
    std::string bytes;
    EXPECT_EQ(text::readFile(std::string(ZIVIRARE_BUILT_DATA) + "/mixeindhoven9599.dat", bytes),
              text::ReadStatus::kOk);
    RunLog log;
    MeteoFile file;
    EXPECT_EQ(parseMeteo(bytes, "eindhoven", file, log), MeteoStatus::kOk);
    std::vector<HourState> states;
    for (const int month : {1, 4, 7, 10}) {
        const auto series = buildSeries(file, Period{1996, month, 1, 1, 1996, month, 21, 24});
        for (const auto& s : hourStates(series, 0.25)) {
            if (s.valid) {
                states.push_back(s);
            }
        }
    }
    return states;
}

Source source(int64_t n, double x, double y, double h, double hb, double d, double v, double q) {
    Source s;
    s.volgnummer = n;
    s.x = x;
    s.y = y;
    s.hoogte = h;
    s.gebouwHoogte = hb;
    s.diameter = d;
    s.uittree = v;
    s.emissie = q;
    return s;
}

struct Farm {
    std::vector<HourState> states = someHours();
    std::vector<Source> sources;
    std::vector<Location> locations;
    double maxDistance = 5000.0;
    KernelProblem problem() const { return {&states, &sources, &locations, maxDistance, 20.0}; }
};

// Stacks low and tall, with and without buildings, and receptors from inside the cavity to
// beyond the largest distance, in every direction.
Farm mixedFarm() {
    Farm f;
    f.sources = {source(1, 0, 0, 6.5, 5.0, 0.5, 4.0, 12000),
                 source(2, 40, 10, 3.0, 8.0, 0.8, 1.0, 5000),
                 source(3, -30, 60, 25.0, 0.0, 1.0, 12.0, 30000),
                 source(4, 10, -40, 12.0, 10.0, 0.3, 0.0, 800)};
    for (int j = 0; j < 37; ++j) {
        Location l;
        l.volgnummer = 10 + j;
        const double angle = j * 2.4, radius = 15.0 + 150.0 * j;
        l.x = std::round(radius * std::cos(angle));
        l.y = std::round(radius * std::sin(angle));
        f.locations.push_back(l);
    }
    return f;
}

// Every build of the loop this processor can run (the others fall back to the portable one).
const LoopVariant kVariants[] = {LoopVariant::kPortable, LoopVariant::kAvx2, LoopVariant::kAvx512};

// Hour by hour within 0.1 % of the double-precision formulas (or a millionth of the receptor's
// highest hour, for the faint edges of a plume).
void expectNearReference(const Farm& f, LoopVariant variant) {
    KernelProblem problem = f.problem();
    problem.variant = variant;
    const auto fast = hourlyConcentrations(problem, 2);
    const auto reference = referenceHourlyConcentrations(problem);
    ASSERT_EQ(fast.size(), reference.size());
    const std::size_t hours = f.states.size();
    for (std::size_t r = 0; r < f.locations.size(); ++r) {
        double peak = 0.0;
        for (std::size_t h = 0; h < hours; ++h) {
            peak = std::max(peak, reference[r * hours + h]);
        }
        for (std::size_t h = 0; h < hours; ++h) {
            const double ref = reference[r * hours + h], got = fast[r * hours + h];
            ASSERT_NEAR(got, ref, 1e-3 * ref + 1e-6 * peak + 1e-30)
                << loopVariantName(variant) << " receptor " << r << " (" << f.locations[r].x << ", "
                << f.locations[r].y << ") hour " << h << " class " << f.states[h].klasse;
        }
    }
}

// Receptors in sixteen directions from the first emission point, from 20 m to 5 km.
Farm polarFarm() {
    Farm f = mixedFarm();
    f.locations.clear();
    for (int d = 0; d < 16; ++d) {
        for (const double radius :
             {20.0, 35.0, 60.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 3500.0, 4990.0}) {
            Location l;
            l.volgnummer = static_cast<int64_t>(f.locations.size()) + 1;
            l.x = radius * std::sin(d * std::numbers::pi / 8.0 + 0.1);
            l.y = radius * std::cos(d * std::numbers::pi / 8.0 + 0.1);
            f.locations.push_back(l);
        }
    }
    return f;
}

// The same directions out to 12 km with a largest distance to match: the loop runs through more
// of each class's sigma-z segments.
Farm widePolarFarm() {
    Farm f = polarFarm();
    f.maxDistance = 12000.0;
    for (auto& l : f.locations) {
        l.x *= 2.4;
        l.y *= 2.4;
    }
    return f;
}

TEST(Kernel, SinglePrecisionAgreesWithTheReferenceFormulas) {
    for (const LoopVariant variant : kVariants) {
        expectNearReference(mixedFarm(), variant);
        expectNearReference(polarFarm(), variant);
        expectNearReference(widePolarFarm(), variant);
    }
    const Farm f = mixedFarm();
    const std::size_t hours = f.states.size();
    const auto reference = referenceHourlyConcentrations(f.problem());
    // And so the loads, within 0.1 %.
    const auto loads = odourLoads(f.problem(), 2);
    for (std::size_t r = 0; r < f.locations.size(); ++r) {
        std::vector<float> series(hours);
        for (std::size_t h = 0; h < hours; ++h) {
            series[h] = static_cast<float>(reference[r * hours + h]);
        }
        std::nth_element(series.begin(),
                         series.begin() + (98 * static_cast<long>(hours) + 99) / 100 - 1,
                         series.end());
        const double expected = series[(98 * hours + 99) / 100 - 1];
        EXPECT_NEAR(loads[r], expected, 1e-3 * expected + 1e-12) << r;
    }
}

// The approximations of the loop against the C library over the ranges the loop uses: exp2 of
// the plume's exponents (exp of -87 to 0) and of sigma-z, log2 of distances from 1 m to 100 km,
// 1/sqrt of squared spreads, tan of the sigma-y angles (2.5 to 42 degrees: class F at 100 km to
// class A at 1 m).
TEST(Kernel, ApproximationsAgainstTheCLibrary) {
    for (const auto& [name, math] :
         {std::pair{"portable", simd::portableMath()}, std::pair{"AVX2", simd::avx2Math()},
          std::pair{"AVX-512", simd::avx512Math()}}) {
        double expError = 0.0, logError = 0.0, rsqrtError = 0.0, tanError = 0.0;
        for (int i = 0; i <= 200000; ++i) {
            const double x = -87.0 + 87.0 * i / 200000.0;  // exp(x) as exp2(x log2 e)
            const float t = static_cast<float>(x * std::numbers::log2e);
            const double exact = std::exp(static_cast<double>(t) / std::numbers::log2e);
            expError = std::max(expError, std::abs(math.exp2(t) - exact) / exact);
            const float z = static_cast<float>(-20.0 + 33.0 * i / 200000.0);  // sigma-z
            expError = std::max(
                expError, std::abs(math.exp2(z) - std::exp2(double{z})) / std::exp2(double{z}));
            const auto d = static_cast<float>(std::exp(std::log(1e5) * i / 200000.0));
            // Absolute below 1, relative above (the float itself is rounded that finely).
            const double exactLog = std::log2(double{d});
            logError = std::max(
                logError, std::abs(math.log2(d) - exactLog) / std::max(1.0, std::abs(exactLog)));
            const auto s2 = static_cast<float>(std::exp(std::log(1e8) * i / 200000.0));
            rsqrtError = std::max(rsqrtError, std::abs(math.rsqrt(s2) * std::sqrt(double{s2}) - 1));
            const auto a = static_cast<float>(0.04 + 0.71 * i / 200000.0);
            tanError = std::max(tanError, std::abs(math.tan(a) / std::tan(double{a}) - 1));
        }
        std::cout << name << ": relative error of exp " << expError << ", 1/sqrt " << rsqrtError
                  << ", tan " << tanError << ", log2 " << logError << "\n";
        EXPECT_LT(expError, 3e-7) << name;
        EXPECT_LT(logError, 2e-7) << name;
        EXPECT_LT(rsqrtError, 3e-7) << name;
        EXPECT_LT(tanError, 3e-7) << name;
        // Far off the plume the exponent underflows to exactly 0, never to a denormal.
        EXPECT_EQ(math.exp2(-127.5f), 0.0f) << name;
        EXPECT_EQ(math.exp2(-1000.0f), 0.0f) << name;
        EXPECT_GT(math.exp2(-126.0f), 0.0f) << name;
    }
}

// A grid of 41 x 41 nodes 50 m apart around the farm, over the first `hours` hours.
Farm gridFarm(std::size_t hours) {
    Farm f = mixedFarm();
    f.states.resize(std::min(hours, f.states.size()));
    f.locations = gridLocations(GridSpec{-1000.0, -1000.0, 50.0, 41, 41});
    return f;
}

TEST(Kernel, SameBitsForAnyNumberOfThreads) {
    for (const Farm& f : {mixedFarm(), gridFarm(500)}) {
        const auto one = hourlyConcentrations(f.problem(), 1);
        const auto oneLoads = odourLoads(f.problem(), 1);
        for (const int threads : {2, 3, 7}) {
            const auto many = hourlyConcentrations(f.problem(), threads);
            ASSERT_EQ(many.size(), one.size());
            EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0)
                << threads << " threads";
            EXPECT_EQ(odourLoads(f.problem(), threads), oneLoads) << threads << " threads";
        }
    }
}

// Skipping the groups an hour's plume does not reach changes no bit: neither the hourly values
// nor the loads, on a grid with receptors on every side of the farm.
TEST(Kernel, SkippingEmptyGroupsChangesNothing) {
    for (const LoopVariant variant : kVariants) {
        const Farm f = gridFarm(1000);
        KernelProblem skipping = f.problem(), full = f.problem();
        skipping.variant = full.variant = variant;
        full.skipEmpty = false;
        const auto a = hourlyConcentrations(skipping, 2), b = hourlyConcentrations(full, 2);
        ASSERT_EQ(a.size(), b.size());
        std::size_t differ = 0, zero = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            differ += std::memcmp(&a[i], &b[i], sizeof(float)) != 0 ? 1 : 0;
            zero += a[i] == 0.0f ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << loopVariantName(variant);
        EXPECT_GT(zero, a.size() / 2);  // the skipping had most hours to skip
        const auto loadsA = odourLoads(skipping, 2), loadsB = odourLoads(full, 2);
        for (std::size_t r = 0; r < loadsA.size(); ++r) {
            ASSERT_EQ(text::formatFixed(loadsA[r], 3), text::formatFixed(loadsB[r], 3)) << r;
            ASSERT_EQ(loadsA[r], loadsB[r]) << r;
        }
    }
}

// A company with more locations than fit in one block of hourly series gets the same loads.
TEST(Kernel, ManyLocationsInBlocks) {
    Farm f = mixedFarm();
    f.states.resize(200);
    const auto few = odourLoads(f.problem(), 2);
    const auto first = f.locations;
    while (f.locations.size() < 1100) {
        f.locations.insert(f.locations.end(), first.begin(), first.end());
    }
    const auto many = odourLoads(f.problem(), 2);
    ASSERT_EQ(many.size(), f.locations.size());
    for (std::size_t r = 0; r < many.size(); ++r) {
        ASSERT_EQ(many[r], few[r % first.size()]) << r;
    }
}

// A location's load does not depend on the other receptors computed with it: the same point
// among the thousands of nodes of a grid, in another group of lanes, gets the same bits.
TEST(Kernel, LoadOfAPointIndependentOfTheOtherReceptors) {
    Farm f = mixedFarm();
    f.states.resize(400);
    const auto alone = odourLoads(f.problem(), 2);
    const GridSpec grid{-1500.0, -1200.0, 30.0, 101, 81};
    std::vector<Location> nodes = gridLocations(grid);
    std::vector<std::size_t> at;
    for (const auto& l : f.locations) {
        const double i = (l.x - grid.xLowerLeft) / grid.spacing;
        const double j = (l.y - grid.yLowerLeft) / grid.spacing;
        if (i == std::floor(i) && j == std::floor(j) && i >= 0 && j >= 0 && i < grid.columns &&
            j < grid.rows) {
            at.push_back(static_cast<std::size_t>(j * grid.columns + i));
        } else {
            nodes.push_back(l);  // off the grid: added after the nodes
            at.push_back(nodes.size() - 1);
        }
    }
    Farm g = f;
    g.locations = nodes;
    const auto many = odourLoads(g.problem(), 3);
    for (std::size_t r = 0; r < f.locations.size(); ++r) {
        EXPECT_EQ(many[at[r]], alone[r]) << r;
    }
}

TEST(Kernel, NothingWithoutSourcesOrLocations) {
    Farm f = mixedFarm();
    f.locations.clear();
    EXPECT_TRUE(odourLoads(f.problem(), 2).empty());
    f = mixedFarm();
    f.sources.clear();
    for (const double load : odourLoads(f.problem(), 2)) {
        EXPECT_EQ(load, 0.0);
    }
}

TEST(Kernel, ThreadCountFromTheEnvironment) {
    {
        const model_test::EnvGuard env("ZIVIRARE_THREADS", "3");
        EXPECT_EQ(threadCount(), 3);
    }
    const model_test::EnvGuard env("ZIVIRARE_THREADS", "nul");
    EXPECT_GE(threadCount(), 1);
}

}  // namespace
}  // namespace zivirare
