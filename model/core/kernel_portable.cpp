// The receptor loop for any processor, built with the compiler's default instruction set; the
// variants for wider vectors are chosen at run time where the processor has them.
#define ZIVIRARE_SIMD_NS portable
#define ZIVIRARE_SIMD_NAME "portable"
#include "kernel_simd.h"

namespace zivirare::simd {

const Functions& portableFunctions() {
    return portable::kFunctions;
}

MathProbe portableMath() {
    return {&portable::probeExp2, &portable::probeLog2, &portable::probeRsqrt, &portable::probeTan};
}

#if !defined(ZIVIRARE_HAVE_X86_VARIANTS)
const Functions* avx512Functions() {
    return nullptr;
}
const Functions* avx2Functions() {
    return nullptr;
}
MathProbe avx512Math() {
    return portableMath();
}
MathProbe avx2Math() {
    return portableMath();
}
#endif

}  // namespace zivirare::simd
