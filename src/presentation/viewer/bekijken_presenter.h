#pragma once
// The Saved-calculation viewer (BEKIJKEN, "SV08") without its widgets: the company drop-down in
// creation-date order, the list of the chosen company's saved calculations, the frozen points of
// the highlighted one in the viewer's own GRIDQ (GETDATAFORQ) with its roughness, deleting a
// saved calculation with its frozen rows, and the viewer's report. Nothing here changes a saved
// calculation or runs the model.
//
// The record buffers are the thread's: the viewer opens on the company the BEDRIJVEN buffer
// holds, and highlighting a calculation puts it into the BEREKENINGEN buffer.

#include "calculation/bedrijf.h"
#include "calculation/contours.h"
#include "calculation/gridq.h"
#include "calculation/point_list.h"
#include "calculation/saved.h"
#include "platform/busy_cursor.h"
#include "platform/ui/core/columns.h"
#include "presentation/report.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace store {
class Dictionary;
}

namespace presentation::viewer {

class BekijkenView {
public:
    virtual ~BekijkenView() = default;
    // DRAWBUBBLE of the viewer's GRIDQ.
    // With `contours` (the map saved with the calculation) its lines lie under the bubbles.
    virtual void drawBubble(const calculation::Gridq& gridq, const QString& bedNaam,
                            const calculation::ContourMap* contours) = 0;
    // Builds and opens the report of `input`.
    virtual void showReport(const ReportInput& input) = 0;
};

struct BekijkenContext {
    store::Dictionary& dictionary;
    platform::MessageSink& messages;
    platform::BusyCursor& busy;
    const platform::Clock& clock;
};

class BekijkenPresenter {
public:
    static inline const QString kCaption = QStringLiteral("Bekijken van gemaakte berekeningen");

    // Opens BEDRIJVEN with its related files, reads the company list (oldest company first) and
    // the calculations of the company in the buffer, and loads the first of them. May throw
    // platform::FatalError when a file cannot be opened; nothing is then left open.
    BekijkenPresenter(const BekijkenContext& context, BekijkenView& view);
    ~BekijkenPresenter();
    BekijkenPresenter(const BekijkenPresenter&) = delete;
    BekijkenPresenter& operator=(const BekijkenPresenter&) = delete;

    // ---- company drop-down -------------------------------------------------------------
    [[nodiscard]] const std::vector<calculation::CompanyEntry>& companies() const {
        return m_companies;
    }
    [[nodiscard]] QString bufferNaam() const;
    // An entry chosen: into the buffer, GRIDQ emptied, the company's calculations listed and the
    // first of them loaded.
    void chooseCompany(int index);

    // ---- saved calculations ------------------------------------------------------------
    [[nodiscard]] const std::vector<calculation::SavedCalculation>& calculations() const {
        return m_saved;
    }
    // The highlighted entry, -1 while the list is empty.
    [[nodiscard]] int current() const { return m_current; }
    // An entry highlighted: into the BEREKENINGEN buffer, then GETDATAFORQ and the chart.
    void highlight(int row);
    // "&Verwijderen": after "Confirm Delete" the highlighted calculation goes with its frozen
    // rows; the neighbouring entry is highlighted and loaded. True when it was deleted.
    bool remove();
    // "&Verwijderen" is available while the list is not empty.
    [[nodiscard]] bool deleteEnabled() const { return !m_saved.empty(); }

    // ---- the loaded calculation --------------------------------------------------------
    [[nodiscard]] const calculation::Gridq& gridq() const { return m_gridq; }
    [[nodiscard]] QString ruwheidPrompt() const;
    [[nodiscard]] double locRuwheid() const { return m_locRuwheid; }
    // The version line of the loaded calculation (which weather it used) with the KNMI's
    // attribution for measured data, and its warnings: synthetic weather, or a roughness derived
    // from the grid there is now when that grid is recorded as synthetic.
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QStringList warnings() const;
    [[nodiscard]] int rowCount() const { return static_cast<int>(m_gridq.size()); }
    [[nodiscard]] QVariant value(int row, int column) const;
    [[nodiscard]] platform::ui::core::CellColors colors(int row, int column) const;
    [[nodiscard]] static platform::ui::core::Columns columns();

    // ---- list of calculations ----------------------------------------------------------
    [[nodiscard]] QVariant savedValue(int row, int column) const;
    [[nodiscard]] static platform::ui::core::Columns savedColumns();

    // "Bekijk in &Word": the report of the highlighted calculation, dated now; nothing while no
    // calculation is highlighted (the list is empty).
    void toWord();
    [[nodiscard]] bool toWordEnabled() const { return m_current >= 0; }
    [[nodiscard]] ReportInput reportInput() const;

    // ---- contour map -------------------------------------------------------------------
    // The grid saved with the highlighted calculation and its contours; nullptr when it has none.
    [[nodiscard]] const calculation::OdourGrid* savedGrid() const;
    [[nodiscard]] const calculation::ContourMap* contours() const;
    // "Exporteren…": the saved map with the calculation's points into `path`; a message on
    // failure. False when nothing was written.
    bool exportContours(const QString& path);

private:
    void readCalculations();
    void drawBubble();

    BekijkenContext m_context;
    BekijkenView& m_view;
    std::vector<calculation::CompanyEntry> m_companies;
    std::vector<calculation::SavedCalculation> m_saved;
    std::optional<calculation::OdourGrid> m_savedGrid;
    std::optional<calculation::ContourMap> m_contours;
    int m_current = -1;
    calculation::Gridq m_gridq;
    bool m_eigenRuwheid = false;
    double m_locRuwheid = 0;
    QString m_versie;
    bool m_gridSynthetic = false;
    bool m_opened = false;
};

}  // namespace presentation::viewer
