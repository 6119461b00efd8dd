#pragma once
// The Calculation window (BEREKENEN, "SV06") without its widgets: the company list, the point
// list of GRIDQ, the roughness mode, "&Start berekenen", "&Berekeningen bewaren", "Bekijk in
// &Word" and which buttons are available when. The widget copies its controls into state(),
// calls the handlers and shows state() again; the chart, the name dialog and the report come in
// through BerekenenView.
//
// The record buffers are the thread's (one store::Dictionary shared by all working windows): the
// window opens on whatever company the BEDRIJVEN buffer holds, and choosing a company puts it
// there for the windows that follow.

#include "calculation/bedrijf.h"
#include "calculation/berekenen.h"
#include "calculation/grid_calculation.h"
#include "calculation/point_list.h"
#include "calculation/roughness_grid.h"
#include "platform/busy_cursor.h"
#include "platform/ui/core/columns.h"
#include "presentation/report.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Dictionary;
}

namespace calculation::window {

// What the presenter needs of the window around it.
class BerekenenView {
public:
    virtual ~BerekenenView() = default;
    // DRAWBUBBLE of GRIDQ, with the company name as footnote.
    virtual void drawBubble(const Gridq& gridq, const QString& bedNaam) = 0;
    // The name dialog (SAVERESULTS, "SV07"): the confirmed name, or nothing when cancelled.
    virtual std::optional<QString> askResultNaam() = 0;
    // Builds and opens the report of `input` (the chart's picture is the window's business).
    virtual void showReport(const presentation::ReportInput& input) = 0;
};

struct BerekenenContext {
    store::Dictionary& dictionary;
    platform::MessageSink& messages;
    platform::BusyCursor& busy;
    const platform::Clock& clock;
    CalculationPaths paths;
    // The model's entry point; empty when no model library could be loaded.
    std::function<int32_t(int32_t*)> ping;
    // Said instead of running the model when `ping` is empty; empty: the calculation's own text.
    QString modelMissingText;
};

class BerekenenPresenter {
public:
    static inline const QString kCaption = QStringLiteral("Berekenen");

    // Opens BEDRIJVEN with its related files and the roughness grid and reads the company list
    // (in the store's order without key). May throw platform::FatalError when a file cannot be
    // opened; nothing is then left open.
    BerekenenPresenter(const BerekenenContext& context, BerekenenView& view);
    // Closes what the constructor opened.
    ~BerekenenPresenter();
    BerekenenPresenter(const BerekenenPresenter&) = delete;
    BerekenenPresenter& operator=(const BerekenenPresenter&) = delete;

    [[nodiscard]] BerekenenState& state() { return m_state; }
    [[nodiscard]] const BerekenenState& state() const { return m_state; }

    // ---- company drop-down -------------------------------------------------------------
    [[nodiscard]] const std::vector<CompanyEntry>& companies() const { return m_companies; }
    // BED:NAAM as the BEDRIJVEN buffer holds it now (the drop-down's text when it opens).
    [[nodiscard]] QString bufferNaam() const;
    // An entry chosen (also the one already loaded): into the buffer, then GETBEDRIJF. Saving
    // is unavailable until this company has been calculated.
    void chooseCompany(int index);

    // ---- roughness mode ----------------------------------------------------------------
    // "Eigen Ruwheid" clicked; LOC:RUWHEID is not changed.
    void setEigenRuwheid(bool checked);
    [[nodiscard]] bool ruwheidEnabled() const { return m_state.eigenRuwheid != 0; }
    [[nodiscard]] QString ruwheidPrompt() const;

    // ---- weather -----------------------------------------------------------------------
    // "Meteo:" takes the choice kept in the settings file when the window opens; a choice made
    // is kept there at once for the next opening and the command line.
    void restoreMeteo(const platform::SettingsFile& settings);
    void chooseMeteo(MeteoChoice choice, platform::SettingsFile& settings);
    // Below the point list: the version line of the last run (its weather in the model's words)
    // with the KNMI's attribution for measured data, and the warnings, shown in red.
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QStringList warnings() const { return stateWarnings(m_state); }

    // ---- buttons -----------------------------------------------------------------------
    // "&Start berekenen", after the controls were copied into state().
    StartResult start();
    // "&Berekeningen bewaren": the name dialog, then the record and, with the busy cursor, the
    // frozen copy. Returns SAVERESULT (0 when cancelled or not stored); nothing while saving
    // is unavailable.
    int32_t save();
    // "Bekijk in &Word": the report of the calculation saved last here, or of the one not yet
    // saved.
    void toWord();
    // The report's input as toWord() hands it to the view.
    [[nodiscard]] presentation::ReportInput reportInput();

    // ---- feedback ----------------------------------------------------------------------
    // The window's status line: what the last run or save did, with its time and, after a
    // run, the roughness used; empty after a company was chosen.
    [[nodiscard]] const QString& statusText() const { return m_status; }

    // ---- contour map -------------------------------------------------------------------
    // "Contouren": the grid of the loaded company prepared with the roughness, weather and input
    // files of a calculation (its input files written); nothing after the refusal's message.
    [[nodiscard]] std::optional<GridJob> prepareContours(const GridRequest& request = {});
    // The run of a prepared grid has ended: a map that was made is kept for the chart, the save
    // and the export and drawn; a failure is told; a cancelled run leaves the earlier map.
    void contoursFinished(GridOutcome outcome);
    // The map of the loaded company, nullptr while there is none.
    [[nodiscard]] const ContourMap* contours() const;
    [[nodiscard]] const OdourGrid* contourGrid() const;
    // "Exporteren…": the map, the emission points and the locations into `path` (its extension
    // chooses the format); a message on failure. False when nothing was written.
    bool exportContours(const QString& path);

    // ---- point list --------------------------------------------------------------------
    [[nodiscard]] int rowCount() const { return static_cast<int>(m_state.gridq.size()); }
    [[nodiscard]] QVariant value(int row, int column) const;
    [[nodiscard]] platform::ui::core::CellColors colors(int row, int column) const;
    [[nodiscard]] static platform::ui::core::Columns columns();

private:
    // What a run or a map was computed with, beside the company's rows.
    struct Inputs {
        uint8_t eigenRuwheid = 0;
        double ruwheid = 0;
        MeteoChoice meteo = MeteoChoice::Synthetic1995;
        bool operator==(const Inputs&) const = default;
    };
    [[nodiscard]] Inputs inputs() const;
    // Whether the map goes with the loads of the last run (saved and reported with them): it was
    // computed with the same roughness and weather.
    [[nodiscard]] bool mapFitsRun() const;

    // The company of the BEDRIJVEN buffer as the input files, the save and the report see it.
    void takeBuffer();
    void drawBubble();

    BerekenenContext m_context;
    BerekenenView& m_view;
    BerekenenState m_state;
    std::vector<CompanyEntry> m_companies;
    std::unique_ptr<RoughnessGrid> m_grid;
    std::optional<GridOutcome> m_contours;  // the map of the loaded company
    std::optional<Inputs> m_runInputs;      // of the last run that gave loads
    std::optional<Inputs> m_mapInputs;      // of m_contours
    std::optional<Inputs> m_pendingInputs;  // of the map being computed
    bool m_opened = false;
    QString m_status;
};

}  // namespace calculation::window
