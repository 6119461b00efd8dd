/*
 * Builds two Qt dialogs: a modal prompt that returns the name typed for a calculation, and the
 * BerekenenWindow, which lays out a company drop-down, a point list, roughness and meteo controls,
 * action buttons, and a bubble chart with a contour row under it. The window itself decides
 * nothing. Before each button calls the presenter, takeControls copies the controls into the
 * presenter's state, and showState then puts that state back on every control. The presenter calls
 * back into the window through its private BerekenenView base to draw the chart, ask for a result
 * name and show a report. A contour map is computed by a GridTask that the window owns; the task's
 * progress and finish callbacks drive the progress bar and hand the outcome back to the presenter.
 */
#include "calculation/window/ui/berekenen_window.h"

#include "calculation/messages.h"
#include "calculation/ui/gridq_list.h"
#include "calculation/ui/meteo_controls.h"
#include "platform/ui/column_model.h"
#include "platform/ui/fit_texts.h"
#include "platform/ui/growing_panel.h"
#include "platform/ui/numeric_spin_box.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/ui/bubble_chart_host.h"
#include "store/dictionary.h"

#include "calculation/gis_export.h"
#include "platform/model_library.h"
#include "platform/ui/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

namespace calculation::window::ui {

// ---- SAVERESULTS ---------------------------------------------------------------------------

SaveResultsDialog::SaveResultsDialog(shell::ui::core::WindowServices& services, QWidget* parent)
    : shell::ui::ProgramDialog(shell::windows::kSaveResults, services, false, parent) {
    setWindowTitle(kCaption);
    form().windowSize(403, 65, false);
    QLabel* prompt =
        form().text(u"?RESULTNAAM:PROMPT", u"Naam voor deze berekening:", {25, 20, 0, 10});
    m_naam = form().entry(u"?RESULTNAAM", {123, 20, 257, 10}, 253);
    m_naam->setToolTip(kToolTip);
    // Linking the prompt to the entry lets a shortcut or an accessibility tool that targets the
    // prompt put the focus in the entry.
    prompt->setBuddy(m_naam);
    QPushButton* bewaren = form().button(u"?CLOSE", u"&Bewaren", {302, 42, 79, 14});
    QPushButton* annuleren = form().button(u"?CANCEL", u"&Annuleren", {208, 42, 79, 14});
    // Pressing Enter in the entry then accepts the dialog, so the name is kept without a mouse
    // click.
    bewaren->setDefault(true);
    connect(bewaren, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuleren, &QPushButton::clicked, this, &QDialog::reject);
    m_naam->setFocus(Qt::OtherFocusReason);
}

QString SaveResultsDialog::resultNaam() const {
    return m_naam->text();
}

std::optional<QString> SaveResultsDialog::ask() {
    // The cancel button, Esc and closing the window all give no name, while an accepted empty
    // entry still returns an empty QString, so a caller can tell cancelling apart from saving
    // without a name.
    if (run() != QDialog::Accepted) {
        return std::nullopt;
    }
    return resultNaam();
}

// ---- BEREKENEN -----------------------------------------------------------------------------

BerekenenWindow::BerekenenWindow(const calculation::window::BerekenenContext& context,
                                 shell::ui::core::WindowServices& services,
                                 presentation::DocumentOpener& opener, QWidget* parent)
    : shell::ui::ProgramDialog(shell::windows::kBerekenen, services, true, parent),
      m_context(context),
      m_opener(opener) {
    using calculation::window::BerekenenPresenter;
    setWindowTitle(BerekenenPresenter::kCaption);
    // Wider than its design (665): the point list shows IDs of 20 wide letters whole beside a chart
    // whose legend fits.
    form().windowSize(kDefaultWidth, 330, true);

    // The drop-down starts empty; it is filled from the presenter's company list once the
    // presenter exists further down.
    m_company = form().dropList(u"?BED:NAAM", {3, 12, 257, 12}, {});
    m_showGrid = form().check(u"?SHOWGRID", u"Grid aan", {217, 265, 0, 0});
    m_eigenRuwheid = form().check(u"?EIGEN_RUWHEID", u"Eigen Ruwheid", {20, 265, 0, 0});
    m_equalScale = form().check(u"?LOC:EQUALSCALE", u"Gelijke schaal", {200, 278, 0, 0});
    // The box takes every value its picture can show, so that a value is used as typed and the
    // range message of the calculation, not the box, refuses one outside 0,03 - 1.
    m_ruwheid = form().spin(u"?LOC:RUWHEID", u"@N6_`2", 0.0, 999.99, 0.1, {76, 277, 39, 10});
    m_start = form().button(u"?STARTCALCULATIONSBUTTON", u"&Start berekenen", {3, 290, 121, 14});
    m_save = form().button(u"?SAVECALCBUTTON", u"&Berekeningen bewaren", {139, 290, 121, 14});
    m_toWord = form().button(u"?TOWORDBUTTON", u"Bekijk in &Word", {3, 311, 121, 14});
    QPushButton* close = form().button(u"?CLOSE", u"&Afsluiten", {139, 310, 121, 14});
    form().text(u"?STRING1", u"Gekozen bedrijf:", {3, 1, 0, 10}, true);
    // The layout reference of the chart and the word processor's holder take no room.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("?HEADER"));
    header->hide();
    auto* word = new QWidget(this);
    word->setObjectName(QStringLiteral("?SMWORD"));
    word->hide();
    form().text(u"?STRING2", u"Bijbehorende Bronnen en Geurgevoelige locaties:", {3, 31, 0, 10},
                true);
    // The model and the delegate get a getter, not the rows, so each read sees the presenter's
    // current gridq. It yields nullptr while m_presenter has not been made yet, which is the case
    // at this point of construction.
    const auto grid = [this]() -> const calculation::Gridq* {
        return m_presenter ? &m_presenter->state().gridq : nullptr;
    };
    m_model = calculation::ui::gridqModel(BerekenenPresenter::columns(), grid, this);
    m_list = form().list(u"?LIST1", {3, 43, 257, 162}, m_model);
    m_list->setItemDelegate(new calculation::ui::GridqListDelegate(grid, m_list));
    m_ruwheidPrompt =
        form().text(u"?RUWHEID:PROMPT", calculation::text::kBerekendeRuwheid, {8, 277, 66, 10});
    m_ruwheidPrompt->setBuddy(m_ruwheid);
    // buildMeteoControls creates the version and warning labels and the meteo drop-down and hands
    // them back through m_versie, m_warnings and m_meteo.
    calculation::ui::buildMeteoControls(form(), {3, 206, 257, 40}, {8, 249, 200, 12}, m_versie,
                                        m_warnings, &m_meteo);
    // What the last run or save did, below the buttons.
    m_status = form().text(u"?STATUS", u"", {3, 328, 257, 10});

    // drawBubble and takeControls use m_chart without a check, so the chart host is made before
    // the presenter, which gets this window as its view.
    m_chart = new presentation::ui::BubbleChartHost(*this, presentation::kBerekenenHeader,
                                                    services.messages);
    // BerekenenView is a private base; the conversion is allowed inside the class, and the
    // explicit cast makes the presenter receive the view interface.
    m_presenter = std::make_unique<BerekenenPresenter>(
        m_context, static_cast<calculation::window::BerekenenView&>(*this));
    m_chart->createOcx();
    // Toggling the grid or equal-scale box first stores both boxes in the state and on the chart,
    // then redraws with the current points and the buffer's company name.
    m_chart->bindCheckBoxes(m_showGrid, m_equalScale, [this] {
        takeControls();
        drawBubble(m_presenter->state().gridq, m_presenter->bufferNaam());
    });
    // The controls left of the chart grow with the window; the point list shows its IDs and
    // numbers whole where the window leaves it the room.
    const platform::ui::DialogUnits units(font());
    // The third argument is the pixel position of the header region's right edge, which is its x
    // plus its width converted from dialog units.
    m_panel = new platform::ui::GrowingPanel(
        *this, size(),
        units.x(presentation::kBerekenenHeader.x + presentation::kBerekenenHeader.width));
    // The point list is the panel's growing item, with weight 1, and it asks for the width that
    // listWidthWanted reports for its current contents.
    m_panel->addList(m_list, 1, [this] { return platform::ui::listWidthWanted(*m_list); });
    m_chart->setPanel(*m_panel);
    // After each layout pass the columns are refitted, the chart follows the panel, and the
    // contour row is moved, because its place is read from the chart's new geometry.
    connect(m_panel, &platform::ui::GrowingPanel::laidOut, this, [this] {
        platform::ui::fitColumnsToCells(m_list, 1);
        m_chart->resizeWindow();
        placeContourRow();
    });

    // Names are added in the presenter's order, so the drop-down index that activated delivers is
    // the index chooseCompany expects.
    for (const calculation::CompanyEntry& entry : m_presenter->companies()) {
        m_company->addItem(entry.naam);
    }
    // No company is loaded yet: the drop-down shows the name the record buffer holds.
    m_company->setCurrentIndex(-1);
    m_company->setPlaceholderText(m_presenter->bufferNaam());

    // activated fires only on a choice made by the user, not on setCurrentIndex, so the reset to
    // -1 below does not load a company.
    connect(m_company, &QComboBox::activated, this, [this](int index) {
        m_presenter->chooseCompany(index);
        showState();
    });
    // The stored meteo choice is restored into the state before the drop-down is set from it.
    m_presenter->restoreMeteo(services.settings);
    // The position of the state's meteo in kMeteoChoices, for example 2 for its third entry. The
    // activated handler below maps a position back through the same array, so the drop-down rows
    // and kMeteoChoices must stay in one order.
    m_meteo->setCurrentIndex(
        static_cast<int>(std::find(calculation::kMeteoChoices.begin(),
                                   calculation::kMeteoChoices.end(), m_presenter->state().meteo) -
                         calculation::kMeteoChoices.begin()));
    connect(m_meteo, &QComboBox::activated, this, [this](int index) {
        // at() throws for a position outside kMeteoChoices instead of reading past its end.
        m_presenter->chooseMeteo(calculation::kMeteoChoices.at(static_cast<std::size_t>(index)),
                                 this->services().settings);
    });
    // The highlighted row of the point list is marked on the chart.
    connect(m_list, &platform::ui::RecordListView::currentRowChanged, this, [this](int row) {
        const calculation::Gridq& gridq = m_presenter->state().gridq;
        m_chart->markRow(row >= 0 && row < static_cast<int>(gridq.size())
                             ? gridq[static_cast<size_t>(row)].volgnummer
                             : 0);
    });
    // clicked comes only from the user; showState's setChecked does not emit it, so showing the
    // state cannot loop back into setEigenRuwheid.
    connect(m_eigenRuwheid, &QCheckBox::clicked, this, [this](bool checked) {
        m_presenter->setEigenRuwheid(checked);
        applyRuwheidMode();
    });
    connect(m_start, &QPushButton::clicked, this, [this] {
        takeControls();
        (void)m_presenter->start();
        showState();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        takeControls();
        (void)m_presenter->save();
        showState();
    });
    // toWord is not followed by showState; a report reaches the window through showReport.
    connect(m_toWord, &QPushButton::clicked, this, [this] {
        takeControls();
        m_presenter->toWord();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The contour row is built last because placeContourRow reads the chart's position and the
    // panel's laidOut handler calls it.
    buildContourRow();

    // The first showState runs only once every control exists, because it writes to all of them.
    showState();
    m_company->setFocus(Qt::OtherFocusReason);
}

BerekenenWindow::~BerekenenWindow() {
    // The list asks the presenter for its rows: it goes first.
    m_list->setModel(nullptr);
}

void BerekenenWindow::buildContourRow() {
    // The grid entry point of the model library the program runs with (the same search path).
    platform::ModelLibrary model;
    // m_pingGrid keeps its default value when the library fails to load or has no grid entry
    // point, and it is still passed to each GridTask.
    if (model.load() && model.pingGrid() != nullptr) {
        m_pingGrid = model.pingGrid();
    }
    m_contourButton = form().button(u"?CONTOURBUTTON", u"&Contouren", {0, 0, 56, 14},
                                    u"Bereken de geurcontouren rond het bedrijf");
    m_showContours = form().check(u"?SHOWCONTOURS", u"Contouren tonen", {0, 0, 0, 0});
    m_showContours->setChecked(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("?CONTOURPROGRESS"));
    // Progress runs from 0 to 1000 so that the task's fraction can be scaled by 1000; a fraction
    // of 0.25 shows as 250.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_cancelContours = form().button(u"?CONTOURCANCEL", u"Annuleren", {0, 0, 50, 14});
    m_cancelContours->hide();
    m_exportButton = form().button(u"?EXPORTBUTTON", u"E&xporteren…", {0, 0, 60, 14},
                                   u"Schrijf de contourkaart voor een GIS");
    // This default asker proposes contouren.gpkg in the output directory. setExportPathAsker can
    // replace it, and the filter the user picked is not used.
    m_askExportPath = [this] {
        QString filter;
        QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Contourkaart exporteren"),
            QDir(m_context.paths.outputDir).filePath(QStringLiteral("contouren.gpkg")),
            calculation::exportFileFilter(), &filter);
        return path;
    };
    connect(m_contourButton, &QPushButton::clicked, this, [this] { startContours(); });
    connect(m_cancelContours, &QPushButton::clicked, this, [this] {
        // Cancel only asks the running task to stop and greys the button; the controls come back
        // in the task's finish callback.
        if (m_contourTask) {
            m_contourTask->cancel();
            m_cancelContours->setEnabled(false);
        }
    });
    // The contours are drawn or removed by redrawing the whole chart, with fresh check box values,
    // because drawBubble reads the box.
    connect(m_showContours, &QCheckBox::clicked, this, [this] {
        takeControls();
        drawBubble(m_presenter->state().gridq, m_presenter->bufferNaam());
    });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportContours(); });
    placeContourRow();
}

