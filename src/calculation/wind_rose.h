#pragma once
// The wind rose of the weather a calculation used, in per cent of the valid hours: 12 sectors of
// 30 degrees by wind-speed class, with the calm and the variable hours apart. The hours are
// classified by the dispersion model's own code (its static core), exactly as for a run.

#include "calculation/meteo_choice.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace calculation {

inline constexpr int kWindRoseSectors = 12;
inline constexpr int kWindRoseClasses = 4;

struct WindRoseFigures {
    QString station;  // "Eindhoven", "Schiphol" or the station's number
    int firstYear = 0, lastYear = 0;
    bool synthetic = false;
    int64_t validHours = 0;
    // percent[sector][class]; sector s is centred on s * 30 degrees.
    std::array<std::array<double, kWindRoseClasses>, kWindRoseSectors> percent{};
    double calmPercent = 0;
    double variablePercent = 0;
    // "< 2 m/s", "2-4 m/s", "4-6 m/s", ">= 6 m/s"
    QStringList classNames;
};

// The figures of a weather file over whole years, or nothing with a Dutch reason in `error`
// (file missing, unreadable or malformed, no valid hour).
[[nodiscard]] std::optional<WindRoseFigures> windRoseOfFile(const QString& path, int firstYear,
                                                            int lastYear, QString& error);

// The model's data folders in the order they are searched: $ZIVIRARE_DATA when set, otherwise
// "zivirare-data" beside the program and in the library folder of an installation.
[[nodiscard]] QStringList weatherDataFolders();

// The weather file of a station ("Eindhoven", "Schiphol" in any letter case) for a choice, found
// in the data folders; empty with a reason when the station is unknown or the file is missing.
[[nodiscard]] QString weatherFilePath(const QString& station, MeteoChoice choice, QString& error);

// The wind rose of the weather a result was computed from, as its version line names it
// ("..., meteo Eindhoven 2011-2020"); nothing with a reason when the line names no weather the
// program ships.
[[nodiscard]] std::optional<WindRoseFigures> windRoseOfResult(const QString& versionLine,
                                                              QString& error);

// The title above the picture: "Windroos Eindhoven 2011–2020 (KNMI, gemeten)" or "Windroos
// Eindhoven 1995–1999 (synthetisch)".
[[nodiscard]] QString windRoseTitle(const WindRoseFigures& figures);

}  // namespace calculation
