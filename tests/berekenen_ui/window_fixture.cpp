/*
 * Builds a temporary tree with home, Input and Output side by side, points the settings file and
 * the test model's environment variables into it, and opens a record store under home. The helpers
 * then fill or inspect that store: import and writeRoughness prepare a company and its roughness,
 * saveCalculation stores a finished calculation, and records counts what a file holds.
 * answerNameDialog works apart from the store, answering a modal dialog from a polling timer. The
 * constructor's order matters: the settings exist before the services made from them, and the
 * store opens only after home has been created.
 */
#include "window_fixture.h"

#include "calculation/bedrijf.h"
#include "calculation/roughness_grid.h"
#include "calculation/saving.h"
#include "definitions/company_exchange.h"
#include "shell/ui/core/window_services.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace testing_ui {

// Zeeman's EP1 lies at (155000, 463000), the point around which test_road writes its roughness
// grid; Zeeman comes first, so its rows and name are what the window tests find.
const QByteArray kTwoCompanies = R"({"bedrijven":[
 {"naam":"Zeeman","meteo":"Eindhoven","aanmaakdatum":"20260301",
  "bronnen":[{"id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5.0,
              "ep_diameter":0.5,"ep_uittreesnelheid":4.0,"e_aanvraag":12000},
             {"id":"EP2","x":155100,"y":463050,"ep_hoogte":8.0,"gem_gebouwhoogte":6.0,
              "ep_diameter":0.6,"ep_uittreesnelheid":5.0,"e_aanvraag":8000}],
  "ggl":[{"id":"Woning 1","x":155300,"y":463000,"geurnorm":2.0},
         {"id":"Woning 2","x":154700,"y":463200,"geurnorm":3.0},
         {"id":"School","x":155600,"y":462600,"geurnorm":8.0}]},
 {"naam":"Akkerman","meteo":"Schiphol","aanmaakdatum":"20250101",
  "bronnen":[{"id":"Stal A","x":120000,"y":480000,"ep_hoogte":7.0,"gem_gebouwhoogte":5.0,
              "e_aanvraag":5000}],
  "ggl":[{"id":"Boerderij","x":120400,"y":480100,"geurnorm":3.0}]}]})";

Fixture::Fixture() {
    QDir(parent.path()).mkpath(QStringLiteral("home"));
    QDir(parent.path()).mkpath(QStringLiteral("Input"));
    QDir(parent.path()).mkpath(QStringLiteral("Output"));
    const QString ini = parent.filePath(QStringLiteral("test.INI"));
    // The variable is set before SettingsFile is made, so anything that finds the settings through
    // kPathVariable opens this test's INI rather than another one.
    qputenv(platform::SettingsFile::kPathVariable, QFile::encodeName(ini));
    settings = std::make_unique<platform::SettingsFile>(ini);
    // WindowServices is made from messages, busy, help and *settings, so settings must already
    // exist here.
    services = std::make_unique<shell::ui::core::WindowServices>(
        shell::ui::core::WindowServices{messages, busy, help, *settings});
    // The store lives in home; its errors go through `errors`, which reports to the recording
    // sink.
    dict = std::make_unique<store::Dictionary>(home(), errors);
    const calculation::CalculationPaths p = paths();
    // The environment is process-wide, so CODE and RESULTS are cleared to keep values set
    // elsewhere in the process from steering this fixture's model runs.
    qputenv("VV_FAKE_MODEL_INPUT", QFile::encodeName(p.inputDir));
    qputenv("VV_FAKE_MODEL_OUTPUT", QFile::encodeName(p.resultsPath()));
    qunsetenv("VV_FAKE_MODEL_CODE");
    qunsetenv("VV_FAKE_MODEL_RESULTS");
    qputenv("VV_FAKE_MODEL_LOG", QFile::encodeName(parent.filePath(QStringLiteral("ping.log"))));
}

// Closes the store before any other member is destroyed, the temporary directory holding its files
// included.
Fixture::~Fixture() {
    dict.reset();
}

calculation::CalculationPaths Fixture::paths() const {
    calculation::CalculationPaths p;
    // The trailing '/' lets callers append a file name directly, as in paths.inputDir +
    // kParamFile.
    p.inputDir = parent.filePath(QStringLiteral("Input")) + QLatin1Char('/');
    p.outputDir = parent.filePath(QStringLiteral("Output")) + QLatin1Char('/');
    return p;
}