void BerekenenWindow::placeContourRow() {
    // The panel's layout and resize events can arrive before buildContourRow has made the row's
    // widgets.
    if (m_contourButton == nullptr) {
        return;
    }
    // Below the chart, which leaves 20 units free under it, from the chart's left edge.
    const platform::ui::DialogUnits units(font());
    // The row's top in dialog units is the window height minus 17, so a 14-unit row ends 3 units
    // above the bottom; with a height of 330 units, y is 313.
    const int y = units.unitsY(height()) - 17;
    // Without a chart widget, the row starts 4 units right of the header region's right edge.
    int x =
        m_chart != nullptr && m_chart->chart() != nullptr
            ? m_chart->chart()->x()
            : units.x(presentation::kBerekenenHeader.x + presentation::kBerekenenHeader.width + 4);
    const int start = x;
    // Each widget is at least its design width and at least as wide as its text. A widget of
    // height 10 is centred in the 14-unit row by an offset of (14 - 10) / 2 = 2 units, and x then
    // moves past it plus a gap of 4 units.
    auto put = [&](QWidget* w, int width, int h = 14) {
        // As wide as its text needs in the system font.
        const int pixels = std::max(units.x(width), platform::ui::textWidthNeeded(*w));
        w->setGeometry(QRect(x, units.y(y + (14 - h) / 2), pixels, units.y(h)));
        x += pixels + units.x(4);
    };
    put(m_contourButton, 56);
    put(m_showContours, 80, 10);
    put(m_progress, 100, 10);
    put(m_cancelContours, 50);
    put(m_exportButton, 60);
    // The chart is never narrower than the row under it, so that the row stays in the window.
    if (m_chart != nullptr) {
        // The row's full width, which is x without the gap added after the last widget minus the
        // start.
        m_chart->setLeastWidth(x - units.x(4) - start);
    }
}

