/*
 * Classifies each valid hour of a series once: first calm, then variable, otherwise into a sector
 * by direction and a class by speed.
 */
#include "windrose.h"

#include <cmath>

namespace zivirare {

int roseSector(double direction) {
    // lround rounds halves away from zero, so 15 degrees goes to sector 1 and 350 goes to 0. -20
    // gives -1 % 12 = -1, corrected to 11.
    const long s = std::lround(direction / 30.0) % kRoseSectors;
    return static_cast<int>(s < 0 ? s + kRoseSectors : s);
}

int roseSpeedClass(double u10) {
    int c = 0;
    // A speed equal to a limit falls into the higher class: 2.0 gives class 1, 6.0 gives 3.
    while (c < static_cast<int>(kRoseSpeedLimits.size()) &&
           u10 >= kRoseSpeedLimits[static_cast<std::size_t>(c)]) {
        ++c;
    }
    return c;
}

WindRose windRose(const MeteoSeries& series) {
    WindRose rose;
    for (const MeteoHour& m : series.hours) {
        if (!m.valid) {
            continue;
        }
        ++rose.valid;
        if (m.calm) {
            ++rose.calm;
        } else if (m.variable) {
            ++rose.variable;
        } else {
            ++rose.counts[static_cast<std::size_t>(roseSector(m.direction))]
                         [static_cast<std::size_t>(roseSpeedClass(m.u10))];
        }
    }
    return rose;
}

}  // namespace zivirare
