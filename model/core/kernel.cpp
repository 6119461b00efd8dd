#include "kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "constants.h"
#include "kernel_params.h"
#include "parallel.h"
#include "percentile.h"
#include "plume.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace zivirare {

namespace {

using simd::kTilesPerWord;
using simd::kWidth;

constexpr float kFar = 1.0e30f;  // a distance never reached: switches a wake branch off
constexpr double kLog2e = std::numbers::log2e;

Stack stackOf(const Source& s) {
    return {s.hoogte, s.gebouwHoogte, s.diameter, s.uittree};
}

const simd::Functions& functionsFor(LoopVariant variant) {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    const bool avx512 = false, avx2 = false;
#endif
    const simd::Functions* wide = avx512 ? simd::avx512Functions() : nullptr;
    const simd::Functions* middle = avx2 ? simd::avx2Functions() : nullptr;
    switch (variant) {
        case LoopVariant::kBest:
            return wide != nullptr     ? *wide
                   : middle != nullptr ? *middle
                                       : simd::portableFunctions();
        case LoopVariant::kAvx512:
            return wide != nullptr ? *wide : simd::portableFunctions();
        case LoopVariant::kAvx2:
            return middle != nullptr ? *middle : simd::portableFunctions();
        case LoopVariant::kPortable:
            break;
    }
    return simd::portableFunctions();
}

// A class's sigma-z segments for the loop: sigma-z = a (x / 1000)^b = exp2(a2 + b2 log2 x).
simd::Segments segmentsOf(Klasse k) {
    const auto& t = sigmaZTable(k);
    simd::Segments s{};
    s.count = t.count;
    for (std::size_t i = 0; i < simd::kSegmentSlots; ++i) {
        const auto& seg = t.segments[std::min(i, static_cast<std::size_t>(t.count) - 1)];
        const bool last = i + 1 >= static_cast<std::size_t>(t.count);
        s.upper[i] = last ? kFar : static_cast<float>(seg.upperKm * 1000.0);
        s.a2[i] = static_cast<float>(std::log2(seg.a) - seg.b * std::log2(1000.0));
        s.b2[i] = static_cast<float>(seg.b);
    }
    return s;
}

// Interleaves the bits of two 16-bit numbers: a position on the Z curve.
uint32_t morton(uint32_t x, uint32_t y) {
    const auto spread = [](uint32_t v) {
        v &= 0xffff;
        v = (v | (v << 8)) & 0x00ff00ff;
        v = (v | (v << 4)) & 0x0f0f0f0f;
        v = (v | (v << 2)) & 0x33333333;
        v = (v | (v << 1)) & 0x55555555;
        return v;
    };
    return spread(x) | (spread(y) << 1);
}

// Receptors along the Z curve over their extent, so that the sixteen of a group lie close
// together (on a grid: squares of 4 x 4 nodes) and a group is skipped as a whole when an hour's
// plume misses it.
std::vector<std::size_t> spatialOrder(const std::vector<Location>& locations) {
    std::vector<std::size_t> order(locations.size());
    if (locations.empty()) {
        return order;
    }
    double x0 = locations[0].x, x1 = x0, y0 = locations[0].y, y1 = y0;
    for (const auto& l : locations) {
        x0 = std::min(x0, l.x);
        x1 = std::max(x1, l.x);
        y0 = std::min(y0, l.y);
        y1 = std::max(y1, l.y);
    }
    const double extent = std::max({x1 - x0, y1 - y0, 1e-9});
    std::vector<uint32_t> key(locations.size());
    for (std::size_t r = 0; r < locations.size(); ++r) {
        const auto cell = [&](double v, double from) {
            return static_cast<uint32_t>(std::clamp((v - from) / extent * 65535.0, 0.0, 65535.0));
        };
        key[r] = morton(cell(locations[r].x, x0), cell(locations[r].y, y0));
        order[r] = r;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    return order;
}

// What the building of an emission point gives the loop in every hour: where the evaluation
// starts (at the end of the cavity in the wake) and the bounds and starts of the wake's zones.
struct SourceFixed {
    float xMin, xMinWake;      // smallest evaluated distance without and with the wake
    float linStart, farStart;  // 3 and 10 building heights
    float yLin0, zLin0;        // the spreads at the start of the near wake
};

// The receptors of a run laid out for the loop, and what is fixed per emission point.
struct Prepared {
    std::size_t receptors = 0, padded = 0;        // padded: a multiple of kWidth
    std::size_t tiles = 0, tileSlots = 0;         // groups, and room for them in whole words
    std::vector<std::size_t> order;               // position -> index into the locations
    std::vector<float> dx, dy, inRange;           // [source * padded + position]
    std::vector<float> tileX, tileY, tileRadius;  // [source * tileSlots + group]
    std::vector<uint8_t> tileInRange;             // [source * tileSlots + group]
    std::vector<SourceFixed> fixed;               // [source]
    std::array<simd::Segments, kKlasseCount> segments{};
    std::array<float, kKlasseCount> yC{}, yD{};
    std::vector<WakeDistances> wake;  // [source * kKlasseCount + class]
    std::vector<float> zShift;        // [(source * kKlasseCount + class) * slots + segment]
    std::vector<float> yShift;        // [source * kKlasseCount + class]
    // Bounds of sigma-z (without the rise) over all distances up to the largest one:
    // [(source * kKlasseCount + class) * 2 + wake].
    std::vector<double> sigmaZFar;
    // The sigma-z segments the loop runs through, as built: [(source * kKlasseCount + class) * 2
    // + wake].
    std::vector<int> segmentsRun;
};

// How many of a class's sigma-z segments distances up to `far` reach: all up to the first whose
// upper bound even the farthest (virtual) distance does not pass.
int segmentsReached(Klasse k, const float* zShift, bool withWake, double far) {
    const auto& t = sigmaZTable(k);
    for (int i = 0; i + 1 < t.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const double shift = withWake ? static_cast<double>(zShift[at]) : 0.0;
        if (far * 1.001 + 1.0 + shift <= 1000.0 * t.segments[at].upperKm) {
            return i + 1;
        }
    }
    return t.count;
}

// The largest sigma-z (without the rise) of a class at distances up to `far`, with or without
// the building wake: sigma-z grows with the distance within each segment, so its largest values
// lie at the ends of the segments (in plain or in virtual distance), at the end of the near wake
// or at `far`; 3 % more for the small steps between segments and for rounding.
double sigmaZBound(Klasse k, const WakeDistances& wake, double buildingLength, bool withWake,
                   double far) {
    PlumeHour ph;
    ph.klasse = k;
    ph.wake = withWake;
    ph.buildingLength = buildingLength;
    ph.wakeDistances = wake;
    std::vector<double> at = {far, 3.0 * buildingLength, 10.0 * buildingLength};
    const auto& t = sigmaZTable(k);
    for (int i = 0; i + 1 < t.count; ++i) {
        const double upper = 1000.0 * t.segments[static_cast<std::size_t>(i)].upperKm;
        at.push_back(upper);
        at.push_back(upper -
                     std::max(wake.xZ[static_cast<std::size_t>(i)] - 10.0 * buildingLength, 0.0));
    }
    double bound = 0.0;
    for (const double x : at) {
        if (x > 0.0 && x <= far) {
            bound = std::max(bound, plumeSigmas(ph, x).z);
        }
    }
    return 1.03 * bound;
}

Prepared prepare(const KernelProblem& p) {
    const auto& sources = *p.sources;
    const auto& locations = *p.locations;
    const std::size_t count = sources.size();
    Prepared w;
    w.receptors = locations.size();
    w.padded = (w.receptors + kWidth - 1) / kWidth * kWidth;
    w.tiles = w.padded / kWidth;
    w.tileSlots = (w.tiles + kTilesPerWord - 1) / kTilesPerWord * kTilesPerWord + kTilesPerWord;
    w.order = spatialOrder(locations);
    w.dx.assign(count * w.padded, 0.0f);
    w.dy.assign(count * w.padded, 0.0f);
    w.inRange.assign(count * w.padded, 0.0f);
    w.tileX.assign(count * w.tileSlots, 0.0f);
    w.tileY.assign(count * w.tileSlots, 0.0f);
    w.tileRadius.assign(count * w.tileSlots, 0.0f);
    w.tileInRange.assign(count * w.tileSlots, 0);
    for (std::size_t s = 0; s < count; ++s) {
        for (std::size_t pos = 0; pos < w.receptors; ++pos) {
            const Location& l = locations[w.order[pos]];
            const double dx = l.x - sources[s].x, dy = l.y - sources[s].y;
            w.dx[s * w.padded + pos] = static_cast<float>(dx);
            w.dy[s * w.padded + pos] = static_cast<float>(dy);
            w.inRange[s * w.padded + pos] =
                dx * dx + dy * dy <= p.maxDistance * p.maxDistance ? 1.0f : 0.0f;
        }
        // Each group's middle and a radius that holds its lanes, with room for rounding.
        for (std::size_t t = 0; t < w.tiles; ++t) {
            const std::size_t first = t * kWidth, last = std::min(first + kWidth, w.receptors);
            double mx = 0.0, my = 0.0;
            bool reached = false;
            for (std::size_t pos = first; pos < last; ++pos) {
                mx += w.dx[s * w.padded + pos] / static_cast<double>(last - first);
                my += w.dy[s * w.padded + pos] / static_cast<double>(last - first);
                reached = reached || w.inRange[s * w.padded + pos] > 0.0f;
            }
            double radius = 0.0;
            for (std::size_t pos = first; pos < last; ++pos) {
                radius = std::max(radius, std::hypot(w.dx[s * w.padded + pos] - mx,
                                                     w.dy[s * w.padded + pos] - my));
            }
            const std::size_t i = s * w.tileSlots + t;
            w.tileX[i] = static_cast<float>(mx);
            w.tileY[i] = static_cast<float>(my);
            w.tileRadius[i] =
                static_cast<float>(radius * (1.0 + 1e-4) + 1e-4 * std::hypot(mx, my) + 0.05);
            w.tileInRange[i] = reached ? 1 : 0;
        }
    }
    for (int k = 0; k < kKlasseCount; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        w.segments[kk] = segmentsOf(static_cast<Klasse>(k));
        // angle = 0.017453293 (c - d ln(x / 1000)) = yC - yD ln x
        const auto coefficients = sigmaYCoefficients(static_cast<Klasse>(k));
        w.yC[kk] =
            static_cast<float>(0.017453293 * (coefficients.c + coefficients.d * std::log(1000.0)));
        w.yD[kk] = static_cast<float>(0.017453293 * coefficients.d * std::numbers::ln2);
    }
    w.fixed.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        const double lb = sources[s].gebouwHoogte;
        w.fixed[s] = {static_cast<float>(std::max(p.minDistance, 0.0)),
                      static_cast<float>(std::max(p.minDistance, 3.0 * lb)),
                      static_cast<float>(3.0 * lb),
                      static_cast<float>(10.0 * lb),
                      static_cast<float>(0.35 * lb - 0.067 * 3.0 * lb),
                      static_cast<float>(0.7 * lb - 0.067 * 3.0 * lb)};
    }
    w.wake.resize(count * kKlasseCount);
    w.zShift.assign(count * kKlasseCount * simd::kSegmentSlots, 0.0f);
    w.yShift.assign(count * kKlasseCount, 0.0f);
    w.sigmaZFar.assign(count * kKlasseCount * 2, 0.0);
    w.segmentsRun.assign(count * kKlasseCount * 2, 0);
    const double far = std::max(p.maxDistance, p.minDistance);
    for (std::size_t s = 0; s < count; ++s) {
        const double hb = sources[s].gebouwHoogte;
        for (int k = 0; k < kKlasseCount; ++k) {
            const std::size_t i = s * kKlasseCount + static_cast<std::size_t>(k);
            w.wake[i] = wakeDistances(static_cast<Klasse>(k), hb);
            const int segments = sigmaZTable(static_cast<Klasse>(k)).count;
            for (std::size_t g = 0; g < simd::kSegmentSlots; ++g) {
                const auto from = std::min(g, static_cast<std::size_t>(segments) - 1);
                w.zShift[i * simd::kSegmentSlots + g] =
                    static_cast<float>(std::max(w.wake[i].xZ[from] - 10.0 * hb, 0.0));
            }
            w.yShift[i] = static_cast<float>(std::max(w.wake[i].xY - 10.0 * hb, 0.0));
            for (const bool withWake : {false, true}) {
                w.sigmaZFar[i * 2 + (withWake ? 1 : 0)] =
                    sigmaZBound(static_cast<Klasse>(k), w.wake[i], hb, withWake && hb > 0.0, far);
                w.segmentsRun[i * 2 + (withWake ? 1 : 0)] = simd::segmentsBuilt(segmentsReached(
                    static_cast<Klasse>(k), &w.zShift[i * simd::kSegmentSlots], withWake, far));
            }
        }
    }
    return w;
}

// What an hour gives every emission point.
struct HourF {
    float msn, mcs, sn, cs;
    double zi;  // the mixing height, bl::kNoLid without a lid
    Klasse klasse;
    bool lid;
};

// What an emission point has of an hour, computed once per run.
struct SourceHour {
    float qFactor;  // Q / (2 pi u_s); 0 when nothing reaches the ground
    float he;       // effective height
    float rise2;    // (rise / 3.5)^2
    uint8_t wake, wakeY;
};

HourF hourOf(const HourState& st) {
    const double theta = st.direction * std::numbers::pi / 180.0;
    const double sn = std::sin(theta), cs = std::cos(theta);
    HourF h{};
    h.msn = static_cast<float>(-sn);
    h.mcs = static_cast<float>(-cs);
    h.sn = static_cast<float>(sn);
    h.cs = static_cast<float>(cs);
    h.klasse = st.klasse;
    h.lid = st.klasse <= kD;
    h.zi = h.lid ? st.mixingHeight : bl::kNoLid;
    return h;
}

SourceHour sourceHourOf(const Source& src, const HourState& st) {
    const PlumeRise ph = plumeRise(stackOf(src), st.klasse, st.u10, st.temperature);
    const bool lid = st.klasse <= kD;
    const bool reaches = !(lid && ph.effectiveHeight > st.mixingHeight);
    SourceHour c{};
    c.qFactor = reaches
                    ? static_cast<float>(src.emissie / (2.0 * std::numbers::pi * ph.windAtStack))
                    : 0.0f;
    c.he = static_cast<float>(ph.effectiveHeight);
    const double r = ph.rise / 3.5;
    c.rise2 = static_cast<float>(r * r);
    c.wake = ph.wake ? 1 : 0;
    c.wakeY = ph.wakeY ? 1 : 0;
    return c;
}

// Everything the loop needs of emission point s in an hour; cheap, no transcendental function.
simd::PlumeParams paramsOf(const Prepared& w, std::size_t s, const HourF& h, const SourceHour& c) {
    const auto k = static_cast<std::size_t>(h.klasse);
    const std::size_t i = s * kKlasseCount + k;
    const SourceFixed& fixed = w.fixed[s];
    simd::PlumeParams f{};
    f.msn = h.msn;
    f.mcs = h.mcs;
    f.sn = h.sn;
    f.cs = h.cs;
    f.xMin = c.wake != 0 ? fixed.xMinWake : fixed.xMin;
    f.yC = w.yC[k];
    f.yD = w.yD[k];
    f.yLinStart = c.wakeY != 0 ? fixed.linStart : kFar;
    f.yFarStart = c.wakeY != 0 ? fixed.farStart : kFar;
    f.yLin0 = fixed.yLin0;
    f.yShift = w.yShift[i];
    f.zLinStart = c.wake != 0 ? fixed.linStart : kFar;
    f.zFarStart = c.wake != 0 ? fixed.farStart : kFar;
    f.zLin0 = fixed.zLin0;
    f.zShift = &w.zShift[i * simd::kSegmentSlots];
    f.seg = &w.segments[k];
    f.segments = w.segmentsRun[i * 2 + (c.wake != 0 ? 1 : 0)];
    f.rise2 = c.rise2;
    const double he = c.he, zi = h.zi;
    f.heTerm = static_cast<float>(-0.5 * he * he * kLog2e);
    f.qFactor2 = 2.0f * c.qFactor;
    f.wake = c.wake != 0;
    f.wakeY = c.wakeY != 0;
    f.lid = simd::kNoImages;
    if (h.lid) {
        // The first image in the lid relative to the direct plume is exp(-2 zi (zi - He) /
        // sigma-z^2), the largest of them; below 1e-8 (exponent 18.42) the images, and mixing
        // through the layer, change nothing. Which terms an hour needs depends on its largest
        // sigma-z, within the largest distance: not on the receptors.
        const double far = w.sigmaZFar[i * 2 + (c.wake != 0 ? 1 : 0)];
        const double sz2 = far * far + static_cast<double>(c.rise2);
        if (sz2 > 1.6 * zi * 1.6 * zi) {
            f.lid = simd::kImagesMixed;
        } else if (sz2 * 18.42 >= 2.0 * zi * (zi - he)) {
            f.lid = simd::kImages;
        }
    }
    // The terms of the lid, read only by the variants of the loop that have images.
    if (f.lid != simd::kNoImages) {
        f.mixedAbove2 = static_cast<float>(1.6 * zi * 1.6 * zi);
        f.mixedFactor = static_cast<float>(c.qFactor * std::sqrt(2.0 * std::numbers::pi) / zi);
        f.lidDown = static_cast<float>(-2.0 * zi * (zi - he) * kLog2e);
        f.lidUp = static_cast<float>(-2.0 * zi * (zi + he) * kLog2e);
    }
    return f;
}

// Hours per chunk that a thread takes at a time.
constexpr std::size_t kHourChunk = 256;
// Room for the concentrations of a few hours at a time in a thread (64 kB).
constexpr std::size_t kAccumulatorFloats = 16384;
// Memory for the hourly series of one block of receptors.
constexpr std::size_t kBlockBytes = std::size_t{96} << 20;

// Runs the receptor loop for blocks of receptors, all hours of all emission points.
class Engine {
public:
    Engine(const KernelProblem& p)
        : m_problem(p), m_w(prepare(p)), m_functions(functionsFor(p.variant)) {}

