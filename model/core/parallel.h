#pragma once
// Work spread over threads in contiguous parts. Each part computes its own indices with the same
// code as any other split would, so results never depend on the number of threads.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zivirare {

// Threads to use: ZIVIRARE_THREADS when set to a positive number, else the machine's cores.
[[nodiscard]] int threadCount();

// The threads of one run, started once at its beginning for all its parallel parts: a part then
// starts no thread, and between parts the threads wait busily for a few milliseconds before they
// sleep, so that their cores are still awake when the next part comes. While an object lives, the
// parallel functions below called from the thread that made it run on its threads; elsewhere
// they start threads of their own.
class Workers {
public:
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The workers of the calling thread's run, or null.
    [[nodiscard]] static Workers* current();
    // Threads besides the calling one.
    [[nodiscard]] std::size_t helpers() const { return m_threads.size(); }
    // Whether they serve a part now: a parallel function called within a part (nested) starts
    // threads of its own.
    [[nodiscard]] bool busy() const { return m_busy; }
    // Runs job(1) .. job(count) on `count` of the helpers, and waits for them in done(); the job
    // catches its own exceptions.
    void start(std::size_t count, const std::function<void(std::size_t)>& job);
    void done();

private:
    void serve(std::size_t index);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::atomic<uint64_t> m_generation{0};
    std::atomic<std::size_t> m_pending{0};
    std::atomic<bool> m_stop{false};
    std::size_t m_count = 0;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::chrono::steady_clock::duration m_busyWait{};
    bool m_busy = false;  // read and written by the thread that made the object only
    Workers* m_previous = nullptr;
};

// Runs `work(begin, end)` over [0, count) in `threads` contiguous parts and rethrows the first
// exception of any part. When a thread cannot be started, its parts run in the calling thread.
template <typename Work>
inline void parallelFor(std::size_t count, int threads, const Work& work) {
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(threads), count));
    const auto part = [&](std::size_t t) { work(count * t / parts, count * (t + 1) / parts); };
    std::vector<std::exception_ptr> errors(parts);
    if (Workers* workers = Workers::current();
        workers != nullptr && !workers->busy() && parts > 1 && workers->helpers() >= parts - 1) {
        const std::function<void(std::size_t)> job = [&](std::size_t t) {
            try {
                part(t);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        };
        workers->start(parts - 1, job);
        job(0);
        workers->done();
        for (const auto& e : errors) {
            if (e) {
                std::rethrow_exception(e);
            }
        }
        return;
    }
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
    if (Workers* workers = Workers::current();
        workers != nullptr && !workers->busy() && helpers > 0 && workers->helpers() >= helpers) {
        const std::function<void(std::size_t)> job = [&](std::size_t) { take(false); };
        workers->start(helpers, job);
        take(true);
        workers->done();
        if (error) {
            std::rethrow_exception(error);
        }
        return !stopped;
    }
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
