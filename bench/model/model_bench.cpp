// The speed of the dispersion model, each figure beside its goal:
//  - the receptor loop in evaluations (emission point x receptor x hour) per second per core,
//    every group evaluated, for 10 emission points x 50 locations and for 50 x 500, with one
//    and with two threads, and how many of them the skipping of empty groups leaves;
//  - whole runs of ping() through the library (reading, computing, writing) for 10 x 50 on
//    the synthetic years 1995-1999 and on the measured KNMI years 2011-2020, and for 50 x 500;
//  - pingGrid() on an 81 x 81 grid at 25 m around the 10 emission points, with its peak memory
//    (each grid run in a child process of its own, so that the figure is the grid's alone).
// Runs with one and with two threads take turns; the speed-up is the median of the pairs' ratios,
// which holds when the speed of this shared machine drifts.
// `model_bench kort` leaves out the slow runs, `model_bench lus` runs the loop of 10 x 50 only.

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "boundary_layer.h"
#include "kernel.h"
#include "meteo.h"
#include "paths.h"
#include "text.h"
#include "zivirare/ping.h"

namespace {

namespace fs = std::filesystem;
using namespace zivirare;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}
double processorSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Farm {
    std::vector<Source> sources;
    std::vector<Location> locations;
};

// `count` emission points in a 200 m square, `houses` houses on a spiral from 100 m to 2 km.
Farm farm(int count, int houses) {
    Farm f;
    for (int i = 0; i < count; ++i) {
        Source s;
        s.volgnummer = i + 1;
        s.label = text::fitRight("Stal " + std::to_string(i + 1), 20);
        s.x = 155000.0 + 20.0 * (i % 5) * 5 + 7.0 * (i / 10);
        s.y = 463000.0 + 100.0 * (i / 5 % 2) + 11.0 * (i / 10);
        s.hoogte = 5.0 + i % 4;
        s.gebouwHoogte = i % 3 == 0 ? 0.0 : 4.0 + i % 2;
        s.diameter = 0.5;
        s.uittree = 2.0 + i % 5;
        s.emissie = 2000.0 + 1000.0 * (i % 10);
        f.sources.push_back(s);
    }
    for (int j = 0; j < houses; ++j) {
        Location l;
        l.volgnummer = count + 1 + j;
        l.label = text::fitRight("Woning " + std::to_string(j + 1), 20);
        const double angle = j * 0.7, radius = 100.0 + 1900.0 * j / std::max(houses - 1, 1);
        l.x = std::round(155100.0 + radius * std::cos(angle));
        l.y = std::round(463050.0 + radius * std::sin(angle));
        l.norm = 2.0;
        f.locations.push_back(l);
    }
    return f;
}

std::vector<HourState> validStates(const std::string& weather, const Period& period) {
    std::string bytes;
    RunLog log;
    MeteoFile file;
    if (text::readFile(weather, bytes) != text::ReadStatus::kOk ||
        parseMeteo(bytes, weather, file, log) != MeteoStatus::kOk) {
        return {};
    }
    std::vector<HourState> states;
    for (const auto& s : hourStates(buildSeries(file, period), 0.18)) {
        if (s.valid) {
            states.push_back(s);
        }
    }
    return states;
}

