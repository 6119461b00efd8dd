/*
 * Maps the weather choice to and from its settings value, its drop-down label, its years and a
 * station's meteorological file, and keeps it in the settings file. It also reads the model's
 * version line back through one regular expression. resultWeather is the single parser;
 * resultWeatherText, resultWarnings and knmiAttribution each build their text from its result.
 */
#include "calculation/meteo_choice.h"

#include "platform/text.h"
#include "shell/window_ids.h"

#include <QRegularExpression>

namespace calculation {

namespace {

// One entry per station the model knows; number goes into the measured file's name and into the
// attribution.
struct Station {
    const char* name;  // BED:METEO in capitals, and as the version line names it
    int number;
    const char* syntheticFile;
};
constexpr std::array<Station, 2> kStations = {
    {{"Eindhoven", 370, "mixeindhoven9599.dat"}, {"Schiphol", 240, "mixschiphol9599.dat"}}};

const QString kEnDash = QStringLiteral("\u2013");

}  // namespace

QString meteoValue(MeteoChoice choice) {
    return choice == MeteoChoice::Knmi2011 ? QStringLiteral("2011-2020")
                                           : QStringLiteral("1995-1999");
}

std::optional<MeteoChoice> meteoFromValue(QStringView value) {
    const QStringView v = value.trimmed();
    for (const MeteoChoice choice : kMeteoChoices) {
        if (v == meteoValue(choice)) {
            return choice;
        }
    }
    return std::nullopt;
}

QString meteoLabel(MeteoChoice choice) {
    return choice == MeteoChoice::Knmi2011 ? QStringLiteral("2011\u20132020 (KNMI, gemeten)")
                                           : QStringLiteral("1995\u20131999 (synthetisch)");
}

MeteoYears meteoYears(MeteoChoice choice) {
    return choice == MeteoChoice::Knmi2011 ? MeteoYears{2011, 2020} : MeteoYears{1995, 1999};
}

QString meteoFileFor(const QString& bedMeteo, MeteoChoice choice) {
    const QString station = platform::trimRight(bedMeteo).toUpper();
    for (const Station& s : kStations) {
        // Trailing blanks are removed and case is ignored, so "eindhoven  " matches and Knmi2011
        // gives "uurgeg_370_2011-2020.txt".
        if (station == QString::fromLatin1(s.name).toUpper()) {
            return choice == MeteoChoice::Knmi2011
                       ? QStringLiteral("uurgeg_%1_2011-2020.txt").arg(s.number)
                       : QLatin1String(s.syntheticFile);
        }
    }
    return {};
}

MeteoChoice readMeteoChoice(const platform::SettingsFile& settings) {
    const auto stored = settings.value(shell::windows::kBerekenen.section, kMeteoSettingsKey);
    // A missing key and an unrecognised value both fall back to the synthetic years.
    if (!stored) {
        return MeteoChoice::Synthetic1995;
    }
    return meteoFromValue(*stored).value_or(MeteoChoice::Synthetic1995);
}

bool writeMeteoChoice(platform::SettingsFile& settings, MeteoChoice choice) {
    return settings.setValue(shell::windows::kBerekenen.section, kMeteoSettingsKey,
                             meteoValue(choice));
}

ResultWeather resultWeather(const QString& versionLine) {
    // Anchored at the end of the line, allowing trailing blanks. ", meteo Schiphol 1995-1999
    // SYNTHETISCHE METEO" gives station "Schiphol", years 1995 and 1999, and synthetic.
    static const QRegularExpression named(
        QStringLiteral(", meteo (\\S+) (\\d{4})-(\\d{4})( SYNTHETISCHE METEO)?\\s*$"));
    ResultWeather weather;
    const auto match = named.match(versionLine);
    // The marker is searched in the whole line whether or not the pattern matches, so a line
    // naming no station can still raise the synthetic-weather warning.
    weather.synthetic = versionLine.contains(QLatin1String("SYNTHETISCHE METEO"));
    if (match.hasMatch()) {
        weather.named = true;
        weather.station = match.captured(1);
        weather.firstYear = match.captured(2).toInt();
        weather.lastYear = match.captured(3).toInt();
    }
    return weather;
}

QString resultWeatherText(const QString& versionLine) {
    const ResultWeather weather = resultWeather(versionLine);
    if (!weather.named) {
        return {};
    }
    // Synthetic wins first; otherwise "(KNMI)" is added only when knmiAttribution finds a known
    // station name.
    return QStringLiteral("%1 %2-%3, %4")
        .arg(weather.station)
        .arg(weather.firstYear)
        .arg(weather.lastYear)
        .arg(weather.synthetic                        ? QStringLiteral("synthetisch")
             : knmiAttribution(versionLine).isEmpty() ? QStringLiteral("gemeten")
                                                      : QStringLiteral("gemeten (KNMI)"));
}

QStringList resultWarnings(const QString& versionLine, bool roughnessDerived, bool gridSynthetic) {
    QStringList warnings;
    if (resultWeather(versionLine).synthetic) {
        warnings.append(kSyntheticMeteoWarning);
    }
    if (roughnessDerived && gridSynthetic) {
        warnings.append(kSyntheticRoughnessWarning);
    }
    return warnings;
}

QString knmiAttribution(const QString& versionLine) {
    const ResultWeather weather = resultWeather(versionLine);
    if (!weather.named || weather.synthetic) {
        return {};
    }
    for (const Station& s : kStations) {
        // The comparison is exact and case-sensitive, so a station given by number or in other
        // capitals yields no attribution.
        if (weather.station == QLatin1String(s.name)) {
            return QStringLiteral(
                       "Meteorologische gegevens: KNMI, uurgegevens station %1 %2, "
                       "%3%4%5 (CC BY 4.0)")
                .arg(s.number)
                .arg(weather.station)
                .arg(weather.firstYear)
                .arg(kEnDash)
                .arg(weather.lastYear);
        }
    }
    return {};
}

}  // namespace calculation
