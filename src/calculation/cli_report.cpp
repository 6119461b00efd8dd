/*
 * Serves the command line: runCalc looks up a company by identifier, loads it, runs the
 * calculation and, on request, computes an odour grid and saves everything in one transaction.
 * calcText and calcJson turn the outcome into text or JSON, and gridText adds the grid summary.
 * companyExists checks an identifier without disturbing the record buffer. savedListText and
 * savedShowText print saved calculations.
 */
#include "calculation/cli_report.h"

#include "calculation/gridq_rows.h"

#include "calculation/bedrijf.h"
#include "calculation/grid_store.h"
#include "calculation/messages.h"
#include "platform/calendar.h"
#include "platform/pictures.h"
#include "store/dictionary.h"

#include <QJsonArray>

namespace calculation {

namespace {

namespace pictures = platform::pictures;

// The word that goes into the "resultaat" field of the JSON; a value outside the enum gives an
// empty string.
QString resultWord(StartResult result) {
    switch (result) {
        case StartResult::Calculated:
            return QStringLiteral("berekend");
        case StartResult::RoughnessRefused:
            return QStringLiteral("ruwheid geweigerd");
        case StartResult::ModelFailed:
            return QStringLiteral("model mislukt");
        case StartResult::ModelMissing:
            return QStringLiteral("model niet geladen");
        case StartResult::WorkDirBusy:
            return QStringLiteral("werkdirectory bezet");
        case StartResult::InputFailed:
            return QStringLiteral("invoer niet geschreven");
        case StartResult::ResultsFailed:
            return QStringLiteral("resultaten onbruikbaar");
    }
    return {};
}

// For example, 1234 hundredths become 12.34, are formatted through the picture and trimmed, and
// get " s" appended.
QString seconds(int32_t hundredths) {
    return pictures::format(hundredths / 100.0, u"@N12_`2").trimmed() + QStringLiteral(" s");
}

// A day that gives no valid date prints as an empty string; timeOfDayText does the same for times.
QString dateText(int32_t day) {
    const QDate date = platform::dateOf(day);
    return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

QString timeOfDayText(int32_t time) {
    const QTime t = platform::timeOf(time);
    return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
}

// "Meteo: ..." and the attribution of measured data, each on a line; nothing for a version line
// that names no weather.
QString weatherLines(const QString& versionLine) {
    const QString weather = resultWeatherText(versionLine);
    if (weather.isEmpty()) {
        return {};
    }
    QString text = QStringLiteral("Meteo: %1\n").arg(weather);
    const QString attribution = knmiAttribution(versionLine);
    if (!attribution.isEmpty()) {
        text += attribution + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

CalcOutcome runCalc(store::Dictionary& dictionary, BerekenenServices& services,
                    const CalcRequest& request) {
    CalcOutcome outcome;
    // Keeps the company's related files open until this function returns.
    store::OpenFiles open(dictionary.bedrijvenRelations());
    // If the company is not found, the outcome keeps companyFound false and its default state, and
    // nothing is run.
    if (dictionary.bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(request.bedId)) !=
        store::Status::Ok) {
        return outcome;
    }
    outcome.companyFound = true;
    BerekenenState& state = outcome.state;
    // getBedrijf reads the record that the fetch just put into the buffer.
    getBedrijf(state, dictionary);
    state.meteo = request.meteo;
    // An own roughness is set into the state; without one, startBerekenen derives it.
    if (request.eigenRuwheid) {
        state.eigenRuwheid = 1;
        state.locRuwheid = *request.eigenRuwheid;
    }
    outcome.result = startBerekenen(state, services);
    // The grid is computed only after a Calculated result. Without given levels, contourLevels
    // picks them from the calculated loads.
    if (request.grid && outcome.result == StartResult::Calculated) {
        QString error;
        const auto job = prepareGrid(
            state, services, *request.grid,
            request.levels.empty() ? contourLevels(state.gridq) : request.levels, &error);
        // A constant false, so nothing here can cancel the grid run.
        const std::atomic<bool> cancel{false};
        outcome.grid = job ? runGrid(*job, request.pingGrid, cancel) : GridOutcome{};
        if (!job) {
            outcome.grid->error = error;
        }
        if (outcome.grid->status != GridStatus::Done) {
            services.messages.show(platform::Message{QString(), outcome.grid->error});
        }
    }
    // Saves only when a name was given and saving is enabled, which needs taken results. A
    // requested grid must also have finished.
    if (request.saveName && state.saveEnabled &&
        (!outcome.grid || outcome.grid->status == GridStatus::Done)) {
        // The grid is written in the same transaction as the calculation and its rows.
        std::vector<SavePart> parts;
        if (outcome.grid) {
            const OdourGrid& grid = outcome.grid->grid;
            // The lambda holds references to the dictionary and to the grid inside outcome. Both
            // stay alive until runCalc returns, and the part runs inside berekeningenBewaren.
            parts.push_back(SavePart{{&dictionary.bergrid()}, [&dictionary, &grid](int32_t berId) {
                                         return saveGrid(dictionary, berId, grid);
                                     }});
        }
        // calcText and calcJson treat a berId of 0 as "not saved".
        outcome.berId =
            berekeningenBewaren(state, dictionary, services.messages, services.clock,
                                *request.saveName, services.busy, &outcome.frozen, parts);
    }
    return outcome;
}

QString calcText(const CalcOutcome& outcome) {
    const BerekenenState& state = outcome.state;
    QString text = pointListText(state.gridq, 1);
    text +=
        QStringLiteral("Ruwheid: %1 (%2)\n")
            .arg(pictures::format(state.locRuwheid, u"@N6_`2").trimmed(),
                 state.eigenRuwheid != 0 ? QStringLiteral("eigen") : QStringLiteral("berekend"));
    text += QStringLiteral("Versie: %1\n").arg(state.locVersienrregel);
    text += weatherLines(state.locVersienrregel);
    text += QStringLiteral("Rekentijd: %1\n").arg(seconds(state.runtime));
    // The grid summary appears only for a finished grid run; a failed one was already reported
    // through the messages.
    if (outcome.grid && outcome.grid->status == GridStatus::Done) {
        text += gridText(outcome.grid->grid, outcome.grid->contours);
    }
    if (outcome.berId != 0) {
        text += QStringLiteral("BER:ID %1\n").arg(outcome.berId);
    }
    return text;
}

QString gridText(const OdourGrid& grid, const ContourMap& contours) {
    const GridGeometry& g = grid.geometry;
    // A decimals value of 0 uses the whole-number picture; any other value uses the same
    // two-decimal picture.
    auto number = [](double v, int decimals) {
        return pictures::format(v, decimals == 0 ? u"@N10_" : u"@N12_`2").trimmed();
    };
    QString text;
    text += QStringLiteral("Rooster: %1 x %2 punten, stap %3 m, van X %4 Y %5 tot X %6 Y %7\n")
                .arg(g.columns)
                .arg(g.rows)
                .arg(number(g.spacing, 0), number(g.xLowerLeft, 0), number(g.yLowerLeft, 0),
                     number(g.xUpperRight(), 0), number(g.yUpperRight(), 0));
    const GridMaximum max = gridMaximum(grid);
    text += QStringLiteral("Maximum: %1 ouE/m3 bij X %2 Y %3\n")
                .arg(number(max.value, 2), number(max.x, 0), number(max.y, 0));
    text += QStringLiteral("Oppervlak binnen de contour per niveau:\n");
    // One line per contour level, each level right-justified to 8 characters.
    for (const LevelArea& area : contours.areas) {
        text += QStringLiteral("  %1 ouE/m3: %2 ha\n")
                    .arg(number(area.level, 2).rightJustified(8), number(area.hectares, 2));
    }
    return text;
}

QJsonObject calcJson(const CalcOutcome& outcome) {
    const BerekenenState& state = outcome.state;
    QJsonArray rows;
    // The point-list lines are indexed in step with gridq, so row i and lines[i] describe the same
    // point.
    const std::vector<PointListLine> lines = pointList(state.gridq, 1);
    for (size_t i = 0; i < state.gridq.size(); ++i) {
        const GridqRow& row = state.gridq[i];
        rows.append(
            QJsonObject{{QStringLiteral("nr"), row.volgnummer},
                        {QStringLiteral("id"), row.userId.trimmed()},
                        {QStringLiteral("x"), row.xPos},
                        {QStringLiteral("y"), row.yPos},
                        {QStringLiteral("type"), QString(row.type)},
                        {QStringLiteral("geurNorm"), row.limit},
                        {QStringLiteral("geurBelasting"), row.value},
                        {QStringLiteral("geurNormTekst"), lines[i].norm.trimmed()},
                        {QStringLiteral("geurBelastingTekst"), lines[i].belasting.trimmed()},
                        {QStringLiteral("overschreden"), lines[i].overschreden}});
    }
    QJsonObject json{
        {QStringLiteral("bedrijf"), state.bedId},
        {QStringLiteral("resultaat"), resultWord(outcome.result)},
        {QStringLiteral("modelCode"), state.pingReturn},
        {QStringLiteral("rijen"), rows},
        {QStringLiteral("ruwheid"), state.locRuwheid},
        {QStringLiteral("eigenRuwheid"), state.eigenRuwheid != 0},
        {QStringLiteral("versie"), state.locVersienrregel},
        {QStringLiteral("meteo"), meteoValue(state.meteo)},
        {QStringLiteral("waarschuwingen"), QJsonArray::fromStringList(stateWarnings(state))},
        {QStringLiteral("rekentijd"), state.runtime}};
    if (outcome.berId != 0) {
        json.insert(QStringLiteral("berId"), outcome.berId);
    }
    return json;
}

bool companyExists(store::Dictionary& dictionary, int32_t bedId) {
    store::OpenFiles open(dictionary.bedrijvenRelations());
    store::BedrijvenFile& bed = dictionary.bedrijven();
    // The buffer is saved before the fetch and put back after it, so the caller's record buffer is
    // the same whether or not the company exists.
    const store::BedrijvenRecord buffer = bed.record();
    const bool found =
        bed.fetch(store::Key::BED_By_Id, store::KeyValue(bedId)) == store::Status::Ok;
    bed.record() = buffer;
    return found;
}

// One tab-separated line per saved calculation: identifier, name, date and time.
QString savedListText(const std::vector<SavedCalculation>& list) {
    QString text;
    for (const SavedCalculation& s : list) {
        text +=
            QStringLiteral("%1\t%2\t%3\t%4\n")
                .arg(QString::number(s.id), s.naam, dateText(s.berDatum), timeOfDayText(s.berTijd));
    }
    return text;
}

// The label follows the saved roughness kind: own or derived.
QString savedShowText(const SavedCalculation& saved, const Gridq& gridq, bool gridSynthetic) {
    QString text;
    text += QStringLiteral("BER:ID %1\n").arg(saved.id);
    text += QStringLiteral("Naam: %1\n").arg(saved.naam);
    text += QStringLiteral("Bereken datum: %1\n").arg(dateText(saved.berDatum));
    text += QStringLiteral("Bereken tijd: %1\n").arg(timeOfDayText(saved.berTijd));
    text += QStringLiteral("%1 %2\n").arg(
        saved.eigenRuwheid ? text::kEigenRuwheid : text::kBerekendeRuwheid,
        pictures::format(saved.ruwheid, u"@N6_`2").trimmed());
    text += QStringLiteral("Rekentijd: %1\n").arg(seconds(saved.rekentijd));
    text += QStringLiteral("Versie: %1\n").arg(saved.wolkanVersieNr);
    text += weatherLines(saved.wolkanVersieNr);
    text += QStringLiteral("Contouren: %1\n")
                .arg(saved.hasGrid ? QStringLiteral("ja") : QStringLiteral("nee"));
    // The roughness warning can only apply when the saved roughness was derived, hence
    // !saved.eigenRuwheid; gridSynthetic comes from the caller, which knows which grid file to
    // check.
    for (const QString& warning :
         resultWarnings(saved.wolkanVersieNr, !saved.eigenRuwheid, gridSynthetic)) {
        text += warning + QLatin1Char('\n');
    }
    text += pointListText(gridq, 3);
    return text;
}

}  // namespace calculation
