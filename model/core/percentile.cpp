#include "percentile.h"

#include <algorithm>
#include <cmath>

namespace zivirare {

int64_t nearestRank(int64_t n, int percent) {
    // Whole-number arithmetic: 0.98 * n in floating point could land just above an integer.
    return std::max<int64_t>(1, (static_cast<int64_t>(percent) * n + 99) / 100);
}

float percentileInPlace(std::span<float> values, int percent) {
    if (values.empty()) {
        return 0.0f;
    }
    const auto k =
        static_cast<std::ptrdiff_t>(nearestRank(static_cast<int64_t>(values.size()), percent) - 1);
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[static_cast<std::size_t>(k)];
}

float percentileInPlace(std::span<float> values, int percent, std::vector<float>& scratch) {
    if (values.empty()) {
        return 0.0f;
    }
    const auto k =
        static_cast<std::size_t>(nearestRank(static_cast<int64_t>(values.size()), percent) - 1);
    // Without branches: every value is written, the count moves on for positive ones only.
    scratch.resize(values.size());
    std::size_t positive = 0, zero = 0;
    for (const float v : values) {
        scratch[positive] = v;
        positive += v > 0.0f ? 1 : 0;
        zero += v == 0.0f ? 1 : 0;
    }
    if (positive + zero != values.size()) {
        return percentileInPlace(values, percent);  // negative numbers or NaN: order them all
    }
    if (k < zero) {
        return 0.0f;
    }
    const std::size_t rest = k - zero;  // the rank among the positive values, from 0
    // Many values: a sample of every 16th positive value gives a threshold a little below the
    // value sought; only the values from there up are ordered. The check below tells whether the
    // sample was right (it nearly always is); otherwise all positive values are ordered.
    constexpr std::size_t kStride = 16;
    if (positive >= 4096) {
        const std::size_t samples = positive / kStride;
        for (std::size_t i = 0; i < samples; ++i) {
            values[i] = scratch[i * kStride];
        }
        const auto margin =
            static_cast<std::size_t>(3.0 * std::sqrt(static_cast<double>(samples)) + 8.0);
        const std::size_t at = std::min(rest / kStride, samples - 1) > margin
                                   ? std::min(rest / kStride, samples - 1) - margin
                                   : 0;
        const auto sampleBegin = values.begin();
        std::nth_element(sampleBegin, sampleBegin + static_cast<std::ptrdiff_t>(at),
                         sampleBegin + static_cast<std::ptrdiff_t>(samples));
        const float threshold = values[at];
        // The values from the threshold up into `values` (the sample is no longer needed);
        // scratch keeps all positive values for the case that the threshold was too high.
        std::size_t below = 0, kept = 0;
        for (std::size_t i = 0; i < positive; ++i) {
            const float v = scratch[i];
            values[kept] = v;
            kept += v >= threshold ? 1 : 0;
            below += v < threshold ? 1 : 0;
        }
        if (below <= rest) {
            const auto r = static_cast<std::ptrdiff_t>(rest - below);
            std::nth_element(values.begin(), values.begin() + r,
                             values.begin() + static_cast<std::ptrdiff_t>(kept));
            return values[static_cast<std::size_t>(r)];
        }
    }
    const auto r = static_cast<std::ptrdiff_t>(rest);
    std::nth_element(scratch.begin(), scratch.begin() + r,
                     scratch.begin() + static_cast<std::ptrdiff_t>(positive));
    return scratch[static_cast<std::size_t>(r)];
}

}  // namespace zivirare