    [[nodiscard]] const Prepared& prepared() const { return m_w; }

    // Receptors per block: as many as fit in the memory of a block, a multiple of kWidth.
    [[nodiscard]] std::size_t blockSize() const {
        const std::size_t hours = std::max<std::size_t>(m_problem.states->size(), 1);
        const std::size_t fit = std::max<std::size_t>(kBlockBytes / (hours * sizeof(float)), 1);
        return std::min(std::max(fit / kWidth, std::size_t{1}) * kWidth,
                        std::max(m_w.padded, kWidth));
    }

    // The hourly concentrations of the receptors at positions [first, first + count) into
    // rows[position - first][hour]; `first` is a multiple of kWidth. After each chunk the calling
    // thread did, `poll()`; false when it asked to stop.
    template <typename Poll>
    bool block(std::size_t first, std::size_t count, int threads, float* const* rows,
               const Poll& poll, std::atomic<std::size_t>& done) const {
        const auto& states = *m_problem.states;
        const std::size_t hours = states.size();
        const std::size_t sources = m_problem.sources->size();
        const std::size_t lanes = (count + kWidth - 1) / kWidth * kWidth;
        const std::size_t firstTile = first / kWidth, tiles = lanes / kWidth;
        const std::size_t words = (tiles + kTilesPerWord - 1) / kTilesPerWord;
        // Per emission point, the groups of the block that any receptor in range.
        std::vector<uint16_t> reachable(sources * words, 0);
        std::vector<simd::SourceReceptors> receptors(sources);
        for (std::size_t s = 0; s < sources; ++s) {
            for (std::size_t t = 0; t < tiles; ++t) {
                if (m_w.tileInRange[s * m_w.tileSlots + firstTile + t] != 0) {
                    reachable[s * words + t / kTilesPerWord] |=
                        static_cast<uint16_t>(1u << (t % kTilesPerWord));
                }
            }
            const std::size_t at = s * m_w.padded + first, tile = s * m_w.tileSlots + firstTile;
            receptors[s] = {m_w.dx.data() + at,      m_w.dy.data() + at,
                            m_w.inRange.data() + at, m_w.tileX.data() + tile,
                            m_w.tileY.data() + tile, m_w.tileRadius.data() + tile};
        }
        // The test of the groups pays off only where there are many of them.
        const bool skip = m_problem.skipEmpty && tiles >= kTilesPerWord;
        return parallelChunks(
            hours, kHourChunk, threads,
            [&](std::size_t begin, std::size_t end) {
                const simd::FlushDenormals flush;
                // What the chunk's hours give each emission point, computed here rather than for
                // the whole run up front: in the thread that uses it, while it is in the cache.
                std::vector<HourF> hourly(end - begin);
                std::vector<SourceHour> table((end - begin) * sources);
                for (std::size_t h = begin; h < end; ++h) {
                    hourly[h - begin] = hourOf(states[h]);
                    for (std::size_t s = 0; s < sources; ++s) {
                        table[(h - begin) * sources + s] =
                            sourceHourOf((*m_problem.sources)[s], states[h]);
                    }
                }
                // A few hours at a time, each emission point over all of them: an emission
                // point keeps its variant of the loop from one hour to the next far more often
                // than the emission points of one hour share theirs. The points are added in
                // the same order for every hour.
                const std::size_t span =
                    std::clamp<std::size_t>(kAccumulatorFloats / lanes, 1, end - begin);
                std::vector<float> acc(span * lanes);
                std::vector<uint16_t> visible(words);
                for (std::size_t from = begin; from < end; from += span) {
                    const std::size_t to = std::min(from + span, end);
                    std::fill(acc.begin(), acc.end(), 0.0f);
                    for (std::size_t s = 0; s < sources; ++s) {
                        for (std::size_t h = from; h < to; ++h) {
                            const SourceHour& c = table[(h - begin) * sources + s];
                            if (c.qFactor == 0.0f) {
                                continue;  // nothing of this emission point reaches the ground
                            }
                            const simd::PlumeParams f = paramsOf(m_w, s, hourly[h - begin], c);
                            const int variant = simd::variantOf(f);
                            const uint16_t* groups = reachable.data() + s * words;
                            if (skip) {
                                std::copy_n(groups, words, visible.begin());
                                m_functions.visible[variant](f, receptors[s], words,
                                                             visible.data());
                                groups = visible.data();
                            }
                            m_functions.add[variant](f, receptors[s], groups, words,
                                                     acc.data() + (h - from) * lanes);
                        }
                    }
                    // Each location's hours one after another: its row is written in one run.
                    for (std::size_t r = 0; r < count; ++r) {
                        float* row = rows[r];
                        const float* a = acc.data() + r;
                        for (std::size_t h = from; h < to; ++h) {
                            row[h] = a[(h - from) * lanes];
                        }
                    }
                }
                done.fetch_add((end - begin) * count, std::memory_order_relaxed);
            },
            poll);
    }

private:
    const KernelProblem& m_problem;
    Prepared m_w;
    const simd::Functions& m_functions;
};

// Tells the caller how far a run is, at most every 50 ms, from the calling thread.
class ProgressPoll {
public:
    ProgressPoll(const Progress* progress, double total, const std::atomic<std::size_t>& done)
        : m_progress(progress), m_total(std::max(total, 1.0)), m_done(done) {}
    bool operator()() const {
        if (m_progress == nullptr || !*m_progress) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < std::chrono::milliseconds(50)) {
            return true;
        }
        m_last = now;
        return (*m_progress)(std::min(static_cast<double>(m_done.load()) / m_total, 1.0));
    }

private:
    const Progress* m_progress;
    double m_total;
    const std::atomic<std::size_t>& m_done;
    mutable std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

}  // namespace

