#pragma once
// The wind rose of a weather series: the valid hours by the sector the wind comes from (12
// sectors of 30 degrees, the first centred on north) and by wind-speed class, with the calm and
// the variable hours apart. It counts the hours exactly as the model classifies them for a run
// (buildSeries), so a picture of it shows the weather the loads were computed from.

#include <array>
#include <cstdint>

#include "meteo.h"

namespace zivirare {

inline constexpr int kRoseSectors = 12;
// Upper limits of the speed classes in m/s: < 2, 2-4, 4-6, >= 6.
inline constexpr std::array<double, 3> kRoseSpeedLimits = {2.0, 4.0, 6.0};
inline constexpr int kRoseSpeedClasses = static_cast<int>(kRoseSpeedLimits.size()) + 1;

struct WindRose {
    // counts[sector][speed class]; sector s is centred on s * 30 degrees.
    std::array<std::array<int64_t, kRoseSpeedClasses>, kRoseSectors> counts{};
    int64_t calm = 0;      // FH = 0 or DD = 0
    int64_t variable = 0;  // DD = 990 with wind
    int64_t valid = 0;     // every valid hour: the sectors, the calm and the variable ones
};

// The sector of a direction in degrees (where the wind comes from).
[[nodiscard]] int roseSector(double direction);
// The speed class of a wind speed in m/s.
[[nodiscard]] int roseSpeedClass(double u10);

[[nodiscard]] WindRose windRose(const MeteoSeries& series);

}  // namespace zivirare
