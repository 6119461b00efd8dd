// The receptor loop, written once with 16-lane vectors and compiled once per instruction set:
// each translation unit that includes this file defines ZIVIRARE_SIMD_NS, the namespace its
// copy lives in, so that copies built with different instruction sets never mix. No standard
// library template is used here for the same reason.
//
// Single precision, structure of arrays, sixteen receptors at a time, no gathers; exp2, log2,
// 1/sqrt and tan by polynomials and bit manipulation (no call into the C library, no division),
// everything that depends on the hour and the emission point only comes in PlumeParams.

#ifndef ZIVIRARE_SIMD_NS
#error "define ZIVIRARE_SIMD_NS before including kernel_simd.h"
#endif

#include <cstddef>
#include <cstdint>

#include "kernel_params.h"

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace zivirare::simd::ZIVIRARE_SIMD_NS {

// Lanes per vector: as many as the registers hold, sixteen with 512-bit vectors, eight with AVX2
// and four with 128-bit vectors; a group of sixteen receptors is then evaluated in parts (the
// compiler splits vectors wider than the registers badly, through memory).
#if defined(__AVX512F__)
inline constexpr std::size_t kLanes = 16;
#elif defined(__AVX2__)
inline constexpr std::size_t kLanes = 8;
#elif defined(__SSE2__) || defined(__ARM_NEON)
inline constexpr std::size_t kLanes = 4;
#else
inline constexpr std::size_t kLanes = kWidth;
#endif
static_assert(kWidth % kLanes == 0 && kTilesPerWord % kLanes == 0);

using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

#define ZIVIRARE_INLINE __attribute__((always_inline)) inline

ZIVIRARE_INLINE Floats splat(float v) {
    return v - Floats{};
}
ZIVIRARE_INLINE Floats load(const float* p) {
    Floats v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
ZIVIRARE_INLINE void store(float* p, Floats v) {
    __builtin_memcpy(p, &v, sizeof v);
}
#if defined(__AVX512F__)
ZIVIRARE_INLINE Floats vmin(Floats a, Floats b) {
    return reinterpret_cast<Floats>(
        _mm512_maskz_min_ps(0xffff, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b)));
}
ZIVIRARE_INLINE Floats vmax(Floats a, Floats b) {
    return reinterpret_cast<Floats>(
        _mm512_maskz_max_ps(0xffff, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b)));
}
#else
ZIVIRARE_INLINE Floats vmin(Floats a, Floats b) {
    return a < b ? a : b;
}
ZIVIRARE_INLINE Floats vmax(Floats a, Floats b) {
    return a > b ? a : b;
}
#endif
ZIVIRARE_INLINE Floats vabs(Floats a) {
    return reinterpret_cast<Floats>(reinterpret_cast<Ints>(a) & 0x7fffffff);
}

// The lanes of a mask (true = -1) as bits.
ZIVIRARE_INLINE uint32_t bitsOf(Ints mask) {
#if defined(__AVX512F__)
    return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(mask), reinterpret_cast<__m512i>(mask));
#elif defined(__AVX2__)
    return static_cast<uint32_t>(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
#elif defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
#else
    uint32_t bits = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
        bits |= static_cast<uint32_t>(mask[i] & 1) << i;
    }
    return bits;
#endif
}
ZIVIRARE_INLINE bool none(Ints mask) {
#if defined(__AVX512F__) || defined(__AVX2__) || defined(__SSE2__)
    return bitsOf(mask) == 0;
#else
    int32_t any = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
        any |= mask[i];
    }
    return any == 0;
#endif
}

