/*
 * Builds the Saved-calculation viewer's dialog around a BekijkenPresenter and serves as its
 * BekijkenView. The constructor places the controls and wires the table models to the presenter
 * through lambdas. It hands the lists to a panel that grows with the window, and only then creates
 * the presenter, whose construction already draws the chart through this view. Each user action
 * calls one presenter method and then showState, which copies the presenter's state into the
 * controls; m_showing keeps the resulting row change from looping back. Reports go through the
 * chart host, and export paths come from a stored file-dialog callback.
 */
#include "presentation/viewer/ui/bekijken_window.h"

#include "calculation/gis_export.h"
#include "calculation/ui/gridq_list.h"
#include "calculation/ui/meteo_controls.h"
#include "platform/ui/column_model.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/fit_texts.h"
#include "platform/ui/growing_panel.h"
#include "platform/ui/numeric_edit.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/ui/bubble_chart_host.h"
#include "store/dictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace presentation::viewer::ui {

BekijkenWindow::BekijkenWindow(const presentation::viewer::BekijkenContext& context,
                               shell::ui::core::WindowServices& services,
                               presentation::DocumentOpener& opener, QString outputDir,
                               QWidget* parent)
    : shell::ui::ProgramDialog(shell::windows::kBekijken, services, true, parent),
      m_context(context),
      m_opener(opener),
      m_outputDir(std::move(outputDir)) {
    using presentation::viewer::BekijkenPresenter;
    setWindowTitle(BekijkenPresenter::kCaption);
    // Wider than its design (669): the lists show their cells whole beside a chart whose legend
    // fits.
    form().windowSize(kDefaultWidth, 390, true);

    form().text(u"?STRING1", u"Gekozen bedrijf:", {3, 1, 0, 10}, true);
    // The drop-list is filled only after the presenter exists, because the company list is read
    // there.
    m_company = form().dropList(u"?BED:NAAM", {3, 12, 257, 12}, {});
    m_toWord = form().button(u"?TOWORDBUTTON", u"Bekijk in &Word", {3, 372, 116, 14});
    QPushButton* close = form().button(u"?CLOSE", u"&Afsluiten", {145, 372, 116, 14});
    m_delete = form().button(u"?DELETE", u"&Verwijderen", {180, 136, 81, 12});
    // ?HEADER and ?SMWORD exist only as named, hidden widgets, and nothing here shows them.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("?HEADER"));
    header->hide();
    auto* word = new QWidget(this);
    word->setObjectName(QStringLiteral("?SMWORD"));
    word->hide();

    form().text(u"?STRING2", u"Beschikbare berekeningen:", {3, 31, 0, 10}, true);
    platform::ui::FunctionTableModel::Source saved;
    // The models exist before the presenter, so their callbacks report no rows until m_presenter
    // is set.
    saved.count = [this] {
        return m_presenter ? static_cast<int>(m_presenter->calculations().size()) : 0;
    };
    saved.value = [this](int row, int column) {
        return m_presenter ? m_presenter->savedValue(row, column) : QVariant();
    };
    m_savedModel =
        new platform::ui::FunctionTableModel(BekijkenPresenter::savedColumns(), saved, this);
    m_saved = form().list(u"?LIST", {3, 43, 255, 90}, m_savedModel);
    // A long name keeps its distinguishing end; the whole name is its tool tip.
    m_saved->setTextElideMode(Qt::ElideMiddle);
    // Saved calculations are neither added nor changed here.
    for (const QStringView name : {QStringView(u"?INSERT"), QStringView(u"?CHANGE")}) {
        // These buttons get their names and labels but stay hidden and unconnected.
        QPushButton* hidden = form().button(
            name, name == u"?INSERT" ? QStringView(u"&Insert") : QStringView(u"&Change"),
            {0, 0, 0, 0});
        hidden->hide();
    }

    form().text(u"?STRING3", u"Bijbehorende Bronnen en Geurgevoelige locaties:", {3, 154, 0, 10},
                true);
    // The point model and its delegate share this callback. It yields nullptr while no presenter
    // exists.
    const auto grid = [this]() -> const calculation::Gridq* {
        return m_presenter ? &m_presenter->gridq() : nullptr;
    };
    m_pointModel = calculation::ui::gridqModel(BekijkenPresenter::columns(), grid, this);
    m_points = form().list(u"?LIST1", {3, 166, 257, 150}, m_pointModel);
    calculation::ui::buildMeteoControls(form(), {3, 318, 257, 40}, {}, m_versie, m_warnings);
    m_points->setItemDelegate(new calculation::ui::GridqListDelegate(grid, m_points));
    m_equalScale = form().check(u"?LOC:EQUALSCALE", u"Gelijke schaal", {147, 359, 0, 0});
    m_showGrid = form().check(u"?SHOWGRID", u"Grid aan", {217, 359, 0, 0});
    // showState replaces this text with the presenter's own-or-calculated roughness label. The
    // value beside it is read-only.
    m_ruwheidPrompt = form().text(u"?RUWHEID:PROMPT", u"Berekende ruwheid:", {8, 138, 66, 10});
    m_ruwheid = form().number(u"?LOC:RUWHEID", u"@N6_`2", services.messages, {76, 138, 39, 10});
    m_ruwheid->setReadOnly(true);
    m_ruwheidPrompt->setBuddy(m_ruwheid);

    m_chart = new presentation::ui::BubbleChartHost(*this, presentation::kBekijkenHeader,
                                                    services.messages);
    m_chart->createOcx();
    // Ticking either box redraws from the presenter's current points, contours and buffer company
    // name.
    m_chart->bindCheckBoxes(m_showGrid, m_equalScale, [this] {
        drawBubble(m_presenter->gridq(), m_presenter->bufferNaam(), m_presenter->contours());
    });
    // The controls left of the chart grow with the window: the list of calculations takes a
    // third of the extra height, the point list the rest; both widen as far as their cells want.
    const platform::ui::DialogUnits units(font());
    m_panel = new platform::ui::GrowingPanel(
        *this, size(),
        units.x(presentation::kBekijkenHeader.x + presentation::kBekijkenHeader.width));
    m_panel->addList(m_saved, 1, [this] { return platform::ui::listWidthWanted(*m_saved); });
    m_panel->addList(m_points, 2, [this] { return platform::ui::listWidthWanted(*m_points); });
    m_chart->setPanel(*m_panel);
    // After each layout the columns are refitted to their cells, then the chart and the export
    // button follow the new sizes.
    connect(m_panel, &platform::ui::GrowingPanel::laidOut, this, [this] {
        platform::ui::fitColumnsToCells(m_saved, 0);
        platform::ui::fitColumnsToCells(m_points, 1);
        m_chart->resizeWindow();
        placeExportButton();
    });
    // The presenter is created last because its constructor highlights the first calculation and
    // calls drawBubble here, which needs m_chart.
    m_presenter = std::make_unique<BekijkenPresenter>(
        m_context, static_cast<presentation::viewer::BekijkenView&>(*this));

    for (const calculation::CompanyEntry& entry : m_presenter->companies()) {
        m_company->addItem(entry.naam);
    }
    // No entry is selected. The placeholder names the company in the buffer, whose calculations
    // the presenter has already listed.
    m_company->setCurrentIndex(-1);
    m_company->setPlaceholderText(m_presenter->bufferNaam());

    // activated fires for the user's choice, not for the index set in code.
    connect(m_company, &QComboBox::activated, this, [this](int index) {
        m_presenter->chooseCompany(index);
        showState();
    });
    connect(m_saved, &platform::ui::RecordListView::currentRowChanged, this, [this](int row) {
        // m_showing filters the row change that showState causes, and picking the already
        // highlighted row does nothing.
        if (!m_showing && row >= 0 && row != m_presenter->current()) {
            m_presenter->highlight(row);
            showState();
        }
    });
    // The highlighted row of the point list is marked on the chart.
    connect(m_points, &platform::ui::RecordListView::currentRowChanged, this, [this](int row) {
        const calculation::Gridq& gridq = m_presenter->gridq();
        // Rows out of range, as when the list is empty, mark volgnummer 0.
        m_chart->markRow(row >= 0 && row < static_cast<int>(gridq.size())
                             ? gridq[static_cast<size_t>(row)].volgnummer
                             : 0);
    });
    // The button and the list's delete request share this. Both do nothing while there are no
    // saved calculations.
    auto remove = [this] {
        if (m_presenter->deleteEnabled()) {
            (void)m_presenter->remove();
            showState();
        }
    };
    connect(m_delete, &QPushButton::clicked, this, remove);
    connect(m_saved, &platform::ui::RecordListView::deleteRequested, this, remove);
    connect(m_toWord, &QPushButton::clicked, this, [this] { m_presenter->toWord(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_exportButton = form().button(u"?EXPORTBUTTON", u"E&xporteren…", {0, 0, 60, 14},
                                   u"Schrijf de bewaarde contourkaart voor een GIS");
    // The default name is contouren.gpkg in the output directory, and the filter comes from the
    // GIS export.
    m_askExportPath = [this] {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Contourkaart exporteren"),
            QDir(m_outputDir).filePath(QStringLiteral("contouren.gpkg")),
            calculation::exportFileFilter());
    };
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        const QString path = m_askExportPath ? m_askExportPath() : QString();
        // An empty path, as from a cancelled dialog, writes nothing. The presenter reports any
        // failure itself.
        if (!path.isEmpty()) {
            (void)m_presenter->exportContours(path);
        }
    });
    placeExportButton();

    // This first sync brings the controls to the state the presenter loaded in its constructor.
    showState();
    m_company->setFocus(Qt::OtherFocusReason);
}

