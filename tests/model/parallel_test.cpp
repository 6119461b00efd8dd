// Work on several threads: every part done exactly once, with or without the run's workers, an
// exception of any part reaches the caller, and stopping by the poll starts no further chunk.

#include "parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zivirare {
namespace {

// Counts how often each index was visited by parallelFor and parallelChunks, phase after phase,
// with the given thread count.
void expectEachIndexOnce(int threads, int phases) {
    constexpr std::size_t kCount = 5000;
    std::vector<std::atomic<int>> visits(kCount);
    for (int phase = 0; phase < phases; ++phase) {
        parallelFor(kCount, threads, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                visits[i].fetch_add(1);
            }
        });
        const bool finished = parallelChunks(
            kCount, 37, threads,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    visits[i].fetch_add(1);
                }
            },
            [] { return true; });
        ASSERT_TRUE(finished);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(visits[i].load(), 2 * phases) << "index " << i << ", " << threads << " threads";
    }
}

TEST(Parallel, EveryPartOnceWithAndWithoutTheRunsWorkers) {
    for (const int threads : {1, 2, 3, 7}) {
        expectEachIndexOnce(threads, 3);  // threads of their own
        const Workers workers(threads);
        EXPECT_EQ(Workers::current(), &workers);
        EXPECT_EQ(workers.helpers(), static_cast<std::size_t>(threads - 1));
        expectEachIndexOnce(threads, 300);    // many parts in a row on the same workers
        expectEachIndexOnce(threads + 2, 3);  // more than the workers: threads of their own
    }
    EXPECT_EQ(Workers::current(), nullptr);
}

// Workers made within a run's workers serve until they end; then the outer ones serve again.
TEST(Parallel, InnerWorkersThenTheOuterOnesAgain) {
    const Workers outer(2);
    {
        const Workers inner(3);
        EXPECT_EQ(Workers::current(), &inner);
        expectEachIndexOnce(3, 20);
    }
    EXPECT_EQ(Workers::current(), &outer);
    expectEachIndexOnce(2, 20);
}

// A parallel function called within a part of another one (on the calling thread, which the
// workers serve) starts threads of its own: every index is still done once.
TEST(Parallel, NestedWithinAPart) {
    const Workers workers(2);
    constexpr std::size_t kOuter = 8, kInner = 1000;
    std::vector<std::atomic<int>> visits(kOuter * kInner);
    parallelFor(kOuter, 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t o = begin; o < end; ++o) {
            parallelFor(kInner, 2, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    visits[o * kInner + i].fetch_add(1);
                }
            });
        }
    });
    for (std::size_t i = 0; i < visits.size(); ++i) {
        ASSERT_EQ(visits[i].load(), 1) << i;
    }
    expectEachIndexOnce(2, 5);
}

// The first exception of any part reaches the caller; the workers serve the next parts as before.
TEST(Parallel, AnExceptionOfAPartReachesTheCaller) {
    for (const bool withWorkers : {false, true}) {
        const auto workers = withWorkers ? std::make_unique<Workers>(3) : nullptr;
        for (int round = 0; round < 20; ++round) {
            EXPECT_THROW(parallelFor(100, 3,
                                     [](std::size_t begin, std::size_t) {
                                         if (begin > 0) {
                                             throw std::runtime_error("deel");
                                         }
                                     }),
                         std::runtime_error);
            EXPECT_THROW((void)parallelChunks(
                             100, 10, 3,
                             [](std::size_t begin, std::size_t) {
                                 if (begin == 50) {
                                     throw std::runtime_error("stuk");
                                 }
                             },
                             [] { return true; }),
                         std::runtime_error);
        }
        expectEachIndexOnce(3, 5);
    }
}

// When the poll asks to stop, no chunk starts after it: fewer chunks are done than there are.
TEST(Parallel, StoppedByThePoll) {
    const Workers workers(2);
    std::atomic<std::size_t> chunks{0};
    int polls = 0;
    const bool finished = parallelChunks(
        10000, 1, 2, [&](std::size_t, std::size_t) { chunks.fetch_add(1); },
        [&] { return ++polls < 3; });
    EXPECT_FALSE(finished);
    EXPECT_LT(chunks.load(), 10000u);
    expectEachIndexOnce(2, 5);
}

}  // namespace
}  // namespace zivirare
