// Commands of the calculation: calc, roughness, import-roughness, demo-roughness and saved.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <memory>

#include "calculation/berekenen.h"
#include "calculation/cli_report.h"
#include "calculation/gis_export.h"
#include "calculation/messages.h"
#include "calculation/roughness.h"
#include "calculation/roughness_grid.h"
#include "calculation/roughness_import.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "definitions/messages.h"
#include "platform/model_library.h"

namespace cli {
namespace {

// Commands that read, open, import into or check the roughness file all take its path from here,
// so they all act on the same file.
QString gridPath(Context& c) {
    return c.dictionary.pathOf(store::FileId::RUWHEID);
}

// Callers dereference the returned pointer straight away.
std::unique_ptr<calculation::RoughnessGrid> openGrid(Context& c) {
    return calculation::RoughnessGrid::open(gridPath(c), c.shell.errors);
}

// Parses one corner of the rectangle for "roughness". QStringList::value returns an empty text
// past the end of the list, and toInt fails on it, so a missing argument gets the same message as
// "12.5" or "abc".
std::optional<int32_t> coordinate(Context& c, qsizetype index) {
    bool ok = false;
    const int32_t value = c.args.positional.value(index).toInt(&ok);
    if (!ok) {
        complain(c,
                 QStringLiteral("Geef XBOTTUM YBOTTUM XTOP YTOP als gehele getallen in meters."));
        return std::nullopt;
    }
    return value;
}

// The weather of --meteo, else the choice kept for the Calculation window, else 1995-1999;
// nothing after a message for a value that is neither.
std::optional<calculation::MeteoChoice> meteoOption(Context& c) {
    // Without --meteo the saved choice is used when the shell has settings. When it has none,
    // Synthetic1995 is used, and nothing is refused.
    if (!c.args.has(QStringLiteral("--meteo"))) {
        return c.shell.settings ? calculation::readMeteoChoice(*c.shell.settings)
                                : calculation::MeteoChoice::Synthetic1995;
    }
    // An unknown value returns the empty optional unchanged after the message, so the caller stops
    // at the first bad option.
    const auto choice = calculation::meteoFromValue(c.args.value(QStringLiteral("--meteo")));
    if (!choice) {
        complain(c, QStringLiteral("--meteo kent alleen 1995-1999 (synthetisch) en 2011-2020 "
                                   "(KNMI, gemeten), niet \"%1\".")
                        .arg(c.args.value(QStringLiteral("--meteo"))));
    }
    return choice;
}

// Copies only the three working locations from the shell's globals; the rest of CalculationPaths
// keeps its defaults.
calculation::CalculationPaths paths(Context& c) {
    calculation::CalculationPaths p;
    p.inputDir = c.shell.glo.inputDir;
    p.outputDir = c.shell.glo.outputDir;
    p.resultsFile = c.shell.glo.resultsFile;
    return p;
}

// A number option in metres, or nullopt after a message.
std::optional<double> metres(Context& c, const QString& option, double fallback) {
    // An absent option is not an error: the fallback is returned, for example 25 for --stap.
    if (!c.args.has(option)) {
        return fallback;
    }
    QString text = c.args.value(option);
    // A Dutch decimal comma is accepted: "25,5" becomes "25.5" and reads as 25.5. Only the format
    // is checked here; no range is enforced.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        complain(c,
                 QStringLiteral("%1 verwacht een getal in meters, bijvoorbeeld 25.").arg(option));
        return std::nullopt;
    }
    return value;
}

