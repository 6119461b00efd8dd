/*
 * Holds the viewer's state apart from its widgets: the company list, the chosen company's saved
 * calculations, the frozen points of the highlighted one and the contours of its saved map. The
 * constructor opens the company files and fills the lists. chooseCompany and highlight then move
 * records through the shared BEDRIJVEN and BEREKENINGEN buffers, and reportInput and bufferNaam
 * read those buffers back. Each change ends in drawBubble, which passes the points to the view,
 * while the window reads the rest through the getters. The destructor closes the files the
 * constructor opened.
 */
#include "presentation/viewer/bekijken_presenter.h"

#include "calculation/gis_export.h"
#include "calculation/grid_store.h"
#include "calculation/messages.h"
#include "store/dictionary.h"

namespace presentation::viewer {

BekijkenPresenter::BekijkenPresenter(const BekijkenContext& context, BekijkenView& view)
    : m_context(context), m_view(view) {
    store::Dictionary& dict = m_context.dictionary;
    dict.bedrijvenRelations().open();
    // This is set only after open returns, so the destructor closes only what was actually opened.
    m_opened = true;
    // Oldest company first; the buffer keeps the company the previous window left.
    store::BedrijvenFile& bed = dict.bedrijven();
    // The walk along the creation-date key loads every company into the buffer in turn. The saved
    // copy is put back afterwards.
    const store::BedrijvenRecord saved = bed.record();
    bed.set(store::Key::BED_By_CreationDate);
    while (bed.next() == store::Status::Ok) {
        const store::BedrijvenRecord& r = bed.record();
        m_companies.push_back({r.id, store::text(r.naam), store::text(r.meteo), r.aanmaakdatum});
    }
    bed.record() = saved;
    // This is read once per presenter and later feeds both warnings and the report input.
    m_gridSynthetic = calculation::gridFileRecordedSynthetic(dict.pathOf(store::FileId::RUWHEID));
    readCalculations();
    if (!m_saved.empty()) {
        highlight(0);
    }
}

BekijkenPresenter::~BekijkenPresenter() {
    if (m_opened) {
        m_context.dictionary.bedrijvenRelations().close();
    }
}

QString BekijkenPresenter::bufferNaam() const {
    return store::text(m_context.dictionary.bedrijven().record().naam);
}

void BekijkenPresenter::readCalculations() {
    m_saved.clear();
    m_current = -1;
    // The company comes from the buffer, so chooseCompany must put its choice there before this
    // runs.
    const int32_t bedId = m_context.dictionary.bedrijven().record().id;
    store::BerekeningenFile& ber = m_context.dictionary.berekeningen();
    // Reading the list leaves the buffer as it was; highlighting puts a calculation there.
    const store::BerekeningenRecord saved = ber.record();
    ber.set(store::Key::BER_By_Fk, store::KeyValue(bedId));
    // The key positions on this company's first record, and the walk stops at the first record of
    // another company. Only this company's calculations are listed, in key order.
    while (ber.next() == store::Status::Ok && ber.record().fk == bedId) {
        m_saved.push_back(calculation::savedCalculation(ber.record()));
    }
    ber.record() = saved;
}

void BekijkenPresenter::chooseCompany(int index) {
    if (index < 0 || index >= static_cast<int>(m_companies.size())) {
        return;
    }
    // The previous company's points, grid and contours are dropped, so none of them lingers when
    // the new company has no calculations.
    calculation::putInBuffer(m_context.dictionary, m_companies[static_cast<std::size_t>(index)]);
    m_gridq.clear();
    m_savedGrid.reset();
    m_contours.reset();
    readCalculations();
    if (!m_saved.empty()) {
        highlight(0);
    } else {
        // Nothing to show: an empty point list and an empty chart rather than a calculation of
        // another company.
        m_eigenRuwheid = false;
        m_locRuwheid = 0;
        m_versie.clear();
        drawBubble();
    }
}

void BekijkenPresenter::highlight(int row) {
    if (row < 0 || row >= static_cast<int>(m_saved.size())) {
        return;
    }
    m_current = row;
    const calculation::SavedCalculation& entry = m_saved[static_cast<std::size_t>(row)];
    store::BerekeningenFile& ber = m_context.dictionary.berekeningen();
    // Fetching puts the whole record into the BEREKENINGEN buffer, where getDataForQ and
    // reportInput read it.
    if (ber.fetch(store::Key::BER_By_ID, entry.id) != store::Status::Ok) {
        // Gone meanwhile (another process): the entry's own values, no frozen rows.
        ber.clear();
        ber.record().id = entry.id;
        ber.record().fk = entry.fk;
        store::setText(ber.record().naam, entry.naam);
        ber.record().berDatum = entry.berDatum;
        ber.record().berTijd = entry.berTijd;
        ber.record().eigenruwheid = entry.eigenRuwheid ? 1 : 0;
        ber.record().ruwheid = entry.ruwheid;
        ber.record().rekentijd = entry.rekentijd;
        store::setText(ber.record().wolkanversienr, entry.wolkanVersieNr);
    }
    // This must come before the contours, because their levels are derived from the points it puts
    // into m_gridq.
    calculation::getDataForQ(m_context.dictionary, m_gridq);
    // The map saved with it, contoured again at the default levels and its standards.
    m_savedGrid = calculation::loadGrid(m_context.dictionary, ber.record().id);
    m_contours.reset();
    if (m_savedGrid) {
        // Without a saved grid both stay empty. This leaves the chart without contour lines and
        // the export with nothing to write.
        m_contours = calculation::makeContours(*m_savedGrid, calculation::contourLevels(m_gridq));
    }
    m_eigenRuwheid = ber.record().eigenruwheid != 0;
    m_locRuwheid = ber.record().ruwheid;
    m_versie = store::text(ber.record().wolkanversienr);
    drawBubble();
}

bool BekijkenPresenter::remove() {
    if (m_current < 0) {
        return false;
    }
    const int row = m_current;
    store::BerekeningenFile& ber = m_context.dictionary.berekeningen();
    // remove works on the record in the buffer, so the calculation is fetched into it first. When
    // it has gone, the list is reread. If that list is empty, min gives -1 and highlight ignores
    // it.
    if (ber.fetch(store::Key::BER_By_ID, m_saved[static_cast<std::size_t>(row)].id) !=
        store::Status::Ok) {
        readCalculations();
        highlight(std::min(row, static_cast<int>(m_saved.size()) - 1));
        return false;
    }
    // Any result but Done leaves the list and the highlighted entry as they were.
    const bool deleted =
        m_context.dictionary.berekeningenRelations().remove(true) == store::DeleteResult::Done;
    if (!deleted) {
        return false;
    }
    readCalculations();
    if (m_saved.empty()) {
        m_gridq.clear();
        m_savedGrid.reset();
        m_contours.reset();
        m_versie.clear();
        drawBubble();
    } else {
        // The same row now holds the next entry, or the last one when the deleted entry was last.
        // Removing row 2 of 3 leaves 2 entries and highlights row 1.
        highlight(std::min(row, static_cast<int>(m_saved.size()) - 1));
    }
    return true;
}

QString BekijkenPresenter::ruwheidPrompt() const {
    return m_eigenRuwheid ? calculation::text::kEigenRuwheid : calculation::text::kBerekendeRuwheid;
}

QString BekijkenPresenter::versionText() const {
    const QString attribution = calculation::knmiAttribution(m_versie);
    // The attribution goes on a second line only when the version line yields one.
    return attribution.isEmpty() ? m_versie : m_versie + QLatin1Char('\n') + attribution;
}

QStringList BekijkenPresenter::warnings() const {
    // The flag is negated because resultWarnings is asked whether the roughness was derived rather
    // than entered.
    return calculation::resultWarnings(m_versie, !m_eigenRuwheid, m_gridSynthetic);
}

void BekijkenPresenter::drawBubble() {
    m_view.drawBubble(m_gridq, bufferNaam(), contours());
}

const calculation::OdourGrid* BekijkenPresenter::savedGrid() const {
    // A nullptr, rather than an empty object, tells callers the calculation has no saved map.
    return m_savedGrid ? &*m_savedGrid : nullptr;
}

const calculation::ContourMap* BekijkenPresenter::contours() const {
    return m_contours ? &*m_contours : nullptr;
}

bool BekijkenPresenter::exportContours(const QString& path) {
    // Both the grid and its contours are needed. An export failure goes to the message sink and
    // returns false.
    if (!m_savedGrid || !m_contours) {
        return false;
    }
    const calculation::ExportResult result =
        calculation::exportMap(path, *m_savedGrid, *m_contours, m_gridq);
    if (!result.ok) {
        m_context.messages.show(platform::Message{QString(), result.error});
    }
    return result.ok;
}

QVariant BekijkenPresenter::value(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return calculation::gridqValue(m_gridq[static_cast<std::size_t>(row)], column);
}

platform::ui::core::CellColors BekijkenPresenter::colors(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return calculation::gridqColors(m_gridq[static_cast<std::size_t>(row)], column);
}

platform::ui::core::Columns BekijkenPresenter::columns() {
    return calculation::gridqColumns(44, 3);
}

QVariant BekijkenPresenter::savedValue(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_saved.size())) {
        return {};
    }
    const calculation::SavedCalculation& entry = m_saved[static_cast<std::size_t>(row)];
    // Columns follow savedColumns: name, date, time. Any other column is empty.
    switch (column) {
        case 0:
            return entry.naam;
        case 1:
            return entry.berDatum;
        case 2:
            return entry.berTijd;
        default:
            return {};
    }
}