BekijkenWindow::~BekijkenWindow() {
    // The lists ask the presenter for their rows: they go first.
    m_saved->setModel(nullptr);
    m_points->setModel(nullptr);
}

void BekijkenWindow::showState() {
    // The saved model reloads before the row is set, so the row refers to the new list. The layout
    // follows the reloads so widths fit the new cells.
    m_showing = true;
    m_savedModel->reload();
    m_saved->setCurrentRow(m_presenter->current());
    m_pointModel->reload();
    m_panel->layOut();
    m_delete->setEnabled(m_presenter->deleteEnabled());
    m_toWord->setEnabled(m_presenter->toWordEnabled());
    // Export is possible only while the highlighted calculation has a saved map with contours.
    m_exportButton->setEnabled(m_presenter->contours() != nullptr);
    m_ruwheidPrompt->setText(m_presenter->ruwheidPrompt());
    calculation::ui::showVersion(m_versie, m_warnings, m_presenter->versionText(),
                                 m_presenter->warnings());
    m_ruwheid->setValue(m_presenter->locRuwheid());
    m_showing = false;
}

void BekijkenWindow::drawBubble(const calculation::Gridq& gridq, const QString& bedNaam,
                                const calculation::ContourMap* contours) {
    // Nothing is drawn while no chart host exists.
    if (m_chart != nullptr) {
        m_chart->drawBubble(gridq, bedNaam, contours);
    }
}

