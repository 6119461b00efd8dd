#include "percentile.h"

#include <algorithm>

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
    const auto rest = static_cast<std::ptrdiff_t>(k - zero);
    std::nth_element(scratch.begin(), scratch.begin() + rest,
                     scratch.begin() + static_cast<std::ptrdiff_t>(positive));
    return scratch[static_cast<std::size_t>(rest)];
}

}  // namespace zivirare