void BerekenenWindow::resizeEvent(QResizeEvent* event) {
    // The base class lays out first, so that the height and the chart position read by
    // placeContourRow are current.
    ProgramDialog::resizeEvent(event);
    placeContourRow();
}

bool BerekenenWindow::contoursRunning() const {
    return m_contourTask && m_contourTask->running();
}

void BerekenenWindow::startContours() {
    // A second start is ignored while a run is going.
    if (contoursRunning()) {
        return;
    }
    takeControls();
    // An empty job means nothing can be computed; showState then shows the presenter's status.
    const auto job = m_presenter->prepareContours();
    if (!job) {
        showState();
        return;
    }
    m_progress->setValue(0);
    // The inputs are locked before the task exists, so nothing can change them while it starts.
    setContoursRunning(true);
    // Assigning the new task destroys any finished earlier one.
    m_contourTask = std::make_unique<calculation::GridTask>(
        *job, m_pingGrid, this,
        [this](double fraction) { m_progress->setValue(static_cast<int>(fraction * 1000)); },
        [this](calculation::GridOutcome outcome) {
            // The controls are released before the presenter takes the outcome, so showState can
            // enable them again from the new state.
            setContoursRunning(false);
            m_presenter->contoursFinished(std::move(outcome));
            showState();
        });
}