simd::FlushDenormals::FlushDenormals() {
#if defined(__SSE2__)
    m_saved = _mm_getcsr();
    _mm_setcsr(m_saved | 0x8040u);  // FTZ and DAZ
#endif
}

simd::FlushDenormals::~FlushDenormals() {
#if defined(__SSE2__)
    _mm_setcsr(m_saved);
#endif
}

const char* loopVariantName(LoopVariant variant) {
    return functionsFor(variant).name;
}

std::vector<double> referenceHourlyConcentrations(const KernelProblem& p) {
    const auto& states = *p.states;
    const auto& sources = *p.sources;
    const auto& locations = *p.locations;
    const std::size_t hours = states.size();
    std::vector<double> out(locations.size() * hours, 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        const HourState& st = states[h];
        for (const auto& src : sources) {
            const PlumeHour ph = plumeHour(stackOf(src), st.klasse, st.u10, st.temperature);
            const double zi = st.klasse <= kD ? st.mixingHeight : bl::kNoLid;
            for (std::size_t r = 0; r < locations.size(); ++r) {
                double x = 0.0, y = 0.0;
                if (downwind(locations[r].x - src.x, locations[r].y - src.y, st.direction,
                             p.maxDistance, p.minDistance, x, y)) {
                    out[r * hours + h] += concentration(ph, zi, x, y, src.emissie);
                }
            }
        }
    }
    return out;
}