// 1/sqrt(a) and 1/a for positive normal a, to single precision: the processor's estimate (14 or
// 12 bits) and one Newton step; without either instruction set a square root and a division.
ZIVIRARE_INLINE Floats rsqrtF(Floats a) {
#if defined(__AVX512F__)
    const Floats y =
        reinterpret_cast<Floats>(_mm512_maskz_rsqrt14_ps(0xffff, reinterpret_cast<__m512>(a)));
    return y * (1.5f - (0.5f * a) * y * y);
#elif defined(__AVX2__)
    const Floats y = reinterpret_cast<Floats>(_mm256_rsqrt_ps(reinterpret_cast<__m256>(a)));
    return y * (1.5f - (0.5f * a) * y * y);
#elif defined(__SSE2__)
    return 1.0f / reinterpret_cast<Floats>(_mm_sqrt_ps(reinterpret_cast<__m128>(a)));
#else
    Floats r;
    for (std::size_t i = 0; i < kLanes; ++i) {
        r[i] = 1.0f / __builtin_sqrtf(a[i]);
    }
    return r;
#endif
}
ZIVIRARE_INLINE Floats rcpF(Floats a) {
#if defined(__AVX512F__)
    const Floats y =
        reinterpret_cast<Floats>(_mm512_maskz_rcp14_ps(0xffff, reinterpret_cast<__m512>(a)));
    return y * (2.0f - a * y);
#elif defined(__AVX2__)
    const Floats y = reinterpret_cast<Floats>(_mm256_rcp_ps(reinterpret_cast<__m256>(a)));
    return y * (2.0f - a * y);
#else
    return 1.0f / a;
#endif
}