void BerekenenWindow::setContoursRunning(bool running) {
    // The window stays responsive; what would change the inputs of the run waits for its end.
    m_progress->setVisible(running);
    m_cancelContours->setVisible(running);
    m_cancelContours->setEnabled(running);
    m_contourButton->setEnabled(!running);
    m_company->setEnabled(!running);
    // Start and save also follow the presenter's state, so ending a run does not enable a button
    // the state keeps off.
    m_start->setEnabled(!running && m_presenter->state().startEnabled);
    m_save->setEnabled(!running && m_presenter->state().saveEnabled);
    m_exportButton->setEnabled(!running && m_presenter->contours() != nullptr);
}

void BerekenenWindow::exportContours() {
    // There is nothing to export before a contour map exists or without a path asker.
    if (m_presenter->contours() == nullptr || !m_askExportPath) {
        return;
    }
    const QString path = m_askExportPath();
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty()) {
        return;
    }
    (void)m_presenter->exportContours(path);
    showState();
}

void BerekenenWindow::takeControls() {
    calculation::BerekenenState& state = m_presenter->state();
    // The state keeps flags as 1 or 0, not as bool.
    state.eigenRuwheid = m_eigenRuwheid->isChecked() ? 1 : 0;
    if (state.eigenRuwheid != 0) {
        // A roughness typed but not yet left counts.
        m_ruwheid->interpretText();
        // Without its own roughness, locRuwheid stays the value the presenter derived.
        state.locRuwheid = m_ruwheid->value();
    }
    state.showgrid = m_showGrid->isChecked() ? 1 : 0;
    state.locEqualscale = m_equalScale->isChecked() ? 1 : 0;
    m_chart->setShowGrid(state.showgrid != 0);
    m_chart->setEqualScale(state.locEqualscale != 0);
}

