#pragma once
// The Saved-calculation viewer (BEKIJKEN, "SV08"): the company drop-down "?BED:NAAM", the list of
// saved calculations "?LIST" with "&Verwijderen" ("?DELETE"), the roughness of the highlighted
// calculation ("?RUWHEID:PROMPT", "?LOC:RUWHEID"), its points "?LIST1", the chart check boxes,
// "Bekijk in &Word" ("?TOWORDBUTTON") and "&Afsluiten" ("?CLOSE"), with the bubble chart right of
// the hidden region "?HEADER". Everything it does is the presenter's.

#include "presentation/viewer/bekijken_presenter.h"
#include "shell/ui/program_dialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace presentation::ui {
class BubbleChartHost;
}  // namespace presentation::ui

namespace presentation {
class DocumentOpener;
}  // namespace presentation

namespace platform::ui {
class FunctionTableModel;
class GrowingPanel;
class NumericEdit;
class RecordListView;
}  // namespace platform::ui

namespace presentation::viewer::ui {

class BekijkenWindow : public shell::ui::ProgramDialog, private presentation::viewer::BekijkenView {
    Q_OBJECT
public:
    // The width the window opens with, in dialog units, until the user gives it another.
    static constexpr int kDefaultWidth = 840;

    // `homeDir` and `outputDir`: where the chart's picture and the reports go. May throw
    // platform::FatalError when the record files cannot be opened.
    BekijkenWindow(const presentation::viewer::BekijkenContext& context,
                   shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener,
                   QString outputDir, QWidget* parent = nullptr);
    ~BekijkenWindow() override;

    [[nodiscard]] presentation::viewer::BekijkenPresenter& presenter() { return *m_presenter; }
    [[nodiscard]] presentation::ui::BubbleChartHost& chart() { return *m_chart; }
    [[nodiscard]] const QString& lastReport() const { return m_lastReport; }
    // Replaces the file dialog of "Exporteren…" (tests): the path chosen, empty when cancelled.
    void setExportPathAsker(std::function<QString()> ask) { m_askExportPath = std::move(ask); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // BekijkenView
    void drawBubble(const calculation::Gridq& gridq, const QString& bedNaam,
                    const calculation::ContourMap* contours) override;
    // "Exporteren…" below the chart.
    void placeExportButton();
    void showReport(const presentation::ReportInput& input) override;

    void showState();

    presentation::viewer::BekijkenContext m_context;
    presentation::DocumentOpener& m_opener;
    QString m_outputDir;
    QComboBox* m_company = nullptr;
    platform::ui::FunctionTableModel* m_savedModel = nullptr;
    platform::ui::RecordListView* m_saved = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_toWord = nullptr;
    QPushButton* m_exportButton = nullptr;
    std::function<QString()> m_askExportPath;
    QLabel* m_ruwheidPrompt = nullptr;
    QLabel* m_versie = nullptr;
    QLabel* m_warnings = nullptr;
    platform::ui::NumericEdit* m_ruwheid = nullptr;
    platform::ui::FunctionTableModel* m_pointModel = nullptr;
    platform::ui::RecordListView* m_points = nullptr;
    QCheckBox* m_equalScale = nullptr;
    QCheckBox* m_showGrid = nullptr;
    presentation::ui::BubbleChartHost* m_chart = nullptr;
    platform::ui::GrowingPanel* m_panel = nullptr;
    QString m_lastReport;
    bool m_showing = false;
    std::unique_ptr<presentation::viewer::BekijkenPresenter> m_presenter;
};

// Opens the viewer modally and returns when the user has closed it; a fatal error of the record
// files ends the program after its message.
void runBekijken(const presentation::viewer::BekijkenContext& context,
                 shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener,
                 const QString& outputDir);

}  // namespace presentation::viewer::ui
