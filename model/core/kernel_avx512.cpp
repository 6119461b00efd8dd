// The receptor loop for processors with 512-bit vectors (this file is built with -mavx512f).
#define ZIVIRARE_SIMD_NS avx512
#define ZIVIRARE_SIMD_NAME "AVX-512"
#include "kernel_simd.h"

namespace zivirare::simd {

const Functions* avx512Functions() {
    return &avx512::kFunctions;
}

MathProbe avx512Math() {
    return {&avx512::probeExp2, &avx512::probeLog2, &avx512::probeRsqrt, &avx512::probeTan};
}

}  // namespace zivirare::simd