// The request of "calc" and "grid" from the command line; nullopt after a message.
std::optional<calculation::CalcRequest> calcRequest(Context& c, bool withGrid) {
    // Options are checked in a fixed order (ID, --ruwheid, --meteo, then the grid options). The
    // first one that fails gives its message and ends the request, so one run shows at most one
    // complaint.
    const auto id = idArgument(c, 0, "het ID van het bedrijf");
    if (!id) {
        return std::nullopt;
    }
    calculation::CalcRequest request;
    request.bedId = *id;
    // "--ruwheid 0,25" is read as 0.25. No range is checked here. Without the option, eigenRuwheid
    // keeps its default, which presumably means "derive the roughness".
    if (c.args.has(QStringLiteral("--ruwheid"))) {
        bool ok = false;
        QString text = c.args.value(QStringLiteral("--ruwheid"));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        const double r = text.toDouble(&ok);
        if (!ok) {
            complain(c, QStringLiteral("--ruwheid verwacht een getal, bijvoorbeeld 0.25."));
            return std::nullopt;
        }
        request.eigenRuwheid = r;
    }
    if (c.args.has(QStringLiteral("--save"))) {
        request.saveName = c.args.value(QStringLiteral("--save"));
    }
    // --meteo is read after the other options, so a bad --ruwheid or ID is reported before a bad
    // weather value.
    const auto meteo = meteoOption(c);
    if (!meteo) {
        return std::nullopt;
    }
    request.meteo = *meteo;
    // A grid is requested for the "grid" command (withGrid) or for calc with --contouren; only
    // then are --stap, --marge and --niveaus read.
    if (withGrid || c.args.has(QStringLiteral("--contouren"))) {
        const auto stap = metres(c, QStringLiteral("--stap"), calculation::kGridSpacingDefault);
        // --marge is parsed only when --stap succeeded. A failed --stap leaves marge empty, so the
        // single check below covers both options and gives only one message.
        const auto marge =
            stap ? metres(c, QStringLiteral("--marge"), calculation::kGridMarginDefault)
                 : std::nullopt;
        if (!marge) {
            return std::nullopt;
        }
        // Both values are known to be present here, because marge is set only after stap parsed.
        request.grid = calculation::GridRequest{*stap, *marge};
        // Without --niveaus, request.levels is left unset, for the calculation to choose its own
        // levels.
        if (c.args.has(QStringLiteral("--niveaus"))) {
            QString error;
            const auto levels =
                calculation::parseContourLevels(c.args.value(QStringLiteral("--niveaus")), &error);
            if (!levels) {
                complain(c, QStringLiteral("--niveaus: %1").arg(error));
                return std::nullopt;
            }
            request.levels = *levels;
        }
    } else if (c.args.has(QStringLiteral("--stap")) || c.args.has(QStringLiteral("--marge")) ||
               c.args.has(QStringLiteral("--niveaus"))) {
        complain(c, QStringLiteral("--stap, --marge en --niveaus horen bij --contouren."));
        return std::nullopt;
    }
    return request;
}

// Maps the outcome to the process exit code listed in the help. A Calculated run can still fail. A
// grid that did not finish gives 2 when its code is negative (model failure), else 1. A --save
// that got no BER id (berId 0) gives 1. Saved with, say, 3 refused frozen points gives 6;
// otherwise 0.
int exitCode(const calculation::CalcOutcome& outcome, const calculation::CalcRequest& request) {
    switch (outcome.result) {
        case calculation::StartResult::Calculated:
            if (outcome.grid && outcome.grid->status != calculation::GridStatus::Done) {
                return outcome.grid->code < 0 ? kExitModelFailed : kExitFailed;
            }
            if (request.saveName && outcome.berId == 0) {
                return kExitFailed;
            }
            return outcome.frozen.refused > 0 ? kExitIncomplete : kExitDone;
        case calculation::StartResult::WorkDirBusy:
            return kExitWorkDirBusy;
        case calculation::StartResult::InputFailed:
        case calculation::StartResult::ResultsFailed:
            return kExitFilesFailed;
        case calculation::StartResult::RoughnessRefused:
            return kExitRoughnessRefused;
        case calculation::StartResult::ModelFailed:
            return kExitModelFailed;
        case calculation::StartResult::ModelMissing:
            return kExitFailed;
    }
    // Reached only for a value outside the enumerators handled above; it is treated as a plain
    // failure.
    return kExitFailed;
}

