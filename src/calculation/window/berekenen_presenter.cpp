/*
 * Drives the Calculation window's logic over the shared store and the model services. The
 * constructor opens the company files and the roughness grid and lists the companies.
 * chooseCompany loads a company into the buffer. start and save each first copy the buffer into
 * the state with takeBuffer. prepareContours and contoursFinished make a contour map. The Inputs
 * recorded for the last run, the pending map and the kept map decide whether a map is saved and
 * reported with the run's loads. Each handler leaves its outcome in the status text, which the
 * widget shows.
 */
#include "calculation/window/berekenen_presenter.h"

#include "calculation/bedrijf.h"
#include "calculation/gis_export.h"
#include "calculation/grid_store.h"
#include "calculation/messages.h"
#include "calculation/saving.h"
#include "platform/pictures.h"
#include "shell/window_placement.h"
#include "store/dictionary.h"

#include <QDir>

namespace calculation::window {

BerekenenPresenter::BerekenenPresenter(const BerekenenContext& context, BerekenenView& view)
    : m_context(context), m_view(view) {
    store::Dictionary& dict = m_context.dictionary;
    dict.bedrijvenRelations().open();
    m_opened = true;
    // If the roughness grid cannot be opened, the relations opened just before are closed again
    // before the exception goes on, because no destructor runs for a constructor that throws.
    try {
        m_grid = openRoughnessGrid(dict);
    } catch (...) {
        dict.bedrijvenRelations().close();
        m_opened = false;
        throw;
    }
    // The drop-down is filled without a key: in the order the store keeps the records. The
    // buffer is left as it was, so the window opens on the company the previous one left.
    store::BedrijvenFile& bed = dict.bedrijven();
    // Reading the list with next() overwrites the shared buffer, so the buffer is saved first and
    // restored afterwards.
    const store::BedrijvenRecord saved = bed.record();
    bed.setRecordOrder();
    while (bed.next() == store::Status::Ok) {
        const store::BedrijvenRecord& r = bed.record();
        m_companies.push_back({r.id, store::text(r.naam), store::text(r.meteo), r.aanmaakdatum});
    }
    bed.record() = saved;
}

BerekenenPresenter::~BerekenenPresenter() {
    // The grid is released before the relations are closed, the reverse of the constructor's
    // order.
    m_grid.reset();
    if (m_opened) {
        m_context.dictionary.bedrijvenRelations().close();
    }
}

QString BerekenenPresenter::bufferNaam() const {
    return store::text(m_context.dictionary.bedrijven().record().naam);
}

void BerekenenPresenter::chooseCompany(int index) {
    // An index outside the list, such as -1, changes nothing: the buffer, the map and the status
    // stay as they were.
    if (index < 0 || index >= static_cast<int>(m_companies.size())) {
        return;
    }
    putInBuffer(m_context.dictionary, m_companies[static_cast<std::size_t>(index)]);
    // A map belongs to the company it was computed for.
    m_contours.reset();
    m_runInputs.reset();
    // getBedrijf may redraw the chart through the callback, which draws the state's point list
    // with the buffer's name.
    getBedrijf(m_state, m_context.dictionary, [this] { drawBubble(); });
    // The loads of the last run are gone with the rows they belonged to: saving waits for a run
    // of this company, and a report no longer names the calculation saved before.
    m_state.saveEnabled = false;
    m_state.saveResult = 0;
    m_status.clear();
}

void BerekenenPresenter::setEigenRuwheid(bool checked) {
    m_state.eigenRuwheid = checked ? 1 : 0;
}

QString BerekenenPresenter::ruwheidPrompt() const {
    return ruwheidEnabled() ? text::kEigenRuwheid : text::kBerekendeRuwheid;
}

void BerekenenPresenter::restoreMeteo(const platform::SettingsFile& settings) {
    m_state.meteo = readMeteoChoice(settings);
}

void BerekenenPresenter::chooseMeteo(MeteoChoice choice, platform::SettingsFile& settings) {
    m_state.meteo = choice;
    // The choice takes effect even when the settings file cannot be written; the user is only told
    // that it was not kept.
    if (!writeMeteoChoice(settings, choice)) {
        shell::tellSettingsNotKept(settings, m_context.messages);
    }
}

QString BerekenenPresenter::versionText() const {
    const QString attribution = knmiAttribution(m_state.locVersienrregel);
    // The attribution is appended on its own line only when knmiAttribution returns text for this
    // version line.
    return attribution.isEmpty() ? m_state.locVersienrregel
                                 : m_state.locVersienrregel + QLatin1Char('\n') + attribution;
}

void BerekenenPresenter::takeBuffer() {
    const store::BedrijvenRecord& bed = m_context.dictionary.bedrijven().record();
    m_state.bedId = bed.id;
    m_state.bedNaam = store::text(bed.naam);
    m_state.bedMeteo = store::text(bed.meteo);
    m_state.bedAanmaakdatum = bed.aanmaakdatum;
}

BerekenenPresenter::Inputs BerekenenPresenter::inputs() const {
    return Inputs{m_state.eigenRuwheid, m_state.locRuwheid, m_state.meteo};
}

bool BerekenenPresenter::mapFitsRun() const {
    // All three must be present and the run's and the map's inputs equal. A map made with own
    // roughness 0.3 does not fit a run with calculated roughness.
    return m_contours && m_mapInputs && m_runInputs && *m_mapInputs == *m_runInputs;
}

void BerekenenPresenter::drawBubble() {
    m_view.drawBubble(m_state.gridq, bufferNaam());
}

StartResult BerekenenPresenter::start() {
    takeBuffer();
    // The services are built afresh for each run from the context. The busy cursor and the redraw
    // callback are attached, and modelMissingText replaces the calculation's own text only when
    // set.
    BerekenenServices services(*m_grid, m_context.messages, m_context.clock, m_context.paths,
                               m_context.ping);
    services.busy = &m_context.busy;
    services.drawBubble = [this] { drawBubble(); };
    if (!m_context.modelMissingText.isEmpty()) {
        services.modelMissingText = m_context.modelMissingText;
    }
    // The map of an earlier run may have been computed from other inputs (roughness, weather):
    // it is not kept, saved or reported with this one.
    m_contours.reset();
    const StartResult result = startBerekenen(m_state, services);
    // The run inputs are cleared on every outcome and set only when the run calculated. After a
    // failed run no map can fit, and reportInput treats the map as having no run to contradict.
    m_runInputs.reset();
    if (result == StartResult::Calculated) {
        m_runInputs = inputs();
    }
    const QString moment = timeText(m_context.clock.now().time()).trimmed();
    const QString ruwheid =
        platform::pictures::format(m_state.locRuwheid, u"@N6_`2").trimmed() +
        (m_state.eigenRuwheid != 0 ? QStringLiteral(" (eigen)") : QStringLiteral(" (berekend)"));
    switch (result) {
        case StartResult::Calculated:
            m_status = calculation::text::kStatusBerekend.arg(
                moment, platform::pictures::formatTime(m_state.runtime + 1, u"@T4").trimmed(),
                ruwheid);
            break;
        case StartResult::RoughnessRefused:
            m_status = calculation::text::kStatusRuwheidBuiten.arg(ruwheid);
            break;
        case StartResult::ModelFailed:
            m_status = calculation::text::kStatusMislukt.arg(moment).arg(m_state.pingReturn);
            break;
        case StartResult::ModelMissing:
            m_status = calculation::text::kStatusGeenModel;
            break;
        case StartResult::WorkDirBusy:
            m_status = calculation::text::kStatusLoopt;
            break;
        case StartResult::InputFailed:
            m_status = calculation::text::kStatusGeenInvoer;
            break;
        case StartResult::ResultsFailed:
            m_status = calculation::text::kStatusGeenResultaten.arg(moment);
            break;
    }
    return result;
}

int32_t BerekenenPresenter::save() {
    // While saving is unavailable, no name is asked and 0 is returned.
    if (!m_state.saveEnabled) {
        return 0;
    }
    takeBuffer();
    const std::optional<QString> naam = m_view.askResultNaam();
    if (!naam) {
        // A cancelled dialog resets SAVERESULT to 0, as an unstored save does.
        m_state.saveResult = 0;
        return 0;
    }
    // The map is saved with the calculation, in the same transaction.
    std::vector<SavePart> parts;
    // The map becomes part of the save only when it fits the run's inputs.
    const bool withMap = mapFitsRun();
    if (withMap) {
        const OdourGrid& grid = m_contours->grid;
        store::Dictionary& dictionary = m_context.dictionary;
        parts.push_back(SavePart{{&dictionary.bergrid()}, [&dictionary, &grid](int32_t berId) {
                                     return saveGrid(dictionary, berId, grid);
                                 }});
    }
    const int32_t saved =
        berekeningenBewaren(m_state, m_context.dictionary, m_context.messages, m_context.clock,
                            *naam, &m_context.busy, nullptr, parts);
    // "Bewaard" is used when the map was saved or there was no map. The text "zonder contouren" is
    // used when a map existed but was made with other inputs.
    const QString& bewaard = withMap || !m_contours
                                 ? calculation::text::kStatusBewaard
                                 : calculation::text::kStatusBewaardZonderContouren;
    m_status = saved != 0
                   ? bewaard.arg(naam->trimmed(), timeText(m_context.clock.now().time()).trimmed())
                   : calculation::text::kStatusNietBewaard;
    return saved;
}

std::optional<GridJob> BerekenenPresenter::prepareContours(const GridRequest& request) {
    takeBuffer();
    BerekenenServices services(*m_grid, m_context.messages, m_context.clock, m_context.paths,
                               m_context.ping);
    QString error;
    // The contour levels come from the current point list. m_pendingInputs is taken now, at
    // preparation, so controls changed while the grid runs do not change what the finished map is
    // credited with.
    auto job = prepareGrid(m_state, services, request, contourLevels(m_state.gridq), &error);
    m_pendingInputs = inputs();
    if (!job) {
        m_context.messages.show(platform::Message{QString(), error});
    }
    return job;
}

void BerekenenPresenter::contoursFinished(GridOutcome outcome) {
    switch (outcome.status) {
        case GridStatus::Done:
            // The status uses outcome's seconds before outcome is moved into m_contours.
            m_status = calculation::text::kStatusContouren.arg(
                platform::pictures::format(outcome.modelSeconds + outcome.contourSeconds, u"@N8_`1")
                    .trimmed());
            m_contours = std::move(outcome);
            // Only a finished map takes the pending inputs. A cancelled or failed run leaves the
            // earlier map and its inputs.
            m_mapInputs = m_pendingInputs;
            drawBubble();
            break;
        case GridStatus::Cancelled:
            m_status = calculation::text::kStatusContourenGeannuleerd;
            break;
        case GridStatus::Failed:
            m_status = calculation::text::kStatusContourenNiet;
            m_context.messages.show(platform::Message{QString(), outcome.error});
            break;
    }
}

const ContourMap* BerekenenPresenter::contours() const {
    return m_contours ? &m_contours->contours : nullptr;
}

const OdourGrid* BerekenenPresenter::contourGrid() const {
    return m_contours ? &m_contours->grid : nullptr;
}

bool BerekenenPresenter::exportContours(const QString& path) {
    if (!m_contours) {
        return false;
    }
    const ExportResult result =
        exportMap(path, m_contours->grid, m_contours->contours, m_state.gridq);
    if (!result.ok) {
        m_context.messages.show(platform::Message{QString(), result.error});
        return false;
    }
    m_status = QStringLiteral("Geëxporteerd naar %1.").arg(QDir::toNativeSeparators(path));
    return true;
}

presentation::ReportInput BerekenenPresenter::reportInput() {
    takeBuffer();
    presentation::ReportInput input;
    input.variant = presentation::ReportVariant::Berekenen;
    input.moment = m_context.clock.now();
    // Loads that can be saved are reported as a save would state them: with what they were
    // computed with, whatever the controls were changed to since.
    const RunFacts controls{m_state.eigenRuwheid, m_state.locRuwheid, m_state.runtime,
                            m_state.locVersienrregel};
    // Once saving is possible, the report states the facts captured with the run; otherwise it
    // states the current controls.
    const RunFacts& run = m_state.saveEnabled ? m_state.run : controls;
    input.facts = presentation::calculationWindowFacts(
        m_context.dictionary, m_state.saveResult, run.eigenRuwheid != 0, run.ruwheid, run.runtime,
        run.versienrregel, input.moment);
    input.bedNaam = m_state.bedNaam;
    input.bedMeteo = m_state.bedMeteo;
    input.gridq = m_state.gridq;
    input.gridSynthetic = m_state.ruwheidSynthetic;
    // Without loads of a run there is nothing the map could contradict.
    if (m_contours && (!m_runInputs || mapFitsRun())) {
        input.contours = m_contours->contours;
    }
    return input;
}

void BerekenenPresenter::toWord() {
    m_view.showReport(reportInput());
}

QVariant BerekenenPresenter::value(int row, int column) const {
    // A row outside the point list gives an empty value.
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return gridqValue(m_state.gridq[static_cast<std::size_t>(row)], column);
}

platform::ui::core::CellColors BerekenenPresenter::colors(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return gridqColors(m_state.gridq[static_cast<std::size_t>(row)], column);
}

platform::ui::core::Columns BerekenenPresenter::columns() {
    return gridqColumns(39, 1);
}

}  // namespace calculation::window
