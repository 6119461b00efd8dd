/*
 * Computes the concentration of a Gaussian plume from one stack for one hour. plumeHour() derives
 * the wind at stack height, downwash, rise and building-wake flags once per stack, class and hour.
 * plumeSigmas() turns a downwind distance into spreads, which concentration() combines with the
 * mixing height. Sigma-z is a power law of the distance in km from per-class tables of segments
 * chosen by distance, and sigma-y is a tangent of a logarithm. downwind() first rotates a
 * source-to-receptor offset into wind coordinates.
 */
#include "plume.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zivirare {

namespace {

// An upper bound that no distance reaches, closing the last segment of each table.
constexpr double kInf = 1.0e30;

// Indexed by Klasse: the number of segments used, then for each segment its upper distance in km
// and a, b of sigma-z = a x^b.
constexpr SigmaZTable kSigmaZ[kKlasseCount] = {
    {8,
     {{{0.10, 122.800, 0.94470},
       {0.15, 158.080, 1.05420},
       {0.20, 170.220, 1.09320},
       {0.25, 179.520, 1.12620},
       {0.30, 217.410, 1.26440},
       {0.40, 258.890, 1.40940},
       {0.50, 346.750, 1.72830},
       {kInf, 453.850, 2.11660}}}},
    {3, {{{0.20, 90.673, 0.93198}, {0.40, 98.483, 0.98332}, {kInf, 109.300, 1.09710}}}},
    {1, {{{kInf, 61.141, 0.91465}}}},
    {6,
     {{{0.30, 34.459, 0.86974},
       {1.0, 32.093, 0.81066},
       {3.0, 32.093, 0.64403},
       {10.0, 33.504, 0.60486},
       {30.0, 36.650, 0.56589},
       {kInf, 44.053, 0.51179}}}},
    {9,
     {{{0.10, 24.260, 0.83660},
       {0.30, 23.331, 0.81956},
       {1.0, 21.628, 0.75660},
       {2.0, 21.628, 0.63077},
       {4.0, 22.534, 0.57154},
       {10.0, 24.703, 0.50527},
       {20.0, 26.970, 0.46713},
       {40.0, 35.420, 0.37615},
       {kInf, 47.618, 0.29592}}}},
    {10,
     {{{0.20, 15.209, 0.81558},
       {0.70, 14.457, 0.78407},
       {1.0, 13.953, 0.68465},
       {2.0, 13.953, 0.63227},
       {3.0, 14.823, 0.54503},
       {7.0, 16.187, 0.46490},
       {15.0, 17.836, 0.41507},
       {30.0, 22.651, 0.32681},
       {60.0, 27.074, 0.27436},
       {kInf, 34.219, 0.21716}}}},
};

constexpr SigmaYCoefficients kSigmaY[kKlasseCount] = {{24.1670, 2.5334}, {18.3330, 1.8096},
                                                      {12.5000, 1.0857}, {8.3330, 0.72382},
                                                      {6.2500, 0.54287}, {4.1667, 0.36191}};

constexpr double kWindExponent[kKlasseCount] = {0.07, 0.07, 0.10, 0.15, 0.35, 0.55};
constexpr double kPotentialGradient[kKlasseCount] = {0, 0, 0, 0, 0.020, 0.035};  // K/m

double sigmaZWith(const SigmaZSegment& s, double xKm) {
    // However far the distance, sigma-z is capped at 5000.
    return std::min(s.a * std::pow(xKm, s.b), 5000.0);
}

std::size_t segmentOf(const SigmaZTable& t, double xKm) {
    std::size_t k = 0;
    // A distance exactly on a bound stays in the lower segment; beyond every bound the last
    // segment is used.
    while (k + 1 < static_cast<std::size_t>(t.count) && xKm > t.segments[k].upperKm) {
        ++k;
    }
    return k;
}

// Stability parameter s = (g / T) d(theta)/dz of the stable classes.
double stability(Klasse k, double temperatureK) {
    return 9.80616 / temperatureK * kPotentialGradient[k];
}

}  // namespace