void BekijkenWindow::placeExportButton() {
    // The button may not exist yet when the layout or a resize calls this.
    if (m_exportButton == nullptr) {
        return;
    }
    // Below the chart, which leaves 20 units free under it, from the chart's left edge.
    const platform::ui::DialogUnits units(font());
    // Without a chart control, x falls back to 4 units past kBekijkenHeader's right edge. y is 17
    // units above the bottom, so the 14-unit button ends 3 units above it.
    const int x =
        m_chart != nullptr && m_chart->chart() != nullptr
            ? m_chart->chart()->x()
            : units.x(presentation::kBekijkenHeader.x + presentation::kBekijkenHeader.width + 4);
    m_exportButton->setGeometry(
        QRect(QPoint(x, units.y(units.unitsY(height()) - 17)), units.size(60, 14)));
}

void BekijkenWindow::resizeEvent(QResizeEvent* event) {
    ProgramDialog::resizeEvent(event);
    placeExportButton();
}

void BekijkenWindow::showReport(const presentation::ReportInput& input) {
    // The report is built by the chart host, and the written document's path is kept in
    // m_lastReport.
    const presentation::ReportResult result =
        presentation::ui::makeReport(*m_chart, input, m_context.dictionary.homeDir(), m_outputDir,
                                     services().messages, m_opener, &services().busy);
    m_lastReport = result.path;
}

void runBekijken(const presentation::viewer::BekijkenContext& context,
                 shell::ui::core::WindowServices& services, presentation::DocumentOpener& opener,
                 const QString& outputDir) {
    try {
        BekijkenWindow window(context, services, opener, outputDir);
        // A FatalError can come from building the window, where the presenter opens its files, or
        // from running it. The event loop is then told to end with code 1.
        window.run();
    } catch (const platform::FatalError&) {
        // The message has been shown: the program ends.
        QCoreApplication::exit(1);
    }
}

}  // namespace presentation::viewer::ui
