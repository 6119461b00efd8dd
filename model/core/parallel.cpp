#include "parallel.h"

#include <chrono>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "constants.h"

namespace zivirare {

int threadCount() {
    if (const char* env = std::getenv(kThreadsEnv); env != nullptr) {
        const long n = std::strtol(env, nullptr, 10);
        if (n > 0 && n <= 256) {
            return static_cast<int>(n);
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

namespace {

thread_local Workers* tCurrent = nullptr;

// How long a helper waits busily for the next part before it sleeps, and how often it looks.
constexpr auto kBusyWait = std::chrono::milliseconds(1);

void relax() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits busily until `ready()` or `limit` has passed; whether it became ready.
template <typename Ready>
bool busyWait(const Ready& ready, std::chrono::steady_clock::duration limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (int round = 0;; ++round) {
        if (ready()) {
            return true;
        }
        relax();
        if (round % 256 == 255 && std::chrono::steady_clock::now() >= until) {
            return ready();
        }
    }
}

}  // namespace

Workers::Workers(int threads) : m_previous(tCurrent) {
    // Waiting busily only pays where every thread has a core of its own; with more threads than
    // cores it would take the time of the threads that work.
    const unsigned cores = std::thread::hardware_concurrency();
    m_busyWait = threads > 0 && static_cast<unsigned>(threads) <= cores
                     ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(kBusyWait)
                     : std::chrono::steady_clock::duration::zero();
    try {
        for (int t = 1; t < threads; ++t) {
            m_threads.emplace_back([this, index = m_threads.size()] { serve(index); });
        }
    } catch (...) {
        // No more threads: the parts use the ones there are, or start their own.
    }
    tCurrent = this;
}

Workers::~Workers() {
    tCurrent = m_previous;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

Workers* Workers::current() {
    return tCurrent;
}

void Workers::start(std::size_t count, const std::function<void(std::size_t)>& job) {
    m_busy = true;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_pending.store(count, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
}

void Workers::done() {
    const auto finished = [this] { return m_pending.load(std::memory_order_acquire) == 0; };
    if (!busyWait(finished, m_busyWait)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, finished);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_job = nullptr;
    m_count = 0;
    m_busy = false;
}

void Workers::serve(std::size_t index) {
    uint64_t seen = 0;
    while (true) {
        const auto next = [&] {
            return m_stop.load(std::memory_order_acquire) ||
                   m_generation.load(std::memory_order_acquire) != seen;
        };
        if (!busyWait(next, m_busyWait)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, next);
        }
        if (m_stop.load(std::memory_order_acquire)) {
            return;
        }
        const std::function<void(std::size_t)>* job = nullptr;
        bool mine = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            seen = m_generation.load(std::memory_order_relaxed);
            job = m_job;
            mine = index < m_count;
        }
        if (!mine || job == nullptr) {
            continue;
        }
        try {
            (*job)(index + 1);
        } catch (...) {
            // The jobs keep their exceptions themselves; nothing may end this thread.
        }
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.notify_all();
        }
    }
}

}  // namespace zivirare