const SigmaZTable& sigmaZTable(Klasse k) {
    return kSigmaZ[k];
}

SigmaYCoefficients sigmaYCoefficients(Klasse k) {
    return kSigmaY[k];
}

double windExponent(Klasse k) {
    return kWindExponent[k];
}

double sigmaY(Klasse k, double xMetres) {
    const double x = xMetres / 1000.0;
    const auto [c, d] = kSigmaY[k];
    // The angle c - d ln x is in degrees, turned into radians by pi/180; x is in km and must be
    // positive for the logarithm.
    return 465.11628 * x * std::tan(0.017453293 * (c - d * std::log(x)));
}

double sigmaZ(Klasse k, double xMetres) {
    const double x = xMetres / 1000.0;
    const auto& t = kSigmaZ[k];
    return sigmaZWith(t.segments[segmentOf(t, x)], x);
}

WakeDistances wakeDistances(Klasse k, double buildingHeight) {
    WakeDistances w;
    // Without a building, both distances keep their defaults from WakeDistances.
    if (buildingHeight <= 0.0) {
        return w;
    }
    // sigma-y grows with x; halve the bracket on a log scale until it is tight.
    const double targetY = 0.819 * buildingHeight;
    // Bisection on a log scale: the starting ratio of 1e10 halves in logarithm each step, so about
    // 48 steps reach the 1e-13 tolerance, well within the cap of 200.
    double lo = 1.0e-3, hi = 1.0e7;  // m
    for (int i = 0; i < 200 && hi / lo > 1.0 + 1e-13; ++i) {
        const double mid = std::sqrt(lo * hi);
        (sigmaY(k, mid) < targetY ? lo : hi) = mid;
    }
    w.xY = std::sqrt(lo * hi);
    const auto& t = kSigmaZ[k];
    for (int s = 0; s < t.count; ++s) {
        const auto& seg = t.segments[static_cast<std::size_t>(s)];
        // Inverts a x^b = 1.2 hb for every segment and turns km into m; plumeSigmas() later picks
        // the segment that applies.
        w.xZ[static_cast<std::size_t>(s)] =
            1000.0 * std::pow(1.2 * buildingHeight / seg.a, 1.0 / seg.b);
    }
    return w;
}

namespace {

// The rise at a distance before the limit to the final rise: the cube root of `cube`; `none`
// without an exit flow.
struct RiseParts {
    double cube = 0.0;
    double finalRise = 0.0;
    bool none = true;
};

RiseParts riseParts(const Stack& stack, double us, Klasse k, double temperatureK, double xMetres) {
    const double v = stack.uittree, d = stack.diameter;
    RiseParts r;
    if (v <= 0.0 || d <= 0.0) {
        return r;
    }
    r.none = false;
    // The momentum limit; for example, d = 1, v = 10, us = 5 gives 6 m.
    r.finalRise = 3.0 * d * v / us;
    const double fm = v * v * d * d / 4.0;
    const double beta = 1.0 / 3.0 + us / v;
    // Stable classes, kE and beyond, bound the rise by the sine of the phase; the others grow it
    // linearly with distance.
    if (k >= kE) {
        const double rootS = std::sqrt(stability(k, temperatureK));
        // Beyond a quarter period of the stable oscillation the plume has reached its top.
        const double phase = std::min(xMetres * rootS / us, std::numbers::pi / 2.0);
        r.cube = 3.0 * fm * std::sin(phase) / (beta * beta * us * rootS);
    } else {
        r.cube = 3.0 * fm * xMetres / (beta * beta * us * us);
    }
    return r;
}

// Whether the rise is at most `limit`, without taking the cube root.
bool riseAtMost(const RiseParts& r, double limit) {
    if (r.none) {
        // Without an exit flow the rise is 0, which is within any non-negative limit.
        return limit >= 0.0;
    }
    // Comparing the cube with limit cubed gives the same answer as the cube root would.
    return r.finalRise <= limit || (limit >= 0.0 && r.cube <= limit * limit * limit);
}

}  // namespace