std::optional<calculation::CalcOutcome> runRequest(Context& c, calculation::CalcRequest& request) {
    // The wait for a busy working directory defaults to the library constant and is given in
    // milliseconds; --wacht is in seconds.
    int waitMs = calculation::kWorkDirWaitMs;
    if (c.args.has(QStringLiteral("--wacht"))) {
        bool ok = false;
        const double seconds = c.args.value(QStringLiteral("--wacht")).toDouble(&ok);
        // Written as !(a && b) so that NaN, for which every comparison is false, is refused along
        // with negatives and values over a day.
        if (!ok || !(seconds >= 0 && seconds <= 24 * 3600)) {
            complain(c, QStringLiteral("--wacht verwacht een aantal seconden, 0 tot 86400."));
            return std::nullopt;
        }
        // For example, "--wacht 1.5" gives 1500 ms, and the maximum of 86400 s gives 86,400,000
        // ms, which fits in an int.
        waitMs = static_cast<int>(seconds * 1000);
    }
    // When the model library cannot be loaded, ping stays empty and request.pingGrid keeps its
    // default. The calculation is still run, with modelMissingText set so it can report why.
    platform::ModelLibrary model;
    std::function<int32_t(int32_t*)> ping;
    if (model.load()) {
        ping = model.ping();
        // The grid entry point is optional: a library without it still serves plain calculations.
        if (model.pingGrid() != nullptr) {
            request.pingGrid = model.pingGrid();
        }
    }
    auto grid = openGrid(c);
    // services holds a reference to *grid, so grid must outlive runCalc; both are locals of this
    // function.
    calculation::BerekenenServices services(*grid, c.sink, c.clock, paths(c), ping);
    if (!model.isLoaded()) {
        services.modelMissingText = model.errorText();
    }
    services.workDirWaitMs = waitMs;
    // The lambda captures services by reference, so it is only valid while runCalc runs inside
    // this function. waitMs / 1000 is an integer division: 1500 ms is shown as 1 second.
    services.waitingForWorkDir = [&services, waitMs] {
        std::fprintf(stderr, "%s\n",
                     calculation::text::kWachtOpWerkdirectory
                         .arg(QDir::toNativeSeparators(services.paths.inputDir.trimmed()))
                         .arg(waitMs / 1000)
                         .toUtf8()
                         .constData());
        // stderr is flushed so the waiting notice appears while the process is still waiting.
        std::fflush(stderr);
    };
    calculation::CalcOutcome outcome = calculation::runCalc(c.dictionary, services, request);
    // An unknown company is reported here, and the caller then exits with 1 without printing any
    // result.
    if (!outcome.companyFound) {
        complain(c, definitions::kGeenBedrijfMetId.arg(request.bedId));
        return std::nullopt;
    }
    return outcome;
}

// Warnings about the calculation state are printed only for a calculation that ran. c.out is
// flushed first, so on a shared terminal the result text comes before the warnings.
void sayWarnings(Context& c, const calculation::CalcOutcome& outcome) {
    if (outcome.result == calculation::StartResult::Calculated) {
        c.out.flush();
        for (const QString& warning : calculation::stateWarnings(outcome.state)) {
            std::fprintf(stderr, "%s\n", warning.toUtf8().constData());
        }
    }
}

}  // namespace

// calc runs in order: request, run, the result as text or JSON on stdout, warnings on stderr, then
// the exit code from exitCode.
int cmdCalc(Context& c) {
    auto request = calcRequest(c, false);
    if (!request) {
        return kExitFailed;
    }
    const auto outcome = runRequest(c, *request);
    if (!outcome) {
        return kExitFailed;
    }
    if (c.args.has(QStringLiteral("--json"))) {
        c.out << QString::fromUtf8(
            QJsonDocument(calculation::calcJson(*outcome)).toJson(QJsonDocument::Indented));
    } else {
        c.out << calculation::calcText(*outcome);
    }
    sayWarnings(c, *outcome);
    return exitCode(*outcome, *request);
}

// The output extension is checked before anything is calculated, so a wrong --uit costs no model
// run. An absent --uit gives an empty path to exportFormatOf.
int cmdGrid(Context& c) {
    const QString path = c.args.value(QStringLiteral("--uit"));
    if (!calculation::exportFormatOf(path)) {
        complain(c, QStringLiteral("--uit BESTAND: de extensie kiest het formaat: .gpkg, "
                                   ".geojson, .shp, .kml, .tif of .asc."));
        return kExitFailed;
    }
    // withGrid is true, so --stap and --marge are always read, with the defaults when absent.
    auto request = calcRequest(c, true);
    if (!request) {
        return kExitFailed;
    }
    const auto outcome = runRequest(c, *request);
    if (!outcome) {
        return kExitFailed;
    }
    sayWarnings(c, *outcome);
    // A run without a finished grid writes nothing, and its exit code comes from exitCode.
    if (outcome->result != calculation::StartResult::Calculated || !outcome->grid ||
        outcome->grid->status != calculation::GridStatus::Done) {
        return exitCode(*outcome, *request);
    }
    // The grid summary is printed before the export, so it is on stdout even when writing the file
    // fails.
    c.out << calculation::gridText(outcome->grid->grid, outcome->grid->contours);
    const calculation::ExportResult written = calculation::exportMap(
        path, outcome->grid->grid, outcome->grid->contours, outcome->state.gridq);
    if (!written.ok) {
        complain(c, written.error);
        return kExitFailed;
    }
    // One export can write several files; each one is named on its own line.
    for (const QString& file : written.files) {
        c.out << QStringLiteral("Geschreven: %1\n").arg(QDir::toNativeSeparators(file));
    }
    return kExitDone;
}

