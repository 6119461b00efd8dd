/*
 * Turns a weather file into wind-rose percentages by parsing it and classifying its hours with the
 * model's own code. It also finds a station's weather file across the data folders, and maps a
 * result's version line to the shipped weather choice it names. windRoseOfResult chains
 * resultWeather, weatherFilePath and windRoseOfFile. Each step that fails writes its reason into
 * the shared `error` string and returns nothing.
 */
#include "calculation/wind_rose.h"

#include "calculation/messages.h"

#include "meteo.h"
#include "paths.h"
#include "windrose.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calculation {

// The figures copy the model's rose arrays index by index, so their sizes must agree. A mismatch
// stops the build instead of reading out of range.
static_assert(kWindRoseSectors == zivirare::kRoseSectors &&
              kWindRoseClasses == zivirare::kRoseSpeedClasses);

std::optional<WindRoseFigures> windRoseOfFile(const QString& path, int firstYear, int lastYear,
                                              QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = calculation::text::kMeteoNietLeesbaar.arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    zivirare::RunLog log;
    zivirare::MeteoFile meteo;
    if (zivirare::parseMeteo(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             QFileInfo(path).fileName().toStdString(), meteo,
                             log) != zivirare::MeteoStatus::kOk) {
        // The reason comes from the parser's last log line, or is empty when the parser logged
        // nothing.
        error = calculation::text::kMeteoOnleesbaar.arg(
            QDir::toNativeSeparators(path),
            log.lines().empty() ? QString() : QString::fromStdString(log.lines().back()));
        return std::nullopt;
    }
    // The period runs from hour 1 of 1 January of firstYear to hour 24 of 31 December of lastYear.
    const zivirare::Period period{firstYear, 1, 1, 1, lastYear, 12, 31, 24};
    const zivirare::MeteoSeries series = zivirare::buildSeries(meteo, period);
    const zivirare::WindRose rose = zivirare::windRose(series);
    // With no valid hour, every division below would be by zero, so this case returns a reason
    // instead.
    if (rose.valid == 0) {
        error = calculation::text::kMeteoGeenUren.arg(QDir::toNativeSeparators(path))
                    .arg(firstYear)
                    .arg(lastYear);
        return std::nullopt;
    }
    WindRoseFigures figures;
    figures.station = QString::fromStdString(zivirare::stationName(series.station));
    figures.firstYear = firstYear;
    figures.lastYear = lastYear;
    figures.synthetic = series.synthetic;
    figures.validHours = rose.valid;
    // Every share is taken of the valid hours, and so are calm and variable. For example, 876
    // counts in one sector and class out of 8760 valid hours give 10.0.
    const double valid = static_cast<double>(rose.valid);
    for (int s = 0; s < kWindRoseSectors; ++s) {
        for (int c = 0; c < kWindRoseClasses; ++c) {
            figures.percent[static_cast<size_t>(s)][static_cast<size_t>(c)] =
                100.0 *
                static_cast<double>(rose.counts[static_cast<size_t>(s)][static_cast<size_t>(c)]) /
                valid;
        }
    }
    figures.calmPercent = 100.0 * static_cast<double>(rose.calm) / valid;
    figures.variablePercent = 100.0 * static_cast<double>(rose.variable) / valid;
    QString previous;
    // The first limit gives "< L m/s", each later limit gives "previous–L m/s", and a final "≥
    // last" closes the list. Limits 2, 4 and 6 therefore yield four names, one more than there are
    // limits.
    for (const double limit : zivirare::kRoseSpeedLimits) {
        const QString at = QString::number(limit);
        figures.classNames.append(previous.isEmpty()
                                      ? QStringLiteral("< %1 m/s").arg(at)
                                      : QStringLiteral("%1\u2013%2 m/s").arg(previous, at));
        previous = at;
    }
    figures.classNames.append(QStringLiteral("\u2265 %1 m/s").arg(previous));
    return figures;
}

QStringList weatherDataFolders() {
    // A set ZIVIRARE_DATA replaces all the other folders instead of being searched first.
    const QString fromEnvironment = qEnvironmentVariable("ZIVIRARE_DATA");
    if (!fromEnvironment.isEmpty()) {
        return {fromEnvironment};
    }
    QStringList folders;
    const QString beside = QString::fromStdString(zivirare::dataDir());
    if (!beside.isEmpty()) {
        folders.append(beside);
    }
    // The folders relative to the program need an application object. Without one, only the
    // model's own data folder is listed.
    if (QCoreApplication::instance() != nullptr) {
        const QString app = QCoreApplication::applicationDirPath();
        folders.append(app + QStringLiteral("/zivirare-data"));
        folders.append(QDir::cleanPath(app + QStringLiteral("/../lib/zivirare-data")));
    }
    // Removes repeats, such as the model's folder being the one beside the program. The first
    // occurrence keeps its place in the search order.
    folders.removeDuplicates();
    return folders;
}

QString weatherFilePath(const QString& station, MeteoChoice choice, QString& error) {
    // An empty file name means the station is unknown for this choice.
    const QString name = meteoFileFor(station, choice);
    if (name.isEmpty()) {
        error = calculation::text::kOnbekendStation.arg(station);
        return {};
    }
    const QStringList folders = weatherDataFolders();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        // The first folder, in search order, that holds the name as a regular file wins.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    error = calculation::text::kMeteoNietGevonden.arg(name, folders.join(QStringLiteral(", ")));
    return {};
}

std::optional<WindRoseFigures> windRoseOfResult(const QString& versionLine, QString& error) {
    const ResultWeather weather = resultWeather(versionLine);
    std::optional<MeteoChoice> choice;
    for (const MeteoChoice c : kMeteoChoices) {
        const MeteoYears years = meteoYears(c);
        // A choice matches only when the line names weather and both years are equal. A later
        // match overwrites an earlier one, so the last matching choice in kMeteoChoices is used.
        if (weather.named && weather.firstYear == years.first && weather.lastYear == years.last) {
            choice = c;
        }
    }
    if (!choice) {
        error = calculation::text::kGeenMeteoInVersie;
        return std::nullopt;
    }
    const QString path = weatherFilePath(weather.station, *choice, error);
    // weatherFilePath has already written the reason into `error`.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const MeteoYears years = meteoYears(*choice);
    return windRoseOfFile(path, years.first, years.last, error);
}

QString windRoseTitle(const WindRoseFigures& figures) {
    return QStringLiteral("Windroos %1 %2\u2013%3 %4")
        .arg(figures.station)
        .arg(figures.firstYear)
        .arg(figures.lastYear)
        .arg(figures.synthetic ? QStringLiteral("(synthetisch)")
                               : QStringLiteral("(KNMI, gemeten)"));
}

}  // namespace calculation
