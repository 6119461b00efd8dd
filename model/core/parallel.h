#pragma once
// Work spread over threads in contiguous parts. Each part computes its own indices with the same
// code as any other split would, so results never depend on the number of threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace zivirare {

// Threads to use: ZIVIRARE_THREADS when set to a positive number, else the machine's cores.
[[nodiscard]] int threadCount();

// Runs `work(begin, end)` over [0, count) in `threads` contiguous parts and rethrows the first
// exception of any part. When a thread cannot be started, its parts run in the calling thread.
template <typename Work>
inline void parallelFor(std::size_t count, int threads, const Work& work) {
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(threads), count));
    const auto part = [&](std::size_t t) { work(count * t / parts, count * (t + 1) / parts); };
    std::vector<std::exception_ptr> errors(parts);
    std::vector<std::thread> pool;
    std::size_t started = 1;
    try {
        pool.reserve(parts - 1);
        for (; started < parts; ++started) {
            pool.emplace_back([&, t = started] {
                try {
                    part(t);
                } catch (...) {
                    errors[t] = std::current_exception();
                }
            });
        }
    } catch (...) {
        // No more threads: the rest is done here.
    }
    for (std::size_t t = 0; t < parts; ++t) {
        if (t == 0 || t >= started) {
            try {
                part(t);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        }
    }
    for (auto& thread : pool) {
        thread.join();
    }
    for (const auto& e : errors) {
        if (e) {
            std::rethrow_exception(e);
        }
    }
}

// Runs `work(begin, end)` over [0, count) in chunks of `chunk` items that `threads` threads take
// in turn, the calling thread among them. After each chunk of its own the calling thread calls
// `poll()`; when that returns false no further chunk is started and the function returns false.
// Which thread does a chunk varies from run to run, so `work` must not depend on it. The first
// exception of any chunk stops the others and is rethrown.
template <typename Work, typename Poll>
inline bool parallelChunks(std::size_t count, std::size_t chunk, int threads, const Work& work,
                           const Poll& poll) {
    chunk = std::max<std::size_t>(chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    bool stopped = false;  // by poll(); written by the calling thread only
    std::exception_ptr error;
    std::atomic<bool> failed{false};
    const auto take = [&](bool caller) {
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) {
                return;
            }
            try {
                work(c * chunk, std::min(count, (c + 1) * chunk));
                if (caller && !poll()) {
                    stopped = true;
                    stop = true;
                    return;
                }
            } catch (...) {
                if (!failed.exchange(true)) {
                    error = std::current_exception();
                }
                stop = true;
                return;
            }
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), chunks) - 1;
    std::vector<std::thread> pool;
    try {
        pool.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            pool.emplace_back([&] { take(false); });
        }
    } catch (...) {
        // No more threads: the others and the calling thread share the chunks.
    }
    take(true);
    for (auto& thread : pool) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return !stopped;
}

}  // namespace zivirare