void BerekenenWindow::applyRuwheidMode() {
    // A derived roughness reads as a value, not as a greyed-out box: only its editing is off.
    const bool own = m_presenter->ruwheidEnabled();
    m_ruwheid->setReadOnly(!own);
    m_ruwheid->setButtonSymbols(own ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    m_ruwheid->setFocusPolicy(own ? Qt::StrongFocus : Qt::NoFocus);
    m_ruwheidPrompt->setText(m_presenter->ruwheidPrompt());
}

void BerekenenWindow::showState() {
    const calculation::BerekenenState& state = m_presenter->state();
    // The model is reloaded before the layout pass, so the wanted list width reflects the new
    // rows.
    m_model->reload();
    m_panel->layOut();
    const bool running = contoursRunning();
    m_start->setEnabled(state.startEnabled && !running);
    m_save->setEnabled(state.saveEnabled && !running);
    // Before buildContourRow runs, the contour widgets are still null.
    if (m_contourButton != nullptr) {
        m_contourButton->setEnabled(!state.gridq.empty() && !running);
        // Showing contours stays possible during a new run, because it only redraws a finished
        // map.
        m_showContours->setEnabled(m_presenter->contours() != nullptr);
        m_exportButton->setEnabled(m_presenter->contours() != nullptr && !running);
    }
    // setChecked and setValue do not emit clicked or activated, so this refresh does not start
    // presenter calls.
    m_eigenRuwheid->setChecked(state.eigenRuwheid != 0);
    m_ruwheid->setValue(state.locRuwheid);
    applyRuwheidMode();
    calculation::ui::showVersion(m_versie, m_warnings, m_presenter->versionText(),
                                 m_presenter->warnings());
    m_status->setText(m_presenter->statusText());
    m_status->setToolTip(m_presenter->statusText());  // whole, where a long name cuts the line
    // The placeholder is visible only while no company is selected, and it then shows the buffer's
    // name.
    if (m_company->currentIndex() < 0) {
        m_company->setPlaceholderText(m_presenter->bufferNaam());
    }
}

void BerekenenWindow::drawBubble(const calculation::Gridq& gridq, const QString& bedNaam) {
    // Contours are drawn only when the presenter exists, the contour row is built and its box is
    // checked; otherwise nullptr is passed.
    const bool show = m_presenter && m_showContours != nullptr && m_showContours->isChecked();
    m_chart->drawBubble(gridq, bedNaam, show ? m_presenter->contours() : nullptr);
}

std::optional<QString> BerekenenWindow::askResultNaam() {
    SaveResultsDialog dialog(services(), this);
    return dialog.ask();
}

void BerekenenWindow::showReport(const presentation::ReportInput& input) {
    const presentation::ReportResult result = presentation::ui::makeReport(
        *m_chart, input, m_context.dictionary.homeDir(), m_context.paths.outputDir,
        services().messages, m_opener, &services().busy);
    // Keeps the path makeReport returned, which lastReport exposes.
    m_lastReport = result.path;
}

void runBerekenen(const calculation::window::BerekenenContext& context,
                  shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener) {
    try {
        // Both the constructor and run may throw FatalError; the window is destroyed before the
        // handler runs.
        BerekenenWindow window(context, services, opener);
        window.run();
    } catch (const platform::FatalError&) {
        // The message has been shown: the program ends.
        QCoreApplication::exit(1);
    }
}

}  // namespace calculation::window::ui
