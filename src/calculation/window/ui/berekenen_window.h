#pragma once
// The Calculation window (BEREKENEN, "SV06"): the company drop-down "?BED:NAAM", the point list
// "?LIST1", the roughness "?EIGEN_RUWHEID" / "?LOC:RUWHEID" with its label "?RUWHEID:PROMPT",
// the chart check boxes "?SHOWGRID" and "?LOC:EQUALSCALE", the buttons
// "?STARTCALCULATIONSBUTTON", "?SAVECALCBUTTON", "?TOWORDBUTTON" and "?CLOSE", and the bubble
// chart right of the hidden region "?HEADER". Everything it does is the presenter's; this window
// copies its controls into the presenter's state and shows that state.
//
// Also the name dialog of a calculation (SAVERESULTS, "SV07"), which the window opens modally.

#include "calculation/window/berekenen_presenter.h"
#include "shell/ui/program_dialog.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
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
class NumericSpinBox;
class RecordListView;
}  // namespace platform::ui

namespace calculation::window::ui {

// SAVERESULTS' dialog: "Naam voor deze berekening:" with its entry "?RESULTNAAM", "&Bewaren"
// ("?CLOSE") and "&Annuleren" ("?CANCEL"). The entry is empty when it opens.
class SaveResultsDialog : public shell::ui::ProgramDialog {
    Q_OBJECT
public:
    static inline const QString kCaption =
        QStringLiteral("Berekening en bijbehorende instellingen bewaren");
    static inline const QString kToolTip =
        QStringLiteral("Naam waaronder deze berekening opgeslagen wordt");

    explicit SaveResultsDialog(shell::ui::core::WindowServices& services,
                               QWidget* parent = nullptr);

    // RESULTNAAM as typed.
    [[nodiscard]] QString resultNaam() const;
    // Runs the dialog modally: the name on "&Bewaren", nothing on "&Annuleren" or closing.
    [[nodiscard]] std::optional<QString> ask();

private:
    QLineEdit* m_naam = nullptr;
};

class BerekenenWindow : public shell::ui::ProgramDialog,
                        private calculation::window::BerekenenView {
    Q_OBJECT
public:
    // The width the window opens with, in dialog units, until the user gives it another.
    static constexpr int kDefaultWidth = 840;

    // May throw platform::FatalError when the record files cannot be opened.
    BerekenenWindow(const calculation::window::BerekenenContext& context,
                    shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener,
                    QWidget* parent = nullptr);
    ~BerekenenWindow() override;

    [[nodiscard]] calculation::window::BerekenenPresenter& presenter() { return *m_presenter; }
    [[nodiscard]] presentation::ui::BubbleChartHost& chart() { return *m_chart; }
    // The report written last, empty before the first.
    [[nodiscard]] const QString& lastReport() const { return m_lastReport; }
    // Replaces the file dialog of "Exporteren…" (tests): the path chosen, empty when cancelled.
    void setExportPathAsker(std::function<QString()> ask) { m_askExportPath = std::move(ask); }
    // Whether the contour map is being computed now.
    [[nodiscard]] bool contoursRunning() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // BerekenenView
    void drawBubble(const calculation::Gridq& gridq, const QString& bedNaam) override;
    std::optional<QString> askResultNaam() override;
    void showReport(const presentation::ReportInput& input) override;

    // The controls' values into the presenter's state.
    void takeControls();
    // The state onto the controls.
    void showState();
    void applyRuwheidMode();
    // The row of the contour map below the chart: "Contouren", "Contouren tonen", the progress
    // bar with "Annuleren", "Exporteren…".
    void buildContourRow();
    void placeContourRow();
    void startContours();
    void setContoursRunning(bool running);
    void exportContours();

    calculation::window::BerekenenContext m_context;
    presentation::DocumentOpener& m_opener;
    QComboBox* m_company = nullptr;
    QCheckBox* m_showGrid = nullptr;
    QCheckBox* m_eigenRuwheid = nullptr;
    QCheckBox* m_equalScale = nullptr;
    platform::ui::NumericSpinBox* m_ruwheid = nullptr;
    QLabel* m_ruwheidPrompt = nullptr;
    QComboBox* m_meteo = nullptr;
    QLabel* m_versie = nullptr;
    QLabel* m_warnings = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_toWord = nullptr;
    platform::ui::FunctionTableModel* m_model = nullptr;
    platform::ui::RecordListView* m_list = nullptr;
    presentation::ui::BubbleChartHost* m_chart = nullptr;
    platform::ui::GrowingPanel* m_panel = nullptr;
    QString m_lastReport;
    QPushButton* m_contourButton = nullptr;
    QCheckBox* m_showContours = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancelContours = nullptr;
    QPushButton* m_exportButton = nullptr;
    calculation::PingGrid m_pingGrid;
    std::function<QString()> m_askExportPath;
    std::unique_ptr<calculation::window::BerekenenPresenter> m_presenter;
    // Declared after the presenter: destroyed (its run stopped) before it.
    std::unique_ptr<calculation::GridTask> m_contourTask;
};

// Opens the Calculation window modally and returns when the user has closed it; a fatal error of
// the record files ends the program after its message.
void runBerekenen(const calculation::window::BerekenenContext& context,
                  shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener);

}  // namespace calculation::window::ui
