#pragma once
// The weather of a calculation: the synthetic years 1995-1999 that the model's data folder has
// always held, or the hourly data measured by the KNMI at the station in 2011-2020. The choice
// picks the meteorological file and the period of "Param.dat"; it is kept in the settings file
// (section of the Calculation window, key "Meteo") and given on the command line by its value.
//
// What a result rests on is read back from the model's version line ("..., meteo Eindhoven
// 2011-2020", followed by "SYNTHETISCHE METEO" for generated data), so that a saved calculation
// says which weather it used without anything stored beside it.

#include "platform/settings_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace calculation {

enum class MeteoChoice {
    Synthetic1995,  // "1995-1999": the synthetic files, "Param.dat" as it always was
    Knmi2011,       // "2011-2020": the KNMI's hourly data of the station
};

inline constexpr std::array<MeteoChoice, 2> kMeteoChoices = {MeteoChoice::Synthetic1995,
                                                             MeteoChoice::Knmi2011};
inline const QString kMeteoSettingsKey = QStringLiteral("Meteo");

// The value in the settings file and on the command line: "1995-1999" or "2011-2020".
[[nodiscard]] QString meteoValue(MeteoChoice choice);
// The choice of a value (blanks around it ignored), or nothing for any other text.
[[nodiscard]] std::optional<MeteoChoice> meteoFromValue(QStringView value);
// The entry of the drop-down: "1995–1999 (synthetisch)" or "2011–2020 (KNMI, gemeten)".
[[nodiscard]] QString meteoLabel(MeteoChoice choice);

struct MeteoYears {
    int first = 0, last = 0;
};
[[nodiscard]] MeteoYears meteoYears(MeteoChoice choice);

// The meteorological file of a station for a choice, or an empty text for a station the model
// does not know. Letter case and trailing blanks are ignored; a leading blank is not.
[[nodiscard]] QString meteoFileFor(const QString& bedMeteo, MeteoChoice choice);

// The choice kept for the Calculation window (section "Berekenen"); 1995-1999 when nothing or
// something unknown is stored.
[[nodiscard]] MeteoChoice readMeteoChoice(const platform::SettingsFile& settings);
bool writeMeteoChoice(platform::SettingsFile& settings, MeteoChoice choice);

// ---- what a result rests on ---------------------------------------------------------------

// The weather named by a model's version line.
struct ResultWeather {
    bool named = false;      // the line names a station and years (a run's line, not the initial)
    bool synthetic = false;  // "SYNTHETISCHE METEO"
    QString station;         // "Eindhoven", "Schiphol" or the station's number
    int firstYear = 0, lastYear = 0;
};
[[nodiscard]] ResultWeather resultWeather(const QString& versionLine);

// The weather of a result in words: "Eindhoven 2011-2020, gemeten (KNMI)" or "Eindhoven
// 1995-1999, synthetisch"; empty when the line names none.
[[nodiscard]] QString resultWeatherText(const QString& versionLine);

inline const QString kSyntheticMeteoWarning =
    QStringLiteral("Let op: synthetische meteo, alleen voor demonstratie");
inline const QString kSyntheticRoughnessWarning =
    QStringLiteral("Let op: synthetisch ruwheidsbestand, alleen voor demonstratie");

// The warnings that go with a result: synthetic weather by its version line, and a roughness
// derived (not entered) from a grid recorded as synthetic.
[[nodiscard]] QStringList resultWarnings(const QString& versionLine, bool roughnessDerived,
                                         bool gridSynthetic);

// The attribution that measured KNMI data require wherever results from them are shown:
// "Meteorologische gegevens: KNMI, uurgegevens station 370 Eindhoven, 2011–2020 (CC BY 4.0)";
// empty for synthetic weather or a line that names no known station.
[[nodiscard]] QString knmiAttribution(const QString& versionLine);

}  // namespace calculation
