// The commands that draw: the report of a saved calculation, with its chart drawn off-screen, and
// the wind rose of a station's weather.

#include "calculation/meteo_choice.h"
#include "calculation/wind_rose.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "presentation/ui/saved_report.h"
#include "presentation/ui/wind_rose_picture.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

// Writes the report of the saved calculation named by the first argument (BER:ID) and prints the
// path it was written to; when idArgument yields no id, or the write reports failure, the command
// ends failed and prints no path.
int cmdReport(Context& c) {
    const auto id = idArgument(c, 0, "BER:ID");
    if (!id) {
        return kExitFailed;
    }
    // The current time comes from the context's clock, and --out is passed on as given, so
    // writeSavedReport decides what an absent value means.
    const auto result = presentation::ui::writeSavedReport(c.dictionary, *id, c.shell.glo.outputDir,
                                                           c.args.value(QStringLiteral("--out")),
                                                           c.sink, c.clock.now());
    if (!result.ok) {
        return kExitFailed;
    }
    c.out << result.path << '\n';
    return kExitDone;
}

int cmdWindroos(Context& c) {
    const QString station = c.args.value(QStringLiteral("--station"));
    const QString png = c.args.value(QStringLiteral("--png"));
    if (station.isEmpty() || png.isEmpty()) {
        complain(c, text::kGeefStationEnPng);
        return kExitFailed;
    }
    // The saved setting is used when the shell has settings, otherwise Synthetic1995; a --meteo
    // value overrides either, and a value meteoFromValue does not know fails, naming the value
    // given.
    calculation::MeteoChoice choice = c.shell.settings
                                          ? calculation::readMeteoChoice(*c.shell.settings)
                                          : calculation::MeteoChoice::Synthetic1995;
    if (c.args.has(QStringLiteral("--meteo"))) {
        const auto given = calculation::meteoFromValue(c.args.value(QStringLiteral("--meteo")));
        if (!given) {
            complain(c, text::kMeteoOnbekend.arg(c.args.value(QStringLiteral("--meteo"))));
            return kExitFailed;
        }
        choice = *given;
    }
    QString error;
    // weatherFilePath reports its problem through `error` with an empty path; windRoseOfFile is
    // then not called, so the text complained about is the one from weatherFilePath.
    const QString path = calculation::weatherFilePath(station, choice, error);
    const calculation::MeteoYears years = calculation::meteoYears(choice);
    const auto figures = path.isEmpty()
                             ? std::nullopt
                             : calculation::windRoseOfFile(path, years.first, years.last, error);
    if (!figures) {
        complain(c, error);
        return kExitFailed;
    }
    // The picture is saved before anything is printed, so a failed write leaves standard output
    // empty.
    if (!presentation::ui::windRoseImage(*figures).save(png, "PNG")) {
        complain(c, text::kPlaatjeNietGeschreven.arg(png));
        return kExitFailed;
    }
    // The figures as the picture shows them, per sector and class, in per cent.
    c.out << calculation::windRoseTitle(*figures) << '\n';
    c.out << text::kSector << '\t' << figures->classNames.join(QLatin1Char('\t')) << '\n';
    // One line per sector, labelled by s * 30: sector 3, for example, is printed as 90, followed
    // by one percentage per class.
    for (int s = 0; s < calculation::kWindRoseSectors; ++s) {
        c.out << s * 30;
        for (const double v : figures->percent[static_cast<size_t>(s)]) {
            c.out << '\t' << QString::number(v, 'f', 2);
        }
        c.out << '\n';
    }
    // The first arg fills %1 and %2 with the calm and variable percentages, the second fills %3
    // with the valid hours.
    c.out << text::kWindstilVeranderlijk
                 .arg(QString::number(figures->calmPercent, 'f', 2),
                      QString::number(figures->variablePercent, 'f', 2))
                 .arg(figures->validHours);
    c.out << QFileInfo(png).absoluteFilePath() << '\n';
    // Standard output is flushed first, so on a shared terminal the synthetic-weather warning on
    // stderr comes after the figures.
    if (figures->synthetic) {
        c.out.flush();
        std::fprintf(stderr, "%s\n", calculation::kSyntheticMeteoWarning.toUtf8().constData());
    }
    return kExitDone;
}

}  // namespace cli