double riseAt(const Stack& stack, double us, Klasse k, double temperatureK, double xMetres) {
    const RiseParts r = riseParts(stack, us, k, temperatureK, xMetres);
    // The rise grows as the cube root until it reaches the momentum limit.
    return r.none ? 0.0 : std::min(std::cbrt(r.cube), r.finalRise);
}

PlumeRise plumeRise(const Stack& stack, Klasse k, double u10, double temperatureK) {
    PlumeRise p;
    const double hs = stack.hoogte, d = stack.diameter, v = stack.uittree;
    // The power law applies only above 10 m; hs = 40, u10 = 3 and exponent 0.07 give about 3.31.
    const double us = hs > 10.0 ? u10 * std::pow(hs / 10.0, kWindExponent[k]) : u10;
    // The floor of 1 keeps every division by u finite.
    p.windAtStack = std::max(us, 1.0);
    const double u = p.windAtStack;
    // Downwash cannot take the plume below the ground.
    p.stackAfterDownwash = v < 1.5 * u ? std::max(hs + 2.0 * d * (v / u - 1.5), 0.0) : hs;
    double rise = 3.0 * d * v / u;
    if (k >= kE && d > 0.0 && v > 0.0) {
        // The stable limit 1.5 cbrt(a) only where it lies below the momentum rise.
        const double fm = v * v * d * d / 4.0;
        const double a = fm / (u * std::sqrt(stability(k, temperatureK)));
        // 3.375 is 1.5 cubed, so this holds exactly when the momentum rise exceeds 1.5 cbrt(a).
        if (rise * rise * rise > 3.375 * a) {
            rise = std::min(rise, 1.5 * std::cbrt(a));
        }
    }
    p.rise = rise;
    p.effectiveHeight = p.stackAfterDownwash + rise;

    const double hb = stack.gebouwHoogte;
    if (hb > 0.0) {
        // The building's length is taken equal to its height.
        const double lb = hb;
        const double top = hb + 1.5 * lb;
        // The height of the plume at two building heights, compared without its cube root.
        const RiseParts atWake = riseParts(stack, u, k, temperatureK, 2.0 * hb);
        // A wake when the rise at 2 hb keeps the plume below hb + 1.5 lb, or when the stack stands
        // less than half a length above the roof.
        p.wake = (hs <= top && riseAtMost(atWake, top - hs)) || hs - hb < 0.5 * lb;
        // Never for a stack higher than 1.2 hb, since the limit is then negative.
        p.wakeY = p.wake && riseAtMost(atWake, 1.2 * hb - hs);
    }
    return p;
}

PlumeHour plumeHour(const Stack& stack, Klasse k, double u10, double temperatureK,
                    const WakeDistances* known) {
    const PlumeRise r = plumeRise(stack, k, u10, temperatureK);
    PlumeHour p;
    p.klasse = k;
    p.windAtStack = r.windAtStack;
    p.stackAfterDownwash = r.stackAfterDownwash;
    p.rise = r.rise;
    p.effectiveHeight = r.effectiveHeight;
    p.wake = r.wake;
    p.wakeY = r.wakeY;
    const double hb = stack.gebouwHoogte;
    if (hb > 0.0) {
        p.buildingLength = hb;
        if (p.wake) {
            // Distances passed in for the same class and building height spare the bisection.
            p.wakeDistances = known != nullptr ? *known : wakeDistances(k, hb);
        }
    }
    return p;
}

