// The receptor loop for processors with AVX2 and FMA (this file is built with -mavx2 -mfma).
#define ZIVIRARE_SIMD_NS avx2
#define ZIVIRARE_SIMD_NAME "AVX2"
#include "kernel_simd.h"

namespace zivirare::simd {

const Functions* avx2Functions() {
    return &avx2::kFunctions;
}

MathProbe avx2Math() {
    return {&avx2::probeExp2, &avx2::probeLog2, &avx2::probeRsqrt, &avx2::probeTan};
}

}  // namespace zivirare::simd