std::string n(double v) {
    return text::formatGeneral(v, 10);
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A home with Input and Output for a farm and a weather file and period.
struct Home {
    fs::path root;
    Home(const std::string& name, const Farm& f, const std::string& weather, int firstYear,
         int lastYear) {
        root = fs::temp_directory_path() /
               ("zivirare-bench-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directories(root / "home");
        fs::create_directories(root / "Input");
        fs::create_directories(root / "Output");
        writeFile(root / "Input" / "Param.dat",
                  weather + "\r\n" + std::to_string(firstYear) + "\r\n1\r\n1\r\n1\r\n" +
                      std::to_string(lastYear) + "\r\n12\r\n31\r\n24\r\n5000\r\n0.18\r\n20\r\n");
        std::string bronnen =
            "Dit is een bronneninvoer bestand voor bedrijf:Bench gemaakt op:2026-01-01\r\nkop\r\n";
        for (const auto& s : f.sources) {
            bronnen += std::to_string(s.volgnummer) + " " + s.label + " " + n(s.x) + " " + n(s.y) +
                       " " + n(s.hoogte) + " " + n(s.gebouwHoogte) + " " + n(s.diameter) + " " +
                       n(s.uittree) + " " + n(s.emissie) + "\r\n";
        }
        writeFile(root / "Input" / "Bronnen.dat", bronnen);
        std::string ggl = "kop\r\n";
        for (const auto& l : f.locations) {
            ggl += std::to_string(l.volgnummer) + " " + l.label + " " + n(l.x) + " " + n(l.y) +
                   " " + n(l.norm) + "\r\n";
        }
        writeFile(root / "Input" / "GGL.dat", ggl);
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
};

struct Library {
    void* handle = dlopen(ZIVIRARE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    decltype(&::ping) ping =
        handle != nullptr ? reinterpret_cast<decltype(&::ping)>(dlsym(handle, "ping")) : nullptr;
    decltype(&::pingGrid) grid =
        handle != nullptr ? reinterpret_cast<decltype(&::pingGrid)>(dlsym(handle, "pingGrid"))
                          : nullptr;
};

void setThreads(int threads) {
    setenv("ZIVIRARE_THREADS", std::to_string(threads).c_str(), 1);
}

// The best of `rounds` runs of `work`: wall and processor seconds.
template <typename Work>
std::pair<double, double> best(int rounds, const Work& work) {
    double wall = 1e9, cpu = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const double cpuStart = processorSeconds();
        work();
        wall = std::min(wall, seconds(start));
        cpu = std::min(cpu, processorSeconds() - cpuStart);
    }
    return {wall, cpu};
}

// Evaluations per second per core of the receptor loop over every group, and with skipping: the
// best of `rounds` runs, as the speed of this shared machine drifts from second to second.
// `rate`: the machine's 16-lane multiply-adds per second per thread (0 when unknown); the loop's
// figure is also given as the time it takes per group of 16 receptors in units of one such
// operation, the number of vector operations per group at which the loop would be at the limit.
void kernel(const char* name, const Farm& f, const std::vector<HourState>& states, double goal,
            double rate, int rounds) {
    const double evaluations = static_cast<double>(states.size()) *
                               static_cast<double>(f.sources.size() * f.locations.size());
    const double groups = static_cast<double>(states.size()) *
                          static_cast<double>(f.sources.size()) *
                          std::ceil(static_cast<double>(f.locations.size()) / 16.0);
    KernelProblem problem{&states, &f.sources, &f.locations, 5000.0, 20.0};
    for (const bool skip : {false, true}) {
        problem.skipEmpty = skip;
        for (const int threads : {1, 2}) {
            // One buffer for the rounds: the loop is timed, not the first touch of its output.
            Series out;
            const auto [wall, cpu] = best(rounds, [&] {
                hourlyConcentrations(problem, threads, out);
                if (out.empty()) {
                    std::exit(1);
                }
            });
            if (!skip) {
                std::printf(
                    "lus %s, elke groep, %d draad/draden: %.0f M evaluaties/s per kern "
                    "(%.3f s, processortijd %.3f s)   doel >= %.0f M",
                    name, threads, evaluations / cpu / 1e6, wall, cpu, goal);
                if (rate > 0.0) {
                    std::printf("; %.0f vectorbewerkingstijden per groep van 16",
                                rate * 1e9 * cpu / groups);
                }
                std::printf("\n");
            } else {
                std::printf(
                    "lus %s, lege groepen overgeslagen, %d draad/draden: %.3f s, processortijd "
                    "%.3f s, %.0f M evaluaties/s per kern gerekend over alle paren\n",
                    name, threads, wall, cpu, evaluations / cpu / 1e6);
            }
        }
    }
}

// The receptor loop as other processors run it, one thread: `variant` where this one has it.
void kernelVariant(const Farm& f, const std::vector<HourState>& states, LoopVariant variant,
                   const char* name, const char* who, int rounds) {
    if (std::string_view(loopVariantName(variant)) != name) {
        std::printf("lus 10 x 50, %s: deze processor heeft het niet\n", name);
        return;
    }
    const double evaluations = static_cast<double>(states.size()) *
                               static_cast<double>(f.sources.size() * f.locations.size());
    KernelProblem problem{&states, &f.sources, &f.locations, 5000.0, 20.0};
    problem.skipEmpty = false;
    problem.variant = variant;
    Series out;
    const auto [wall, cpu] = best(rounds, [&] { hourlyConcentrations(problem, 1, out); });
    std::printf(
        "lus 10 x 50, elke groep, %s (%s), 1 draad: %.0f M evaluaties/s per kern (%.3f s)\n", name,
        who, evaluations / cpu / 1e6, wall);
}

// Whole ping() runs with one and with two threads, without the weather cache (the weather
// parsed and its boundary layer computed in each run) and with it (as every run after the first).
// The two run in turn, one thread then two, `rounds` times: the best time of each, and the median
// of the ratios of each pair, which holds when the machine's speed drifts during the rounds.
void wholePing(const Library& lib, const char* name, const Home& home, int rounds,
               const char* goalTwo) {
    const fs::path before = fs::current_path();
    fs::current_path(home.root / "home");
    for (const bool cache : {false, true}) {
        if (cache) {
            unsetenv("ZIVIRARE_METEO_CACHE");
        } else {
            setenv("ZIVIRARE_METEO_CACHE", "uit", 1);
        }
        int32_t rc = 0;
        const auto once = [&](int threads) {
            setThreads(threads);
            int32_t in = 3;
            const auto start = Clock::now();
            const double cpuStart = processorSeconds();
            rc = rc != 0 ? rc : lib.ping(&in);
            return std::pair{seconds(start), processorSeconds() - cpuStart};
        };
        (void)once(1);  // the files in the page cache, and the cache written
        std::pair<double, double> best1{1e9, 1e9}, best2{1e9, 1e9};
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            const auto one = once(1), two = once(2);
            best1 = {std::min(best1.first, one.first), std::min(best1.second, one.second)};
            best2 = {std::min(best2.first, two.first), std::min(best2.second, two.second)};
            ratios.push_back(one.first / two.first);
        }
        std::sort(ratios.begin(), ratios.end());
        const char* weather = cache ? "meteo uit de cache" : "meteo ingelezen";
        std::printf("ping %s, %s, 1 draad: %.3f s (processortijd %.3f s, code %d)\n", name, weather,
                    best1.first, best1.second, rc);
        std::printf(
            "ping %s, %s, 2 draden: %.3f s (processortijd %.3f s, code %d), %.2f x zo snel als met "
            "een (mediaan van %d paren, %.2f tot %.2f)   doel %s, >= 1.8 x\n",
            name, weather, best2.first, best2.second, rc, ratios[ratios.size() / 2], rounds,
            ratios.front(), ratios.back(), goalTwo);
    }
    unsetenv("ZIVIRARE_METEO_CACHE");
    fs::current_path(before);
}

// pingGrid in a child process: wall seconds and the child's peak resident memory in MB.
bool gridInChild(const Library& lib, const Home& home, int threads, double& wall, double& rssMb,
                 int32_t& rc) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        setThreads(threads);
        fs::current_path(home.root / "home");
        int32_t in = 3;
        const auto start = Clock::now();
        const int32_t code = lib.grid(&in, 155100.0 - 40 * 25.0, 463050.0 - 40 * 25.0, 25.0, 81, 81,
                                      nullptr, nullptr);
        const double result[2] = {seconds(start), static_cast<double>(code)};
        (void)!::write(pipeFds[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double result[2] = {0.0, -99.0};
    const bool got = ::read(pipeFds[0], result, sizeof result) == sizeof result;
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !got) {
        return false;
    }
    wall = result[0];
    rc = static_cast<int32_t>(result[1]);
    rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

// How many 16-lane multiply-adds per second one thread gets right now (0 without AVX-512): twelve
// independent chains, each a named variable so that it stays in a register, more than the two
// pipes times the four cycles of latency need. An idle core gives two per clock cycle.
__attribute__((target("avx512f,fma"))) double multiplyAddRate512() {
    const float e = 1e-7f;
    __m512 a0 = _mm512_set1_ps(1.0f), a1 = _mm512_set1_ps(1.0f + e),
           a2 = _mm512_set1_ps(1.0f + 2 * e), a3 = _mm512_set1_ps(1.0f + 3 * e),
           a4 = _mm512_set1_ps(1.0f + 4 * e), a5 = _mm512_set1_ps(1.0f + 5 * e),
           a6 = _mm512_set1_ps(1.0f + 6 * e), a7 = _mm512_set1_ps(1.0f + 7 * e),
           a8 = _mm512_set1_ps(1.0f + 8 * e), a9 = _mm512_set1_ps(1.0f + 9 * e),
           a10 = _mm512_set1_ps(1.0f + 10 * e), a11 = _mm512_set1_ps(1.0f + 11 * e);
    const __m512 m = _mm512_set1_ps(0.9999999f), c = _mm512_set1_ps(1e-7f);
    const double begin = processorSeconds();
    constexpr long kRounds = 50000000;
    for (long i = 0; i < kRounds; ++i) {
        a0 = _mm512_fmadd_ps(a0, m, c);
        a1 = _mm512_fmadd_ps(a1, m, c);
        a2 = _mm512_fmadd_ps(a2, m, c);
        a3 = _mm512_fmadd_ps(a3, m, c);
        a4 = _mm512_fmadd_ps(a4, m, c);
        a5 = _mm512_fmadd_ps(a5, m, c);
        a6 = _mm512_fmadd_ps(a6, m, c);
        a7 = _mm512_fmadd_ps(a7, m, c);
        a8 = _mm512_fmadd_ps(a8, m, c);
        a9 = _mm512_fmadd_ps(a9, m, c);
        a10 = _mm512_fmadd_ps(a10, m, c);
        a11 = _mm512_fmadd_ps(a11, m, c);
    }
    const double used = processorSeconds() - begin;
    const __m512 sum =
        _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(_mm512_add_ps(a0, a1), _mm512_add_ps(a2, a3)),
                                    _mm512_add_ps(_mm512_add_ps(a4, a5), _mm512_add_ps(a6, a7))),
                      _mm512_add_ps(_mm512_add_ps(a8, a9), _mm512_add_ps(a10, a11)));
    float lanes[16];
    _mm512_storeu_ps(lanes, sum);
    return lanes[0] > 0.0f ? 12.0 * kRounds / used / 1e9 : 0.0;
}

double multiplyAddRate() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? multiplyAddRate512() : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "kort") == 0;
    const Library lib;
    if (lib.ping == nullptr || lib.grid == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const std::string synthetic = dataDir() + "/mixeindhoven9599.dat";
    const std::string measured = dataDir() + "/uurgeg_370_2011-2020.txt";
    const auto states = validStates(synthetic, Period{1995, 1, 1, 1, 1999, 12, 31, 24});
    if (states.empty()) {
        std::fprintf(stderr, "geen meteobestand %s\n", synthetic.c_str());
        return 1;
    }
    std::printf("lusvariant: %s; %zu geldige uren 1995-1999\n", loopVariantName(LoopVariant::kBest),
                states.size());
    const double rate = multiplyAddRate();
    std::printf(
        "machine nu: %.2f G vermenigvuldig-optellingen van 16 getallen per s per draad (twee per "
        "klokslag); een lus met B vectorbewerkingen per groep van 16 haalt dus hoogstens "
        "%.0f G / B evaluaties/s per kern\n",
        rate, rate * 16.0);
    const Farm small = farm(10, 50);
    const Farm large = farm(50, 500);
    kernel("10 x 50", small, states, 300.0, rate, 15);
    kernelVariant(small, states, LoopVariant::kAvx2, "AVX2", "processors zonder 512-bits vectoren",
                  5);
    kernelVariant(small, states, LoopVariant::kPortable, "portable", "processors zonder AVX2", 3);
    if (argc > 1 && std::strcmp(argv[1], "lus") == 0) {
        return 0;
    }
    if (!quick) {
        kernel("50 x 500", large, states, 450.0, rate, 3);
    }

    const Home smallHome("klein", small, synthetic, 1995, 1999);
    wholePing(lib, "10 x 50, 1995-1999", smallHome, 15, "<= 0.10 s met twee draden");
    if (fs::exists(measured)) {
        const Home knmiHome("knmi", small, measured, 2011, 2020);
        wholePing(lib, "10 x 50, KNMI 2011-2020", knmiHome, 9, "geen vaste tijd");
    } else {
        std::printf("ping 10 x 50, KNMI 2011-2020: %s ontbreekt\n", measured.c_str());
    }
    if (!quick) {
        const Home largeHome("groot", large, synthetic, 1995, 1999);
        wholePing(lib, "50 x 500, 1995-1999", largeHome, 1, "ongeveer 2.4 s met een draad");
    }

    // The grid with one and two threads in turn: the best of each, their peak memory, and the
    // median of the pairs' ratios.
    const int gridPairs = quick ? 1 : 3;
    double bestWall[2] = {1e9, 1e9}, peak[2] = {0.0, 0.0};
    int32_t codes[2] = {0, 0};
    std::vector<double> gridRatios;
    for (int pair = 0; pair < gridPairs; ++pair) {
        double walls[2] = {0.0, 0.0};
        for (const int threads : {1, 2}) {
            double wall = 0.0, rss = 0.0;
            int32_t rc = 0;
            if (!gridInChild(lib, smallHome, threads, wall, rss, rc)) {
                std::fprintf(stderr, "rooster: kindproces mislukt\n");
                return 1;
            }
            const auto t = static_cast<std::size_t>(threads - 1);
            walls[t] = wall;
            bestWall[t] = std::min(bestWall[t], wall);
            peak[t] = std::max(peak[t], rss);
            codes[t] = codes[t] != 0 ? codes[t] : rc;
        }
        gridRatios.push_back(walls[0] / walls[1]);
    }
    std::sort(gridRatios.begin(), gridRatios.end());
    std::printf(
        "pingGrid 81 x 81 punten (25 m) rond 10 emissiepunten, %zu uur, 1 draad: %.2f s (code "
        "%d); piekgeheugen %.0f MB   doel < 200 MB\n",
        states.size(), bestWall[0], codes[0], peak[0]);
    std::printf(
        "pingGrid 81 x 81 punten (25 m) rond 10 emissiepunten, %zu uur, 2 draden: %.2f s (code "
        "%d), %.2f x zo snel als met een (mediaan van %d paren)   doel <= 3 s met twee draden, "
        ">= 1.8 x; piekgeheugen %.0f MB   doel < 200 MB\n",
        states.size(), bestWall[1], codes[1], gridRatios[gridRatios.size() / 2], gridPairs,
        peak[1]);
    return 0;
}