QList<int32_t> Fixture::import(const QByteArray& json) {
    platform::SystemClock now;
    const auto ids = definitions::importCompanies(*dict, messages, json, now);
    // A refused import logs the sink's texts and yields an empty list, which callers see as a
    // wrong count.
    if (!ids) {
        qWarning("import refused: %s", qPrintable(messages.texts().join(u'|')));
    }
    return ids.value_or(QList<int32_t>{});
}

void Fixture::writeRoughness(int32_t x, int32_t y, float value, const QString& source) {
    // y is turned into a grid row by dividing by kCellSize and subtracting kSouthRow; the rows
    // from y − 1100 to y + 1100 get `value` in every column, and the callback returns false for
    // all other rows, which then get no roughness.
    const int32_t firstRow = (y - 1100) / calculation::kCellSize - calculation::kSouthRow;
    const int32_t lastRow = (y + 1100) / calculation::kCellSize - calculation::kSouthRow;
    QString error;
    const bool written = calculation::writeRoughnessFile(
        dict->pathOf(store::FileId::RUWHEID),
        [&](int32_t row, std::vector<float>& cells) {
            if (row < firstRow || row > lastRow) {
                return false;
            }
            cells.assign(calculation::kGridColumns, value);
            return true;
        },
        {{QStringLiteral("bron"), source}}, error);
    (void)x;
    if (!written) {
        // qFatal ends the whole test process, as no test can run on a missing grid.
        qFatal("roughness grid not written");
    }
}

// Opens the file just for the count and closes it again afterwards.
int64_t Fixture::records(store::FileManager& file) {
    file.open();
    const int64_t n = file.records();
    file.close();
    return n;
}

int32_t saveCalculation(Fixture& f, int32_t bedId, const QString& naam, bool eigen, double ruwheid,
                        const std::vector<double>& loads) {
    store::Dictionary& dict = *f.dict;
    // The relations stay open from the fetch through getBedrijf, which fills the state from the
    // company the fetch left in the buffer, until the rows are saved.
    dict.bedrijvenRelations().open();
    (void)dict.bedrijven().fetch(store::Key::BED_By_Id, bedId);
    calculation::BerekenenState state;
    calculation::getBedrijf(state, dict);
    // Loads go to location rows in row order; emission point rows are skipped. With loads {1, 2}
    // and three locations, the first two get 1 and 2 and the third keeps its load; loads beyond
    // the last location are ignored.
    size_t next = 0;
    for (calculation::GridqRow& row : state.gridq) {
        if (row.isGgl() && next < loads.size()) {
            calculation::setLoad(row, loads[next++]);
        }
    }
    // `eigen` becomes 1 or 0; the returned BER:ID is also the key of the frozen copy.
    const int32_t id =
        calculation::saveResults(dict, f.messages, f.clock, naam, bedId, 1234, eigen ? 1 : 0,
                                 ruwheid, QStringLiteral("Model 2.0"));
    (void)calculation::saveFrozenCopy(dict, state.gridq, id);
    dict.bedrijvenRelations().close();
    return id;
}

void answerNameDialog(std::optional<QString> name, QStringList* seen) {
    // Parented to qApp so it outlives this call; `started` is shared because the lambda is not
    // mutable and its count must persist between ticks.
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<int>(0);
    timer->setInterval(10);
    // Polls every 10 ms, so 500 misses give the five seconds the comment below names.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, seen, started] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() != QStringLiteral("SaveResults") ||
            !modal->isVisible()) {
            // Nothing shown after five seconds: the test fails on what it sees, not by hanging.
            if (++*started > 500) {
                timer->deleteLater();
            }
            return;
        }
        // Stopped first so that each call answers only one dialog, even if the click runs the
        // event loop.
        timer->stop();
        timer->deleteLater();
        auto* entry = modal->findChild<QLineEdit*>(QStringLiteral("?RESULTNAAM"));
        auto* prompt = modal->findChild<QLabel*>(QStringLiteral("?RESULTNAAM:PROMPT"));
        if (seen != nullptr) {
            *seen << modal->windowTitle() << (prompt ? prompt->text() : QString())
                  << (entry ? entry->toolTip() : QString()) << (entry ? entry->text() : QString());
        }
        if (name && entry != nullptr) {
            entry->setText(*name);
        }
        // A given name is confirmed with ?CLOSE, no name cancels with ?CANCEL; without the button
        // the dialog is just closed.
        auto* button = modal->findChild<QPushButton*>(name ? QStringLiteral("?CLOSE")
                                                           : QStringLiteral("?CANCEL"));
        if (button != nullptr) {
            button->click();
        } else {
            modal->close();
        }
    });
    timer->start();
}

}  // namespace testing_ui
