/*
 * Makes, copies and summarizes hourly weather files in the comma-separated column layout that
 * columnHeaderLine and formatHourLine define. synthesize draws five years of hours for a station
 * from a seeded splitmix64 generator, through four lag-correlated normal series for wind speed,
 * direction, cloud and temperature, so a station number always yields the same file. importHours
 * rewrites the hours of a parsed file that fall within a period, in period order. fileSpan gives
 * the time range of a parsed file, and statistics gives a text summary of its valid hours, calms,
 * wind rose and stability classes.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "boundary_layer.h"
#include "calendar.h"
#include "text.h"
#include "windrose.h"

namespace zivirare {

namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
public:
    // The seed is the whole state, so equal seeds give equal sequences.
    explicit Random(uint64_t seed) : m_state(seed) {}
    double uniform() {  // in (0, 1)
        // The top 53 bits, shifted by half a step, land strictly inside (0, 1): 0 maps to 2^-54
        // and the largest value to 1 - 2^-54, so normal() never takes the log of 0.
        return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53;
    }
    double normal() {
        // Box-Muller: two uniforms give one standard normal value; the second value the method
        // could give is discarded.
        const double u1 = uniform(), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t m_state;
};

// A standard normal series with lag-one correlation rho.
struct Persistent {
    // Starts at 0. The new draw is scaled by sqrt(1 - rho^2), so the variance stays 1 once the
    // series has settled; for rho 0.93 the draw weighs about 0.368.
    double rho, value = 0.0;
    double step(Random& r) {
        value = rho * value + std::sqrt(1.0 - rho * rho) * r.normal();
        return value;
    }
};

// kMissing is written as blanks of the field's width, which keeps the columns aligned.
std::string field(int32_t v, std::size_t width) {
    return text::padLeft(v == kMissing ? std::string() : std::to_string(v), width);
}

}  // namespace

std::string columnHeaderLine() {
    return "# STN,YYYYMMDD,   HH,   DD,   FH,    T,    N,    Q";
}

std::string formatHourLine(const RawHour& h) {
    return field(h.stn, 5) + "," + field(h.date, 8) + "," + field(h.hh, 5) + "," + field(h.dd, 5) +
           "," + field(h.fh, 5) + "," + field(h.t, 5) + "," + field(h.n, 5) + "," + field(h.q, 5);
}

std::string synthesize(int32_t station) {
    // Mean wind in m/s; any station other than 370 and 240 gets 4.3.
    const double meanWind = station == 370 ? 3.6 : station == 240 ? 5.0 : 4.3;
    constexpr double kShape = 1.8;
    // The daily and yearly factors and the hourly rounding take a few per cent off the mean.
    const double scale = 1.035 * meanWind / std::tgamma(1.0 + 1.0 / kShape);
    const auto position = stationPosition(station);
    // The seed depends only on the station, so every run for a station writes the same hours.
    Random random(0x5EED0000ull + static_cast<uint64_t>(station));
    // Lag-one correlations per hour: direction changes most slowly and speed fastest.
    Persistent speed{0.93}, direction{0.985}, cloud{0.97}, warmth{0.96};

    std::string out;
    // Five years, with 1996 a leap year, make 43 824 hours; the reservation allows roughly 50
    // bytes for each.
    out.reserve(44000 * 50);
    out +=
        "# SYNTHETISCH: gegenereerde uurgegevens, geen waarnemingen. Alleen voor demonstratie en "
        "tests.\r\n";
    out += "# Station " + std::to_string(station) + " (" + stationName(station) +
           "), 1995-1999, gemaakt door zivirare-meteo synth\r\n";
    out +=
        "# DD = windrichting (graden, 0 windstil, 990 veranderlijk); FH = uurgemiddelde "
        "windsnelheid (0.1 m/s);\r\n";
    out +=
        "# T = temperatuur (0.1 graden Celsius); N = bewolking (achtsten); Q = globale "
        "straling (J/cm2)\r\n";
    out += "#\r\n";
    out += columnHeaderLine() + "\r\n";
    out += "#\r\n";
    const int64_t first = calendar::daysFromCivil(1995, 1, 1);
    const int64_t last = calendar::daysFromCivil(1999, 12, 31);
    for (int64_t day = first; day <= last; ++day) {
        const auto date = calendar::civilFromDays(day);
        const int doy = calendar::dayOfYear(date.year, date.month, date.day);
        // season is 1 around day 15 and -1 half a year later; in winter it raises the wind by up
        // to 12 % and lowers the temperature by 7 degrees.
        const double season = std::cos(2.0 * std::numbers::pi * (doy - 15) / 365.25);
        for (int hh = 1; hh <= 24; ++hh) {
            // Each hour is taken at the middle of the hour before hh, so hour 1 is 0.5 UT; daily
            // is 1 at hourUt 15 and -1 at hourUt 3.
            const double hourUt = hh - 0.5;
            const double daily = std::sin(2.0 * std::numbers::pi * (hourUt - 9.0) / 24.0);
            RawHour h;
            h.stn = station;
            h.date = date.year * 10000 + date.month * 100 + date.day;
            h.hh = hh;
            // The correlated normal value is mapped to a uniform through the normal CDF, then to a
            // Weibull speed through the inverse CDF; log1p keeps precision for small u. A value of
            // 0 gives u 0.5 and the factor (-ln 0.5)^(1/1.8) ≈ 0.816: about 4.1 m/s at a scale of
            // 5.0, before the daily and seasonal factors.
            const double u = 0.5 * std::erfc(-speed.step(random) / std::numbers::sqrt2);
            const double v = scale * std::pow(-std::log1p(-u), 1.0 / kShape) * (1.0 + 0.2 * daily) *
                             (1.0 + 0.12 * season);
            h.fh = static_cast<int32_t>(std::lround(v * 10.0));
            // Light winds are often reported as calm.
            if (h.fh < 10 && random.uniform() < 0.4) {
                h.fh = 0;
            }
            // Directions centre on 225 degrees; fmod keeps the sign of its argument, hence the
            // correction for negative values.
            double dd = std::fmod(225.0 + 80.0 * direction.step(random), 360.0);
            if (dd < 0.0) {
                dd += 360.0;
            }
            int32_t ddRounded = static_cast<int32_t>(std::lround(dd / 10.0)) * 10;
            // 0 is reserved for calm, so a direction that rounds to 0 is written as 360; 3
            // degrees, for example, rounds to 0 and becomes 360.
            if (ddRounded == 0) {
                ddRounded = 360;
            }
            // Only hours up to 1.5 m/s can be variable, about 5 % of them, and the draw again
            // happens only under that condition. Calm wins over variable: fh 0 always gives dd 0.
            const bool variable = h.fh <= 15 && random.uniform() < 0.05;
            h.dd = h.fh == 0 ? 0 : variable ? 990 : ddRounded;
            // Cloud centres on 5.5 octas and is clamped to 0..8 before rounding; the unrounded
            // value also damps the daily temperature swing.
            const double octas = std::clamp(5.5 + 2.6 * cloud.step(random), 0.0, 8.0);
            h.n = static_cast<int32_t>(std::lround(octas));
            // Cloud shrinks the daily amplitude from 4 degrees under a clear sky to 1.6 degrees at
            // 8 octas.
            const double t = 10.0 - 7.0 * season + 4.0 * (1.0 - 0.6 * octas / 8.0) * daily +
                             2.0 * warmth.step(random);
            h.t = static_cast<int32_t>(std::lround(t * 10.0));
            const double elevation =
                solarElevation(date.year, doy, hh, position.latitude, position.longitude);
            const double k = estimatedRadiation(elevation, octas);
            // Multiplying by 3600 and dividing by 10^4 turns a value per second and per square
            // metre into an hourly sum per square centimetre, the J/cm2 of the header.
            h.q = static_cast<int32_t>(std::lround(k * 3600.0 / 1.0e4));
            out += formatHourLine(h);
            out += "\r\n";
        }
    }
    return out;
}

bool fileSpan(const MeteoFile& file, Period& span) {
    if (file.hours.empty()) {
        return false;
    }
    // Orders by date, then by hour; YYYYMMDD integers sort chronologically, and the divisions
    // below split 19950101 into 1995, 1 and 1.
    auto [firstIt, lastIt] =
        std::minmax_element(file.hours.begin(), file.hours.end(), [](const auto& a, const auto& b) {
            return a.date != b.date ? a.date < b.date : a.hh < b.hh;
        });
    span =
        Period{firstIt->date / 10000, firstIt->date / 100 % 100, firstIt->date % 100, firstIt->hh,
               lastIt->date / 10000,  lastIt->date / 100 % 100,  lastIt->date % 100,  lastIt->hh};
    return true;
}

std::string importHours(const MeteoFile& file, const Period& period, ImportReport& report) {
    report = ImportReport{};
    // One slot per hour of the period; a later line for the same hour overwrites an earlier one,
    // so the last occurrence counts.
    std::vector<const RawHour*> slot(static_cast<std::size_t>(period.hourCount()), nullptr);
    int32_t station = kMissing;
    for (const auto& h : file.hours) {
        // Hours outside the period get a negative index and are skipped.
        const int64_t i = period.indexOf(h.date, h.hh);
        if (i >= 0) {
            slot[static_cast<std::size_t>(i)] = &h;
            // The station is taken from the first line, in file order, that falls inside the
            // period.
            if (station == kMissing) {
                station = h.stn;
            }
        }
    }
    std::string out;
    for (const auto& line : file.header) {
        out += line;
        out += "\r\n";
    }
    out += "# Uurgegevens " + std::to_string(period.firstYear) + "-" +
           std::to_string(period.lastYear) + " van station " + stationName(station) +
           ", overgenomen door zivirare-meteo import\r\n";
    if (file.synthetic) {
        // A copy of generated data stays marked, so that no report passes it off as measured.
        out += "# SYNTHETISCH: overgenomen uit een gegenereerd bestand\r\n";
    }
    out += columnHeaderLine() + "\r\n";
    // Hours come out in period order whatever order the file had; empty slots are counted as
    // absent and not written.
    for (const RawHour* h : slot) {
        if (h == nullptr) {
            ++report.absent;
            continue;
        }
        ++report.copied;
        // Incomplete hours are still copied; only the count records that the direction or the
        // speed is missing.
        if (h->dd == kMissing || h->fh == kMissing) {
            ++report.incomplete;
        }
        out += formatHourLine(*h);
        out += "\r\n";
    }
    return out;
}

std::string statistics(const MeteoFile& file, double z0) {
    Period period{};
    // The period is the whole span of the file, from its earliest hour to its latest.
    if (!fileSpan(file, period)) {
        return "Geen uren in het bestand.\n";
    }
    const MeteoSeries series = buildSeries(file, period);
    const auto states = hourStates(series, z0);
    const WindRose rose = windRose(series);
    std::array<int64_t, kKlasseCount> classes{};
    double windSum = 0.0;
    // Only valid hours count for the mean wind and the classes; states[i] is read alongside
    // series.hours[i].
    for (std::size_t i = 0; i < series.hours.size(); ++i) {
        const auto& m = series.hours[i];
        if (!m.valid) {
            continue;
        }
        windSum += m.u10;
        ++classes[static_cast<std::size_t>(states[i].klasse)];
    }
    std::array<int64_t, kRoseSectors> sectors{};
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        // Each sector's total is the sum of that sector's inner counts in the rose.
        for (const int64_t n : rose.counts[s]) {
            sectors[s] += n;
        }
    }
    // At least 1, so a file without valid hours prints zeros instead of dividing by zero.
    const double valid = static_cast<double>(std::max<int64_t>(series.validCount, 1));
    const auto pct = [&](double n) { return text::formatFixed(100.0 * n / valid, 1) + " %"; };
    std::string out;
    out += "Station " + stationName(series.station) + (file.synthetic ? " (synthetisch)" : "") +
           ", " + std::to_string(period.firstYear) + "-" + std::to_string(period.lastYear) + "\n";
    out += "Uren: " + std::to_string(series.hours.size()) + ", geldig " +
           std::to_string(series.validCount) + ", ongeldig " + std::to_string(series.invalidCount) +
           "\n";
    out += "Bewolking (N) ontbrekend, aangevuld met de vorige waarde: " +
           std::to_string(series.missingCloudCount) + " uren\n";
    out += "Windstil: " + pct(static_cast<double>(series.calmCount)) +
           ", veranderlijk: " + pct(static_cast<double>(series.variableCount)) + "\n";
    out += "Gemiddelde wind: " + text::formatFixed(windSum / valid, 2) + " m/s\n";
    out += "Windroos (sector rond richting, waar de wind vandaan komt):\n";
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        // Sectors are labelled at s * 30 degrees: 0, 30, 60 and so on.
        out += text::padLeft(std::to_string(s * 30), 5) +
               " graden: " + pct(static_cast<double>(sectors[s])) + "\n";
    }
    out += "Stabiliteitsklassen bij z0 = " + text::formatGeneral(z0, 6) + " m:\n";
    for (int c = 0; c < kKlasseCount; ++c) {
        out += std::string("  ") + klasseLetter(static_cast<Klasse>(c)) + ": " +
               pct(static_cast<double>(classes[static_cast<std::size_t>(c)])) + "\n";
    }
    return out;
}

}  // namespace zivirare
