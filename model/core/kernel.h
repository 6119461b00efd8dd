#pragma once
// The hot loop: hourly concentrations at every receptor, summed over the emission points, and
// their percentile. Per hour and per emission point everything that does not depend on the
// receptor is computed once for the run; the loop over receptors (kernel_simd.h) runs over
// groups of sixteen in single precision, and skips the groups that an hour's plume does not
// reach. Receptors are taken in blocks, hours in chunks over the threads; every value is
// computed by the same code whatever the split, so results are bit-for-bit the same for any
// number of threads, and a receptor's value does not depend on the other receptors.

#include <functional>
#include <vector>

#include "boundary_layer.h"
#include "inputs.h"
#include "parallel.h"
#include "uninitialized.h"

namespace zivirare {

// Which build of the receptor loop runs: the best one the processor has, or a given one (for
// tests and benchmarks; a variant the processor lacks falls back to the portable one).
enum class LoopVariant { kBest, kPortable, kAvx2, kAvx512 };

struct KernelProblem {
    const std::vector<HourState>* states = nullptr;  // the valid hours only
    const std::vector<Source>* sources = nullptr;
    const std::vector<Location>* locations = nullptr;
    double maxDistance = 5000.0;
    double minDistance = 20.0;
    // Groups of receptors that get exactly 0 in an hour (upwind, far off the plume's axis, below
    // a plume aloft) are skipped; false evaluates every group, with the same result.
    bool skipEmpty = true;
    LoopVariant variant = LoopVariant::kBest;
};

// The name of the loop variant that runs for `variant` on this processor.
[[nodiscard]] const char* loopVariantName(LoopVariant variant);

// Asked on the calling thread with the fraction done (0 to 1), a few times a second during a
// long computation; returns false to stop it.
using Progress = std::function<bool(double fraction)>;

// Hourly series of receptors, one after another.
using Series = std::vector<float, UninitializedAllocator<float>>;

// Hourly total concentration per location: result[location * hours + hour].
[[nodiscard]] Series hourlyConcentrations(const KernelProblem& problem, int threads);
// The same into `out`, whose memory is used again when it is large enough.
void hourlyConcentrations(const KernelProblem& problem, int threads, Series& out);

// The odour load per location: the percentile of its hourly concentrations. Locations are
// computed in blocks, all hours of a block and then its percentiles, so memory stays bounded
// however many locations there are.
[[nodiscard]] std::vector<double> odourLoads(const KernelProblem& problem, int threads);

// The same with progress; false when `progress` asked to stop (`loads` is then incomplete).
[[nodiscard]] bool odourLoads(const KernelProblem& problem, int threads, const Progress& progress,
                              std::vector<double>& loads);

// The same hourly concentrations by the double-precision plume formulas, one hour after another.
[[nodiscard]] std::vector<double> referenceHourlyConcentrations(const KernelProblem& problem);

}  // namespace zivirare