Sigmas plumeSigmas(const PlumeHour& p, double x) {
    const Klasse k = p.klasse;
    const double lb = p.buildingLength;
    if (p.wake) {
        // With lb = 10, x = 20 is treated as 30.
        x = std::max(x, 3.0 * lb);  // inside the cavity: as at its end
    }
    double sy = sigmaY(k, x);
    double sz = sigmaZ(k, x);
    if (p.wake) {
        const auto& w = p.wakeDistances;
        if (x < 10.0 * lb) {
            // Near wake: grows linearly from 0.7 lb at the cavity's end, never below the
            // undisturbed value.
            sz = std::max(0.7 * lb + 0.067 * (x - 3.0 * lb), sz);
            if (p.wakeY) {
                sy = std::max(0.35 * lb + 0.067 * (x - 3.0 * lb), sy);
            }
        } else {
            // Continue from the end of the near wake at a virtual distance; the wake never makes
            // the plume narrower than it would be without the building.
            const auto& t = kSigmaZ[k];
            std::size_t s = static_cast<std::size_t>(t.count) - 1;
            for (std::size_t i = 0; i < static_cast<std::size_t>(t.count); ++i) {
                // The distance shifted by the virtual offset of each segment; the first segment
                // containing it is used.
                const double arg = x + std::max(w.xZ[i] - 10.0 * lb, 0.0);
                if (arg <= 1000.0 * t.segments[i].upperKm) {
                    s = i;
                    break;
                }
            }
            sz = sigmaZWith(t.segments[s], (x + std::max(w.xZ[s] - 10.0 * lb, 0.0)) / 1000.0);
            if (p.wakeY) {
                sy = sigmaY(k, x + std::max(w.xY - 10.0 * lb, 0.0));
            }
        }
    }
    // rise/3.5 is added in quadrature to both spreads; a rise of 7 adds 2 in quadrature.
    const double r = p.rise / 3.5;
    return {std::sqrt(sy * sy + r * r), std::sqrt(sz * sz + r * r)};
}

double concentration(const PlumeHour& p, double zi, double x, double y, double q) {
    const bool lid = p.klasse <= kD;
    const double he = p.effectiveHeight;
    // Classes up to kD have a lid at zi; a plume above it contributes nothing.
    if (lid && he > zi) {
        return 0.0;
    }
    const Sigmas s = plumeSigmas(p, x);
    const double u = p.windAtStack;
    const double crosswind = std::exp(-y * y / (2.0 * s.y * s.y));
    // Once sigma-z exceeds 1.6 zi, the plume is taken as evenly mixed through zi.
    if (lid && s.z > 1.6 * zi) {
        return q / (std::sqrt(2.0 * std::numbers::pi) * u * s.y * zi) * crosswind;
    }
    const double inv = 1.0 / (2.0 * s.z * s.z);
    double vertical;
    if (!lid) {
        // Without a lid, only the ground reflects, doubling the term at ground level.
        vertical = 2.0 * std::exp(-he * he * inv);
    } else {
        vertical = 0.0;
        // Images at n = -4 .. 4 reflect from both the ground and the lid: 18 terms.
        for (int n = -4; n <= 4; ++n) {
            const double a = -he + 2.0 * n * zi, b = he + 2.0 * n * zi;
            vertical += std::exp(-a * a * inv) + std::exp(-b * b * inv);
        }
    }
    return q / (2.0 * std::numbers::pi * u * s.y * s.z) * crosswind * vertical;
}

bool downwind(double dx, double dy, double directionDeg, double maxDistance, double minDistance,
              double& x, double& y) {
    const double theta = directionDeg * std::numbers::pi / 180.0;
    const double sn = std::sin(theta), cs = std::cos(theta);
    // With direction 0, x = -dy, so receptors at negative dy lie downwind.
    x = -(dx * sn + dy * cs);
    y = dx * cs - dy * sn;
    // Upwind points, points within 1 m downwind and points beyond maxDistance are rejected, the
    // last by a comparison of squares.
    if (x < 1.0 || dx * dx + dy * dy > maxDistance * maxDistance) {
        return false;
    }
    x = std::max(x, minDistance);
    return true;
}

}  // namespace zivirare