void hourlyConcentrations(const KernelProblem& p, int threads, Series& out) {
    const Engine engine(p);
    const Prepared& w = engine.prepared();
    const std::size_t hours = p.states->size();
    // Straight into each location's own row: no copy in the loop's order first.
    out.resize(w.receptors * hours);
    std::vector<float*> rows(w.receptors);
    for (std::size_t pos = 0; pos < w.receptors; ++pos) {
        rows[pos] = out.data() + w.order[pos] * hours;
    }
    std::atomic<std::size_t> done{0};
    (void)engine.block(
        0, w.receptors, threads, rows.data(), [] { return true; }, done);
}

Series hourlyConcentrations(const KernelProblem& p, int threads) {
    Series out;
    hourlyConcentrations(p, threads, out);
    return out;
}

bool odourLoads(const KernelProblem& p, int threads, const Progress& progress,
                std::vector<double>& loads) {
    const Engine engine(p);
    const Prepared& w = engine.prepared();
    const std::size_t hours = p.states->size();
    loads.assign(w.receptors, 0.0);
    if (w.receptors == 0) {
        return !progress || progress(1.0);
    }
    const std::size_t blockSize = engine.blockSize();
    // Not set to zero first: the threads fill it, each the hours it computes.
    Series series(std::min(blockSize, w.receptors) * hours);
    // The percentile of a receptor counts as much as a tenth of its hours.
    const double total = static_cast<double>(w.receptors) * static_cast<double>(hours) * 1.1;
    std::atomic<std::size_t> done{0};
    const ProgressPoll poll(&progress, total, done);
    for (std::size_t first = 0; first < w.receptors; first += blockSize) {
        const std::size_t count = std::min(blockSize, w.receptors - first);
        std::vector<float*> rows(count);
        for (std::size_t r = 0; r < count; ++r) {
            rows[r] = series.data() + r * hours;
        }
        if (!engine.block(first, count, threads, rows.data(), poll, done)) {
            return false;
        }
        // Chunks of a few receptors, so that the threads finish together.
        const std::size_t chunk =
            std::max<std::size_t>(count / (4 * static_cast<std::size_t>(std::max(threads, 1))), 1);
        const bool finished = parallelChunks(
            count, chunk, threads,
            [&](std::size_t begin, std::size_t end) {
                std::vector<float> scratch;
                for (std::size_t r = begin; r < end; ++r) {
                    loads[w.order[first + r]] = percentileInPlace(
                        std::span<float>(series.data() + r * hours, hours), kPercentile, scratch);
                }
                done.fetch_add((end - begin) * hours / 10, std::memory_order_relaxed);
            },
            poll);
        if (!finished) {
            return false;
        }
    }
    return !progress || progress(1.0);
}

std::vector<double> odourLoads(const KernelProblem& p, int threads) {
    std::vector<double> loads;
    (void)odourLoads(p, threads, Progress{}, loads);
    return loads;
}

}  // namespace zivirare