int cmdRoughness(Context& c) {
    // Exactly four numbers are needed: the lower-left and upper-right corners of the rectangle.
    if (c.args.positional.size() != 4) {
        complain(c, QStringLiteral("Gebruik: roughness XBOTTUM YBOTTUM XTOP YTOP"));
        return kExitFailed;
    }
    // Each coordinate is parsed only when the previous one succeeded, so at most one message is
    // shown; a failure anywhere leaves yt empty.
    const auto xb = coordinate(c, 0);
    const auto yb = xb ? coordinate(c, 1) : std::nullopt;
    const auto xt = yb ? coordinate(c, 2) : std::nullopt;
    const auto yt = xt ? coordinate(c, 3) : std::nullopt;
    if (!yt) {
        return kExitFailed;
    }
    auto grid = openGrid(c);
    const double r = calculation::getRoughness(*grid, c.sink, *xb, *yb, *xt, *yt);
    // The result is printed with 15 significant digits, for example 0.123456789012345.
    c.out << QString::number(r, 'g', 15) << '\n';
    return kExitDone;
}

int cmdImportRoughness(Context& c) {
    const QString path = c.args.positional.value(0);
    if (path.isEmpty()) {
        complain(c, text::kGeefRuwheidsbestand);
        return kExitFailed;
    }
    // The ESRI ASCII grid is imported into the roughness file at gridPath. The result's message is
    // the error text on failure, or the confirmation printed on stdout.
    const auto result = calculation::importEsriAsciiGrid(path, gridPath(c));
    if (!result.ok) {
        complain(c, result.message);
        return kExitFailed;
    }
    c.out << result.message << '\n';
    return kExitDone;
}

int cmdDemoRoughness(Context& c) {
    // Writes a synthetic demonstration grid into the same file that import-roughness fills.
    const auto result = calculation::writeDemoRoughness(gridPath(c));
    if (!result.ok) {
        complain(c, result.message);
        return kExitFailed;
    }
    c.out << result.message << '\n';
    return kExitDone;
}

int cmdSavedList(Context& c) {
    const auto id = idArgument(c, 0, "het ID van het bedrijf");
    if (!id) {
        return kExitFailed;
    }
    // The company is checked first, so an unknown ID gets a message instead of an empty list.
    if (!calculation::companyExists(c.dictionary, *id)) {
        complain(c, definitions::kGeenBedrijfMetId.arg(*id));
        return kExitFailed;
    }
    c.out << calculation::savedListText(calculation::savedCalculations(c.dictionary, *id));
    return kExitDone;
}

int cmdSavedShow(Context& c) {
    const auto id = idArgument(c, 0, "BER:ID");
    if (!id) {
        return kExitFailed;
    }
    calculation::Gridq gridq;
    // gridq is filled by the load and is then passed to the text with the saved calculation.
    const auto saved = calculation::loadSavedCalculation(c.dictionary, *id, gridq);
    if (!saved) {
        complain(c, QStringLiteral("Berekening %1 bestaat niet.").arg(*id));
        return kExitFailed;
    }
    // Whether the grid is synthetic is asked of the grid there is now; a missing grid is not
    // created for the question.
    bool gridSynthetic = false;
    // The grid is consulted only when the calculation used no roughness of its own (eigenRuwheid
    // 0) and the file exists. Opening a missing file could create it, which a display-only command
    // must not do.
    if (QFile::exists(gridPath(c)) && saved->eigenRuwheid == 0) {
        gridSynthetic = calculation::recordedSynthetic(*openGrid(c));
    }
    c.out << calculation::savedShowText(*saved, gridq, gridSynthetic);
    return kExitDone;
}

int cmdSavedDelete(Context& c) {
    const auto id = idArgument(c, 0, "BER:ID");
    if (!id) {
        return kExitFailed;
    }
    // Cancelled and Failed exit with 1 without a message of their own here; only NotFound gets
    // one.
    switch (calculation::deleteSavedCalculation(c.dictionary, *id, true)) {
        case calculation::SavedDeleteResult::Done:
            return kExitDone;
        case calculation::SavedDeleteResult::NotFound:
            complain(c, QStringLiteral("Berekening %1 bestaat niet.").arg(*id));
            return kExitFailed;
        case calculation::SavedDeleteResult::Cancelled:
        case calculation::SavedDeleteResult::Failed:
            return kExitFailed;
    }
    return kExitFailed;
}

}  // namespace cli