platform::ui::core::Columns BekijkenPresenter::savedColumns() {
    using platform::ui::core::Align;
    return {
        {QStringLiteral("Naam"), QStringLiteral("BER:NAAM"), 143, Align::Left, u"@s127"},
        {QStringLiteral("Bereken datum"), QStringLiteral("BER:BER_DATUM"), 54, Align::Left,
         u"@D6-"},
        {QStringLiteral("Bereken tijd"), QStringLiteral("BER:BER_TIJD"), 52, Align::Left, u"@T4"},
    };
}

ReportInput BekijkenPresenter::reportInput() const {
    store::Dictionary& dict = m_context.dictionary;
    ReportInput input;
    input.variant = ReportVariant::Bekijken;
    // The facts come from the buffers, not the list, so they describe whatever highlight last put
    // there. The moment comes from the context's clock.
    input.facts = calculation::savedCalculation(dict.berekeningen().record());
    input.bedNaam = store::text(dict.bedrijven().record().naam);
    input.bedMeteo = store::text(dict.bedrijven().record().meteo);
    input.gridq = m_gridq;
    input.gridSynthetic = m_gridSynthetic;
    input.moment = m_context.clock.now();
    if (m_contours) {
        // The contour map is copied in only when the calculation has one.
        input.contours = *m_contours;
    }
    return input;
}

void BekijkenPresenter::toWord() {
    // Nothing is shown while no row is highlighted, whatever state the button is in.
    if (!toWordEnabled()) {
        return;
    }
    m_view.showReport(reportInput());
}

}  // namespace presentation::viewer