// 2^t for t up to 127, by rounding t to the nearest whole n and a minimax polynomial of degree 6
// for 2^(t - n) on [-0.5, 0.5]. The loop runs with denormals flushed to zero, so the result is
// exactly 0 where it would lie below 2^-126: a term far off the plume is 0 whatever else it is
// multiplied with. kLow: t may lie below -127 (an exponent of the plume, never positive);
// otherwise t lies within [-126, 127] (sigma-z).
template <bool kLow = true>
ZIVIRARE_INLINE Floats exp2F(Floats t) {
    if constexpr (kLow) {
        t = vmax(t, splat(-127.0f));
    }
#if defined(__AVX512F__)
    const Floats n = reinterpret_cast<Floats>(_mm512_maskz_roundscale_ps(
        0xffff, reinterpret_cast<__m512>(t), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    const Floats f = t - n;
#else
    const Floats magic = splat(12582912.0f);
    const Floats y = t + magic;
    const Floats f = t - (y - magic);
#endif
    Floats p = splat(1.535336188319500e-4f);
    p = p * f + 1.339887440266574e-3f;
    p = p * f + 9.618437357674640e-3f;
    p = p * f + 5.550332471162809e-2f;
    p = p * f + 2.402264791363012e-1f;
    p = p * f + 6.931472028550421e-1f;
    p = p * f + 1.0f;
#if defined(__AVX512F__)
    return reinterpret_cast<Floats>(
        _mm512_maskz_scalef_ps(0xffff, reinterpret_cast<__m512>(p), reinterpret_cast<__m512>(n)));
#else
    // 2^n from the bits of y: n + 127 in the exponent field (0, the number 0, for n = -127).
    const Ints ni = reinterpret_cast<Ints>(y) - (reinterpret_cast<Ints>(magic) - 127);
    return p * reinterpret_cast<Floats>(ni << 23);
#endif
}

// log2 x for normal positive x: x = 2^e m with m in [0.75, 1.5), log2 m = t P(t) with t = m - 1
// and P a polynomial of degree 7 (interpolated at the Chebyshev nodes of that interval; absolute
// error about 1e-7).
ZIVIRARE_INLINE Floats log2F(Floats x) {
#if defined(__AVX512F__)
    const __m512 v = reinterpret_cast<__m512>(x);
    const Floats m = reinterpret_cast<Floats>(
        _mm512_maskz_getmant_ps(0xffff, v, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_src));
    Floats e = reinterpret_cast<Floats>(_mm512_maskz_getexp_ps(0xffff, v));
    e = m < 1.0f ? e + 1.0f : e;  // a mantissa of 1.5 or more was halved
#else
    const Ints bits = reinterpret_cast<Ints>(x);
    Floats m = reinterpret_cast<Floats>((bits & 0x007fffff) | 0x3f800000);
    Ints ei = ((bits >> 23) & 0xff) - 127;
    const Ints high = m >= 1.5f;
    m = high ? m * 0.5f : m;
    ei = high ? ei + 1 : ei;
    const Floats e = __builtin_convertvector(ei, Floats);
#endif
    const Floats t = m - 1.0f;
    Floats p = splat(-9.389609670e-02f);
    p = p * t + 2.020765884e-01f;
    p = p * t - 2.504144317e-01f;
    p = p * t + 2.902645157e-01f;
    p = p * t - 3.603682918e-01f;
    p = p * t + 4.808426651e-01f;
    p = p * t - 7.213500804e-01f;
    p = p * t + 1.442695272e+00f;
    return t * p + e;
}

// tan a for the angles of the sigma-y formula (0.04 to 0.73 rad: class F at 100 km to class A
// at 1 m): the Pade approximant of degrees 5 and 4, a (945 - 105 a^2 + a^4) / (945 - 420 a^2 +
// 15 a^4), relative error below 1e-8 there.
ZIVIRARE_INLINE Floats tanF(Floats a) {
    const Floats a2 = a * a;
    const Floats numerator = (a2 - 105.0f) * a2 + 945.0f;
    const Floats denominator = (15.0f * a2 - 420.0f) * a2 + 945.0f;
    return a * numerator * rcpF(denominator);
}

constexpr float kLog2e = 1.44269504088896341f;

// sigma-y^2 + (rise / 3.5)^2 at the evaluated distance xe (log2 xe given).
template <bool kWakeY>
ZIVIRARE_INLINE Floats sigmaY2(const PlumeParams& p, Floats xe, Floats l2Xe) {
    Floats arg = xe, l2Arg = l2Xe;
    if constexpr (kWakeY) {
        arg = xe >= p.yFarStart ? xe + p.yShift : xe;
        l2Arg = log2F(arg);
    }
    Floats sy = 0.46511628f * arg * tanF(p.yC - p.yD * l2Arg);
    if constexpr (kWakeY) {
        const Ints nearY = (xe >= p.yLinStart) & (xe < p.yFarStart);
        sy = nearY ? vmax(p.yLin0 + 0.067f * xe, sy) : sy;
    }
    return sy * sy + p.rise2;
}

// sigma-z^2 + (rise / 3.5)^2 at xe: the first of the class's kSegments segments whose upper
// bound the (virtual) distance does not pass; sigma-z at most 5000 m.
template <bool kWake, int kSegments>
ZIVIRARE_INLINE Floats sigmaZ2(const PlumeParams& p, Floats xe, Floats l2Xe) {
    const Segments& seg = *p.seg;
    constexpr auto last = static_cast<std::size_t>(kSegments - 1);
    Floats za = splat(seg.a2[last]), zb = splat(seg.b2[last]);
    Floats sz;
    if constexpr (kWake) {
        const Ints farZ = xe >= p.zFarStart;
        Floats zt = farZ ? xe + p.zShift[last] : xe;
        for (std::size_t k = last; k-- > 0;) {
            const Floats t = farZ ? xe + p.zShift[k] : xe;
            const Ints inside = t <= seg.upper[k];
            za = inside ? splat(seg.a2[k]) : za;
            zb = inside ? splat(seg.b2[k]) : zb;
            zt = inside ? t : zt;
        }
        sz = exp2F<false>(za + zb * log2F(zt));
    } else {
        for (std::size_t k = last; k-- > 0;) {
            const Ints inside = xe <= seg.upper[k];
            za = inside ? splat(seg.a2[k]) : za;
            zb = inside ? splat(seg.b2[k]) : zb;
        }
        sz = exp2F<false>(za + zb * l2Xe);
    }
    sz = vmin(sz, splat(5000.0f));
    if constexpr (kWake) {
        const Ints nearZ = (xe >= p.zLinStart) & (xe < p.zFarStart);
        sz = nearZ ? vmax(p.zLin0 + 0.067f * xe, sz) : sz;
    }
    return sz * sz + p.rise2;
}

template <bool kWake, bool kWakeY, int kLid, int kSegments>
ZIVIRARE_INLINE void addGroup(const PlumeParams& p, const SourceReceptors& rec, std::size_t r,
                              float* acc) {
    const Floats dx = load(rec.dx + r), dy = load(rec.dy + r);
    const Floats x = dx * p.msn + dy * p.mcs;
    const Floats y = dx * p.cs - dy * p.sn;
    const Ints active = (x >= 1.0f) & (load(rec.inRange + r) > 0.0f);
    if (none(active)) {
        return;  // all upwind or out of range: they would add exactly 0
    }
    const Floats xe = vmax(x, splat(p.xMin));
    const Floats l2Xe = log2F(xe);
    const Floats sy2 = sigmaY2<kWakeY>(p, xe, l2Xe);
    const Floats sz2 = sigmaZ2<kWake, kSegments>(p, xe, l2Xe);
    // One square root for both: r = 1 / (sigma-y sigma-z), r^2 sigma-z^2 = 1 / sigma-y^2.
    const Floats rr = rsqrtF(sy2 * sz2);
    const Floats r2 = rr * rr;
    const Floats ry2 = r2 * sz2, rz2 = r2 * sy2;
    const Floats crossExponent = (y * y) * ry2 * (-0.5f * kLog2e);
    // The direct plume and its image in the ground, crosswind spread included.
    const Floats base = exp2F(crossExponent + rz2 * p.heTerm);
    Floats value = (p.qFactor2 * rr) * base;
    if constexpr (kLid != kNoImages) {
        // Ground and lid: four images on each side, each as its ratio to the one before, all at
        // most 1, so that nothing overflows. With d = the first above the lid, u = the first below
        // the ground and q = d u, the ratios of the n-th to the (n-1)-th are d q^(n-1) and
        // u q^(n-1).
        const Floats d = exp2F(rz2 * p.lidDown);
        const Floats u = exp2F(rz2 * p.lidUp);
        const Floats q = d * u;
        const Floats q2 = q * q;
        const Floats q3 = q2 * q;
        const Floats down = d * (1.0f + (d * q) * (1.0f + (d * q2) * (1.0f + d * q3)));
        const Floats up = u * (1.0f + (u * q) * (1.0f + (u * q2) * (1.0f + u * q3)));
        value = value * (1.0f + (down + up));
        if constexpr (kLid == kImagesMixed) {
            const Ints mixed = sz2 > p.mixedAbove2;
            const Floats well = p.mixedFactor * rsqrtF(sy2) * exp2F(crossExponent);
            value = mixed ? well : value;
        }
    }
    store(acc + r, load(acc + r) + (active ? value : Floats{}));
}

template <bool kWake, bool kWakeY, int kLid, int kSegments>
void addGroups(const PlumeParams& params, const SourceReceptors& receptors, const uint16_t* words,
               std::size_t wordCount, float* acc) {
    // Local copies: the stores into acc cannot change them, so what is fixed stays in registers.
    PlumeParams p = params;
    Segments seg = *params.seg;
    float zShift[kSegmentSlots];
    for (std::size_t k = 0; k < kSegmentSlots; ++k) {
        zShift[k] = kWake ? params.zShift[k] : 0.0f;
    }
    p.seg = &seg;
    p.zShift = zShift;
    const SourceReceptors rec = receptors;
    for (std::size_t w = 0; w < wordCount; ++w) {
        uint32_t bits = words[w];
        while (bits != 0) {
            const auto t = static_cast<std::size_t>(__builtin_ctz(bits));
            bits &= bits - 1;
            for (std::size_t lane = 0; lane < kWidth; lane += kLanes) {
                addGroup<kWake, kWakeY, kLid, kSegments>(
                    p, rec, (w * kTilesPerWord + t) * kWidth + lane, acc);
            }
        }
    }
}

// One copy of the loop per number of sigma-z segments an hour can reach (segmentsBuilt), so that
// the choice of segment is unrolled.
template <bool kWake, bool kWakeY, int kLid>
void addSource(const PlumeParams& p, const SourceReceptors& rec, const uint16_t* words,
               std::size_t wordCount, float* acc) {
    switch (p.segments) {
        case 1:
            return addGroups<kWake, kWakeY, kLid, 1>(p, rec, words, wordCount, acc);
        case 3:
            return addGroups<kWake, kWakeY, kLid, 3>(p, rec, words, wordCount, acc);
        case 4:
            return addGroups<kWake, kWakeY, kLid, 4>(p, rec, words, wordCount, acc);
        case 6:
            return addGroups<kWake, kWakeY, kLid, 6>(p, rec, words, wordCount, acc);
        case 8:
            return addGroups<kWake, kWakeY, kLid, 8>(p, rec, words, wordCount, acc);
        default:
            return addGroups<kWake, kWakeY, kLid, kSegmentSlots>(p, rec, words, wordCount, acc);
    }
}

// The exponent of a lane is at most -(y^2 / 2 sigma-y^2 + [no images] He^2 / 2 sigma-z^2) in
// natural units; below -88.5 (2^-127.7) exp2F gives exactly 0 whatever the rounding. For a
// group: its lanes lie within `radius` of its middle, so |y| >= |y middle| - radius and
// x <= x middle + radius; sigma-y and sigma-z grow with x, taken at the group's far end with
// margins for rounding and for the small steps between sigma-z segments.
template <bool kWake, bool kWakeY, int kLid>
void visibleTiles(const PlumeParams& p, const SourceReceptors& rec, std::size_t wordCount,
                  uint16_t* words) {
    for (std::size_t w = 0; w < wordCount; ++w) {
        uint32_t bits = 0;
        for (std::size_t part = 0; part < kTilesPerWord; part += kLanes) {
            const std::size_t t = w * kTilesPerWord + part;
            const Floats cx = load(rec.tileX + t), cy = load(rec.tileY + t);
            const Floats radius = load(rec.tileRadius + t);
            const Floats xc = cx * p.msn + cy * p.mcs;
            const Floats yc = cx * p.cs - cy * p.sn;
            const Floats xFar = xc + radius;
            const Floats xe = vmax(xFar, splat(p.xMin));
            const Floats l2Xe = log2F(xe);
            const Floats sy2 = sigmaY2<kWakeY>(p, xe, l2Xe) * 1.02f;
            const Floats yNear = vmax(vabs(yc) - radius, Floats{});
            Floats exponent = yNear * yNear * 0.5f * rcpF(sy2);
            if constexpr (kLid == kNoImages) {
                const Floats sz2 = sigmaZ2<kWake, kSegmentSlots>(p, xe, l2Xe) * 1.1f;
                exponent = exponent + (p.heTerm * (-1.0f / kLog2e)) * rcpF(sz2);
            }
            const Ints visible = (xFar >= 1.0f) & (exponent < 88.5f);
            bits |= bitsOf(visible) << part;
        }
        words[w] = static_cast<uint16_t>(words[w] & bits);
    }
}

#define ZIVIRARE_LID_VARIANTS(f, wake, wakeY) \
    &f<wake, wakeY, kNoImages>, &f<wake, wakeY, kImages>, &f<wake, wakeY, kImagesMixed>
inline const Functions kFunctions = {
    {ZIVIRARE_LID_VARIANTS(addSource, false, false), ZIVIRARE_LID_VARIANTS(addSource, true, false),
     ZIVIRARE_LID_VARIANTS(addSource, true, true)},
    {ZIVIRARE_LID_VARIANTS(visibleTiles, false, false),
     ZIVIRARE_LID_VARIANTS(visibleTiles, true, false),
     ZIVIRARE_LID_VARIANTS(visibleTiles, true, true)},
    ZIVIRARE_SIMD_NAME};
#undef ZIVIRARE_LID_VARIANTS

// The loop runs with denormals flushed to zero (and read as zero); so do the probes.
inline float probeExp2(float t) {
    const FlushDenormals flush;
    return exp2F(splat(t))[0];
}
inline float probeLog2(float x) {
    return log2F(splat(x))[0];
}
inline float probeRsqrt(float x) {
    return rsqrtF(splat(x))[0];
}
inline float probeTan(float a) {
    return tanF(splat(a))[0];
}

#undef ZIVIRARE_INLINE

}  // namespace zivirare::simd::ZIVIRARE_SIMD_NS
