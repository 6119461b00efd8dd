#pragma once
// What the receptor loop needs of one emission point in one hour, and the receptor layout it
// runs over. Plain data shared by the instruction-set variants of the loop (kernel_simd.h).

#include <cstddef>
#include <cstdint>

namespace zivirare::simd {

// Denormals flushed to zero, and read as zero, for the lifetime of the object, as the loop runs:
// tiny reflection terms then cost nothing. Defined out of line, in code built for any processor,
// so that the variants of the loop built for wider vectors share no inline copy of it.
class FlushDenormals {
public:
    FlushDenormals();
    ~FlushDenormals();
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned m_saved = 0;
};

// Receptors per group: one group is evaluated at once, sixteen lanes of single precision.
inline constexpr std::size_t kWidth = 16;
// Groups per word of the visibility mask.
inline constexpr std::size_t kTilesPerWord = 16;
inline constexpr std::size_t kSegmentSlots = 10;

// Sigma-z segments of a class: up to `upper` metres, sigma-z = exp2(a2 + b2 * log2(x metres)).
// Slots beyond the class's last segment repeat it.
struct Segments {
    float upper[kSegmentSlots];
    float a2[kSegmentSlots];
    float b2[kSegmentSlots];
    int count;
};

struct PlumeParams {
    float msn, mcs;  // minus sin and cos of the wind direction: x = msn dx + mcs dy
    float sn, cs;    // y = cs dx - sn dy
    float xMin;      // smallest evaluated downwind distance (m), the cavity included
    float yC, yD;    // sigma-y angle in radians: yC - yD log2(x metres)
    float yLinStart, yFarStart, yLin0, yShift;  // sigma-y in the wake
    float zLinStart, zFarStart, zLin0;          // sigma-z in the wake
    const float* zShift;                        // per segment, beyond the near wake
    const Segments* seg;
    // The segments that distances up to the largest one can reach: the first `segments` of the
    // class (at least that many, as the loop is built for some counts only).
    int segments;
    float rise2;        // (rise / 3.5)^2
    float heTerm;       // -He^2 / 2 log2(e): times 1/sigma-z^2 the exponent of the direct plume
    float qFactor2;     // 2 Q / (2 pi u_s): direct plume and its ground image
    float mixedAbove2;  // sigma-z^2 above which the mixing layer is well mixed
    float mixedFactor;  // Q / (2 pi u_s) sqrt(2 pi) / zi
    // Times 1/sigma-z^2 the exponents (log2 units) of the first image above the lid relative to
    // the direct plume, -2 zi (zi - He) log2(e), and of the first one below the ground,
    // -2 zi (zi + He) log2(e).
    float lidDown, lidUp;
    bool wake, wakeY;
    int lid;  // a LidTerms value
};

// The number of segments the loop is built for that covers `reached` of them: classes A 8, B 3,
// C 1; within 5 km D 4, E and F 6 (of 6, 9 and 10).
inline int segmentsBuilt(int reached) {
    return reached <= 1   ? 1
           : reached <= 3 ? 3
           : reached <= 4 ? 4
           : reached <= 6 ? 6
           : reached <= 8 ? 8
                          : static_cast<int>(kSegmentSlots);
}

// What the mixing height adds to a plume in an hour: nothing (no lid, or none of the images in
// the lid reaches a thousandth of a millionth of the direct plume within the largest distance),
// the images, or the images and, where sigma-z passes 1.6 zi, the well-mixed layer.
enum LidTerms : int { kNoImages = 0, kImages = 1, kImagesMixed = 2 };

// The variants of the loop, by which parts of the plume formulas an hour needs.
inline constexpr int kVariants = 9;
inline int variantOf(const PlumeParams& p) {
    return (p.wakeY ? 6 : p.wake ? 3 : 0) + p.lid;
}

// One emission point's receptors: offsets and whether within the largest distance, per lane;
// per group the middle and a radius that holds all its lanes.
struct SourceReceptors {
    const float* dx;
    const float* dy;
    const float* inRange;  // 1 or 0
    const float* tileX;
    const float* tileY;
    const float* tileRadius;
};

// Adds one emission point's concentrations to acc for the groups whose bit is set in `words`
// (bit t of word w: group w * kTilesPerWord + t).
using AddFunction = void (*)(const PlumeParams& p, const SourceReceptors& r, const uint16_t* words,
                             std::size_t wordCount, float* acc);
// Sets in words[w] the bits of the groups that may receive anything at all: a group whose every
// lane would get a concentration that is exactly 0 in single precision (upwind, or so far
// off the plume's axis, or below a plume that stays aloft, that the exponent underflows) is
// left out. Skipping those changes no bit of the result.
using VisibleFunction = void (*)(const PlumeParams& p, const SourceReceptors& r,
                                 std::size_t wordCount, uint16_t* words);

struct Functions {
    AddFunction add[kVariants];
    VisibleFunction visible[kVariants];
    const char* name;
};

// The variants for processors with 512-bit vectors and with AVX2 and FMA (null when not built),
// and the portable one.
const Functions* avx512Functions();
const Functions* avx2Functions();
const Functions& portableFunctions();

// Scalar views of the vector approximations, for the tests: exp2 (with denormals flushed, as in
// the loop), log2, 1/sqrt, tan.
struct MathProbe {
    float (*exp2)(float);
    float (*log2)(float);
    float (*rsqrt)(float);
    float (*tan)(float);
};
MathProbe avx512Math();
MathProbe avx2Math();
MathProbe portableMath();

}  // namespace zivirare::simd
