// The Calculation window and the name dialog, driven through their controls with the test model
// library (put first on the library path by ctest).

#include "calculation/messages.h"
#include "calculation/saved.h"
#include "calculation/saving.h"
#include "calculation/window/ui/berekenen_window.h"
#include "platform/calendar.h"
#include "platform/model_library.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/ui/bubble_chart_host.h"
#include "window_fixture.h"

#include "calculation/grid_store.h"
#include "presentation/contour_page.h"
#include "presentation/ui/contour_legend.h"
#include "presentation/ui/contour_map_picture.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "store/dictionary.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testing_ui::Fixture;

namespace {

// Reads the whole file as Latin-1 and splits it on CRLF, dropping empty lines. An unopenable or
// missing file yields an empty list, so it counts as zero lines.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Counts the lines of ping.log in the fixture's parent folder. The tests read this count as the
// number of model runs.
int pings(const Fixture& f) {
    return static_cast<int>(fileLines(f.parent.filePath(QStringLiteral("ping.log"))).size());
}

// The window of a fixture, with the test model.
struct Window {
    // The static model is loaded only once for the whole test run. If loading fails, QVERIFY2
    // returns from the constructor before the window is built, which is why the destructor checks
    // for null.
    explicit Window(Fixture& f) : fixture(f) {
        if (!model.isLoaded()) {
            QVERIFY2(model.load(), qPrintable(model.errorText()));
        }
        calculation::window::BerekenenContext context{*f.dict,   f.messages,   f.busy, f.clock,
                                                      f.paths(), model.ping(), {}};
        window = std::make_unique<calculation::window::ui::BerekenenWindow>(context, *f.services,
                                                                            f.opener);
        window->open();
    }
    // Skips accept() when the window was never built or a test has already reset it.
    ~Window() {
        if (window) {
            window->accept();
        }
    }
    template <typename T>
    T* get(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    // Emits activated as a user's pick in the company combo would, without needing the popup.
    void choose(int index) const { emit get<QComboBox>("?BED:NAAM")->activated(index); }
    void start() const { QTest::mouseClick(button("?STARTCALCULATIONSBUTTON"), Qt::LeftButton); }
    QString cell(int row, int column) const {
        auto* list = get<platform::ui::RecordListView>("?LIST1");
        return list->model()->index(row, column).data().toString();
    }
    QColor cellColour(int row, int column) const {
        auto* list = get<platform::ui::RecordListView>("?LIST1");
        return list->model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
    }
    // The presenter's state, which the tests read after runs and saves.
    calculation::BerekenenState& state() const { return window->presenter().state(); }

    Fixture& fixture;
    // A single instance is shared by every Window and every test, so later constructors find it
    // already loaded.
    static inline platform::ModelLibrary model;
    std::unique_ptr<calculation::window::ui::BerekenenWindow> window;
};

}  // namespace

class TestBerekenenWindow : public QObject {
    Q_OBJECT
private slots:
    void opensWithItsControlsAndTheBufferedCompany();
    void startBeforeAnyCompany();
    void ownRoughness_data();
    void ownRoughness();
    void ownRoughnessSwitchedOffAgainDerivesIt();
    void calculationShowsLoadsChartAndReport();
    void failedRunAfterASuccessfulOne();
    void savingAfterAnotherCompanyAndCancelling();
    void savingAfterTheRoughnessWasChanged_data();
    void savingAfterTheRoughnessWasChanged();
    void contoursDrawnSavedAndExported();
    void contoursCancelledWithinHalfASecond();
};

// Fetching ids[1] leaves that company in the bedrijven record buffer after close. The window shows
// its name as the combo placeholder.
void TestBerekenenWindow::opensWithItsControlsAndTheBufferedCompany() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    QCOMPARE(ids.size(), 2);
    // A previous window left "Akkerman" in the record buffer.
    f.dict->bedrijven().open();
    QCOMPARE(f.dict->bedrijven().fetch(store::Key::BED_By_Id, ids[1]), store::Status::Ok);
    f.dict->bedrijven().close();

    Window w(f);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("SV06 - Berekenen"));
    struct Control {
        const char* name;
        QString text;
    };
    // All four buttons exist with these texts. Only the save button starts disabled, since nothing
    // has been calculated yet.
    const Control buttons[] = {{"?STARTCALCULATIONSBUTTON", QStringLiteral("&Start berekenen")},
                               {"?SAVECALCBUTTON", QStringLiteral("&Berekeningen bewaren")},
                               {"?TOWORDBUTTON", QStringLiteral("Bekijk in &Word")},
                               {"?CLOSE", QStringLiteral("&Afsluiten")}};
    for (const Control& c : buttons) {
        QVERIFY2(w.button(c.name) != nullptr, c.name);
        QCOMPARE(w.button(c.name)->text(), c.text);
        QCOMPARE(w.button(c.name)->isEnabled(), QByteArray(c.name) != "?SAVECALCBUTTON");
    }
    QCOMPARE(w.get<QCheckBox>("?SHOWGRID")->isChecked(), false);
    QCOMPARE(w.get<QCheckBox>("?LOC:EQUALSCALE")->isChecked(), true);
    QCOMPARE(w.get<QCheckBox>("?EIGEN_RUWHEID")->isChecked(), false);
    auto* spin = w.get<QAbstractSpinBox>("?LOC:RUWHEID");
    auto* prompt = w.get<QLabel>("?RUWHEID:PROMPT");
    // A derived roughness is a value to read, not a greyed-out box: only editing is off.
    QVERIFY(spin->isEnabled() && spin->isReadOnly());
    QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // The default roughness is 0.1, shown as "0,10".
    QCOMPARE(spin->text().trimmed(), QStringLiteral("0,10"));
    QCOMPARE(prompt->text(), QStringLiteral("Berekende ruwheid:"));
    QCOMPARE(w.get<QLabel>("?STATUS")->text(), QString());
    QCOMPARE(w.get<QLabel>("?STRING1")->text(), QStringLiteral("Gekozen bedrijf:"));
    QVERIFY(w.get<QLabel>("?STRING1")->font().bold());

    // The companies in the store's order, none chosen, the buffer's name shown.
    auto* company = w.get<QComboBox>("?BED:NAAM");
    QCOMPARE(company->count(), 2);
    // The order here follows the store, which is the reverse of the viewer's oldest-first list for
    // the same import.
    QCOMPARE(company->itemText(0), QStringLiteral("Zeeman"));
    QCOMPARE(company->itemText(1), QStringLiteral("Akkerman"));
    QCOMPARE(company->currentIndex(), -1);
    QCOMPARE(company->placeholderText(), QStringLiteral("Akkerman"));
    // No points are listed until a company is chosen. Column 6 is the load column read by the
    // later tests.
    QCOMPARE(w.get<platform::ui::RecordListView>("?LIST1")->model()->rowCount(), 0);
    QCOMPARE(w.get<platform::ui::RecordListView>("?LIST1")->model()->headerData(6, Qt::Horizontal),
             QVariant(QStringLiteral("Geur belasting")));
    QVERIFY(f.messages.messages.empty());

    // The roughness box is editable exactly while "Eigen Ruwheid" is checked; the value stays.
    QTest::mouseClick(w.get<QCheckBox>("?EIGEN_RUWHEID"), Qt::LeftButton);
    QVERIFY(spin->isEnabled() && !spin->isReadOnly());
    QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    QCOMPARE(prompt->text(), QStringLiteral("Eigen ruwheid:"));
    QTest::mouseClick(w.get<QCheckBox>("?EIGEN_RUWHEID"), Qt::LeftButton);
    QVERIFY(spin->isReadOnly());
    QCOMPARE(prompt->text(), QStringLiteral("Berekende ruwheid:"));
    // Turning own roughness on and off again leaves the shown value at 0,10.
    QCOMPARE(spin->text().trimmed(), QStringLiteral("0,10"));

    // The chart stands right of the left-hand region and keeps the window at its minimum.
    auto* chart = w.window->chart().chart();
    QVERIFY(chart != nullptr);
    QVERIFY(chart->geometry().left() > w.get<QWidget>("?LIST1")->geometry().right());
    // Resizing below the minimum is clamped, so both sides stay above 100.
    w.window->resize(100, 100);
    QVERIFY(w.window->width() > 100 && w.window->height() > 100);
}

// Nothing is imported and no company is chosen, so the run has an all-zero bounding box.
void TestBerekenenWindow::startBeforeAnyCompany() {
    Fixture f;
    Window w(f);
    w.start();
    // The bounding box is all 0: the roughness falls back to 0.1 after its message, shown while
    // the cursor is busy; the run goes on without points.
    QCOMPARE(f.messages.texts(), QStringList{calculation::text::kYNietTussen});
    // busyAtMessage records the busy state at each message. Here the one message appears while the
    // run's busy cursor is on.
    QCOMPARE(f.messages.busyAtMessage, std::vector<bool>{true});
    // The run still happens once, and the busy cursor is off again afterwards.
    QCOMPARE(pings(f), 1);
    QVERIFY(!f.busy.busy());
    // A run without points still enables saving.
    QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());
    const QString input = f.paths().inputDir;
    // GGL.dat has only one line, and Bronnen.dat has a header plus one line. The header's company
    // name is empty because no company is chosen.
    QCOMPARE(fileLines(input + QStringLiteral("GGL.dat")).size(), 1);
    const QStringList bronnen = fileLines(input + QStringLiteral("Bronnen.dat"));
    QCOMPARE(bronnen.size(), 2);
    QCOMPARE(bronnen[0], QStringLiteral("Dit is een bronneninvoer bestand voor bedrijf: gemaakt "
                                        "op:2026-12-11"));
    // Param.dat: no station, so no weather line; roughness 0.1.
    const QStringList param = fileLines(input + QStringLiteral("Param.dat"));
    // Without the weather line the roughness sits at index 9. With a company chosen, the other
    // tests find it at index 10.
    QCOMPARE(param.size(), 11);
    QCOMPARE(param.value(9), QStringLiteral("0.1"));
}

// The accepted range shows in these rows: 0,03 and 1,00 run, while 0,02, 1,50, 2,50 and 0 are
// refused. Accepted values reach Param.dat with a point and no trailing zeros, for example "1,00"
// becomes "1".
void TestBerekenenWindow::ownRoughness_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("paramLine");
    QTest::newRow("1,5 refused") << QStringLiteral("1,50") << false << QString();
    QTest::newRow("1,0 runs as 1") << QStringLiteral("1,00") << true << QStringLiteral("1");
    QTest::newRow("0,35 typed, not left")
        << QStringLiteral("0,35") << true << QStringLiteral("0.35");
    // Every value the box takes is used as typed; the window's range message decides.
    QTest::newRow("0,05 used as typed") << QStringLiteral("0,05") << true << QStringLiteral("0.05");
    QTest::newRow("0,03 lowest") << QStringLiteral("0,03") << true << QStringLiteral("0.03");
    QTest::newRow("0,02 refused") << QStringLiteral("0,02") << false << QString();
    QTest::newRow("2,50 refused") << QStringLiteral("2,50") << false << QString();
    QTest::newRow("0 refused") << QStringLiteral("0") << false << QString();
}

void TestBerekenenWindow::ownRoughness() {
    QFETCH(QString, typed);
    QFETCH(bool, runs);
    QFETCH(QString, paramLine);
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    Window w(f);
    w.choose(0);
    QTest::mouseClick(w.get<QCheckBox>("?EIGEN_RUWHEID"), Qt::LeftButton);
    auto* spin = w.get<QAbstractSpinBox>("?LOC:RUWHEID");
    // Typing goes to the spin box's inner line edit. selectAll makes the keys replace the shown
    // value instead of appending to it.
    auto* edit = spin->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    w.start();
    // An accepted value runs with no message, pings once, enables saving, and writes the typed
    // value at index 10.
    if (runs) {
        QVERIFY(f.messages.messages.empty());
        QCOMPARE(pings(f), 1);
        const QStringList param = fileLines(f.paths().inputDir + QStringLiteral("Param.dat"));
        QCOMPARE(param.value(10), paramLine);
        QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());
    } else {
        // Refused before anything is written or run, with the normal cursor.
        QCOMPARE(f.messages.texts(), QStringList{calculation::text::kRuwheidNietTussen});
        // A refused value shows its message with the normal cursor, runs nothing, and leaves start
        // enabled and save disabled.
        QCOMPARE(f.messages.busyAtMessage, std::vector<bool>{false});
        QCOMPARE(pings(f), 0);
        QVERIFY(!w.button("?SAVECALCBUTTON")->isEnabled());
        QVERIFY(w.button("?STARTCALCULATIONSBUTTON")->isEnabled());
    }
}

// The grid holds 0.25 at the company's location. 0,50 is typed as own roughness, then the check is
// cleared before the run, so the run must derive 0.25 again.
void TestBerekenenWindow::ownRoughnessSwitchedOffAgainDerivesIt() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Window w(f);
    w.choose(0);
    auto* eigen = w.get<QCheckBox>("?EIGEN_RUWHEID");
    auto* spin = w.get<QAbstractSpinBox>("?LOC:RUWHEID");
    QTest::mouseClick(eigen, Qt::LeftButton);
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spin->findChild<QLineEdit*>(), QStringLiteral("0,50"));
    QTest::mouseClick(eigen, Qt::LeftButton);
    w.start();
    QCOMPARE(fileLines(f.paths().inputDir + QStringLiteral("Param.dat")).value(10),
             QStringLiteral("0.25"));
    // The derived value replaces the typed 0,50 in the box, and eigenRuwheid is stored as 0.
    QCOMPARE(spin->text().trimmed(), QStringLiteral("0,25"));
    QCOMPARE(w.state().eigenRuwheid, uint8_t{0});

    // Closing keeps the window's place in its own section.
    w.window->accept();
    // Resetting destroys the window, which writes its settings. The Window destructor then skips
    // accept().
    w.window.reset();
    QCOMPARE(f.settings->value(u"Berekenen", u"Maximize"), std::optional<QString>(u"No"_qs));
}

// The model tester fails the test on any inconsistent signal from the points model during the
// choice and the run.
void TestBerekenenWindow::calculationShowsLoadsChartAndReport() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Window w(f);
    QAbstractItemModelTester tester(w.get<platform::ui::RecordListView>("?LIST1")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.choose(0);
    // Choosing a company fills the five points before any run, with their loads still empty.
    QCOMPARE(w.get<platform::ui::RecordListView>("?LIST1")->model()->rowCount(), 5);
    w.start();
    QVERIFY2(f.messages.messages.empty(), qPrintable(f.messages.texts().join(u'|')));

    // The derived roughness is shown as a value, and the window says what it did and when.
    QCOMPARE(w.get<QAbstractSpinBox>("?LOC:RUWHEID")->text().trimmed(), QStringLiteral("0,25"));
    QVERIFY(w.get<QAbstractSpinBox>("?LOC:RUWHEID")->isReadOnly());
    // The status text reports the run time, the duration and the roughness, marked as derived.
    QCOMPARE(w.get<QLabel>("?STATUS")->text(),
             QStringLiteral("Berekend om 14:05:07 in 0:00:00 met ruwheid 0,25 (berekend)."));

    // The test model gives location n the load standard × (n mod 3) × 0.75: number 3 none, 4
    // within its standard, 5 above it.
    struct Row {
        const char* nr;
        const char* type;
        const char* norm;
        const char* load;
        QColor colour;
    };
    // The loads follow the comment above. Location 3 gives 2×0×0.75=0, shown empty. Location 4
    // gives 3×1×0.75=2.25, shown "2,3". Location 5 gives 8×2×0.75=12.0, shown "12,0" in red
    // because it exceeds 8,0.
    const Row expected[] = {{"1", "B", "", "", QColor()},
                            {"2", "B", "", "", QColor()},
                            {"3", "G", "2,0", "", QColor(Qt::black)},
                            {"4", "G", "3,0", "2,3", QColor(Qt::black)},
                            {"5", "G", "8,0", "12,0", QColor(Qt::red)}};
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(w.cell(r, 0).trimmed(), QString::fromLatin1(expected[r].nr));
        QCOMPARE(w.cell(r, 4).trimmed(), QString::fromLatin1(expected[r].type));
        QCOMPARE(w.cell(r, 5).trimmed(), QString::fromLatin1(expected[r].norm));
        QCOMPARE(w.cell(r, 6).trimmed(), QString::fromLatin1(expected[r].load));
        QCOMPARE(w.cellColour(r, 6), expected[r].colour);
    }
    QCOMPARE(w.cell(0, 1), QStringLiteral("EP1"));
    // Column 2 shows the coordinate with a space as the thousands separator.
    QCOMPARE(w.cell(0, 2).trimmed(), QStringLiteral("155 000"));
    // The version line is the one reported by the test model.
    QCOMPARE(w.state().locVersienrregel, QStringLiteral("Testmodel 1.0"));

    // The chart's labels and colours follow the list; so do the report's numbers.
    const auto bubbles = w.window->chart().chart()->bubbles();
    QCOMPARE(static_cast<int>(bubbles.size()), 5);
    const presentation::ReportInput report = w.window->presenter().reportInput();
    const auto bronRows = presentation::bronTableRows(report.gridq);
    const auto gglRows = presentation::gglTableRows(report.gridq);
    QStringList reportNumbers;
    // Both loops start at 1 to skip each table's first row. The B numbers come first, then the G
    // numbers, and together they must equal the list order.
    for (size_t i = 1; i < bronRows.size(); ++i) {
        reportNumbers << bronRows[i].value(0);
    }
    for (size_t i = 1; i < gglRows.size(); ++i) {
        reportNumbers << gglRows[i].value(0);
    }
    QStringList listNumbers;
    QStringList bubbleLabels;
    for (int r = 0; r < 5; ++r) {
        listNumbers << w.cell(r, 0).trimmed();
        bubbleLabels << bubbles[static_cast<size_t>(r)].label;
    }
    QCOMPARE(bubbleLabels, listNumbers);
    QCOMPARE(reportNumbers, listNumbers);
    // A B bubble, a G bubble within its norm and one above it each have their own colour, the same
    // values the viewer uses.
    QCOMPARE(bubbles[0].colour, 0xFF0000u);
    QCOMPARE(bubbles[3].colour, 0x00FF00u);
    QCOMPARE(bubbles[4].colour, 0x0000FFu);

    // Not saved: the report names the calculation "Nog niet bekend" and is opened.
    QTest::mouseClick(w.button("?TOWORDBUTTON"), Qt::LeftButton);
    // The report was taken before saving, so it names the calculation with the not-yet-known
    // constant.
    QCOMPARE(report.facts.naam, presentation::kNogNietBekend);
    QCOMPARE(f.opener.opened.size(), 1);
    // The opened file lies in the output folder and exists on disk.
    QVERIFY(f.opener.opened[0].startsWith(f.paths().outputDir));
    QVERIFY(QFile::exists(f.opener.opened[0]));
}

void TestBerekenenWindow::failedRunAfterASuccessfulOne() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Window w(f);
    w.choose(0);
    w.start();
    QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());
    const QString loadBefore = w.cell(4, 6);

    // The test model is told to end with code -2, which the message below quotes.
    qputenv("VV_FAKE_MODEL_CODE", "-2");
    w.start();
    // The failure message carries the clock time and the code, and appears with the normal cursor.
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("14:05:07 Simulatie niet goed beeindigd, kontroleer uw "
                                        "instellingen en begin opnieuw! code:-2")});
    QCOMPARE(f.messages.busyAtMessage, std::vector<bool>{false});
    // After the failure nothing can be saved, but a new run can start.
    QVERIFY(!w.button("?SAVECALCBUTTON")->isEnabled());
    QVERIFY(w.button("?STARTCALCULATIONSBUTTON")->isEnabled());
    // The locations stay in front, each keeping its number and its earlier load.
    const QStringList order = {w.cell(0, 0).trimmed(), w.cell(1, 0).trimmed(),
                               w.cell(2, 0).trimmed(), w.cell(3, 0).trimmed(),
                               w.cell(4, 0).trimmed()};
    QCOMPARE(order, (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                 QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(w.cell(2, 6), loadBefore);
    QCOMPARE(w.cellColour(2, 6), QColor(Qt::red));
}

void TestBerekenenWindow::savingAfterAnotherCompanyAndCancelling() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Window w(f);
    w.choose(0);
    w.start();
    QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());

    // Another company: its points with empty loads; nothing of it to save until it is
    // calculated, with an own roughness as it lies outside the grid.
    w.choose(1);
    // The second company has two points, and its loads stay empty until it is calculated.
    QCOMPARE(w.get<platform::ui::RecordListView>("?LIST1")->model()->rowCount(), 2);
    QCOMPARE(w.cell(1, 6).trimmed(), QString());
    QVERIFY(!w.button("?SAVECALCBUTTON")->isEnabled());
    QTest::mouseClick(w.get<QCheckBox>("?EIGEN_RUWHEID"), Qt::LeftButton);
    auto* edit = w.get<QAbstractSpinBox>("?LOC:RUWHEID")->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0,25"));
    // The clock is set before the run; the runtime it yields is compared with the stored one
    // below.
    f.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
    w.start();
    const int32_t runtime = w.state().runtime;
    QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());

    // The clock moves to a later day before saving, so the stored date checked below is the
    // save's, not the run's.
    f.clock.set(QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)));
    QStringList seen;
    // seen collects four texts from the name dialog, compared right after the click.
    testing_ui::answerNameDialog(QStringLiteral("Variant B"), &seen);
    QTest::mouseClick(w.button("?SAVECALCBUTTON"), Qt::LeftButton);
    QCOMPARE(seen, (QStringList{QStringLiteral("SV07 - Berekening en bijbehorende instellingen "
                                               "bewaren"),
                                QStringLiteral("Naam voor deze berekening:"),
                                QStringLiteral("Naam waaronder deze berekening opgeslagen wordt"),
                                QString()}));
    // A nonzero saveResult is the new calculation's id, fetched below by BER_By_ID.
    const int32_t saved = w.state().saveResult;
    QVERIFY(saved != 0);
    QVERIFY(!f.busy.busy());
    // Confirmed in the window, not by a message box.
    QCOMPARE(w.get<QLabel>("?STATUS")->text(),
             QStringLiteral("Bewaard als \"Variant B\" om 10:30:00."));

    // The relations are opened so that berekeningen and its frozen berbron and berggl rows can be
    // read. They are closed again once the checks are done.
    store::BerekeningenFile& ber = f.dict->berekeningen();
    f.dict->berekeningenRelations().open();
    QCOMPARE(ber.fetch(store::Key::BER_By_ID, saved), store::Status::Ok);
    QCOMPARE(store::text(ber.record().naam), QStringLiteral("Variant B"));
    QCOMPARE(ber.record().fk, ids[1]);
    const double ruwheid = ber.record().ruwheid;  // packed record: read by value
    QCOMPARE(ruwheid, 0.25);
    QCOMPARE(ber.record().rekentijd, runtime);
    QCOMPARE(store::text(ber.record().wolkanversienr), QStringLiteral("Testmodel 1.0"));
    // berDatum is the day number of the save's date.
    QCOMPARE(ber.record().berDatum, platform::dayNumber(QDate(2026, 12, 12)));
    // The whole files hold one source row and one location row, both from this company's single
    // save.
    QCOMPARE(f.dict->berbron().records(), 1);
    QCOMPARE(f.dict->berggl().records(), 1);
    // Positions on this calculation's first location row by foreign key.
    f.dict->berggl().set(store::Key::BG_By_Fk, saved);
    QCOMPARE(f.dict->berggl().next(), store::Status::Ok);
    // Location 2 of the test model: its standard 3 × (2 mod 3) × 0.75.
    const double load = f.dict->berggl().record().geurbelasting;
    // 3×2×0.75=4.5.
    QCOMPARE(load, 4.5);
    f.dict->berekeningenRelations().close();
    // The report now names the saved calculation.
    QCOMPARE(w.window->presenter().reportInput().facts.naam, QStringLiteral("Variant B"));

    // Cancelled: nothing stored, and the report no longer refers to the saved one.
    testing_ui::answerNameDialog(std::nullopt);
    QTest::mouseClick(w.button("?SAVECALCBUTTON"), Qt::LeftButton);
    QCOMPARE(w.state().saveResult, 0);
    QCOMPARE(f.records(f.dict->berekeningen()), 1);
    QCOMPARE(w.window->presenter().reportInput().facts.naam, presentation::kNogNietBekend);
    QVERIFY(f.messages.messages.empty());
}

void TestBerekenenWindow::savingAfterTheRoughnessWasChanged_data() {
    QTest::addColumn<QString>("runTyped");  // the run's own roughness; derived when empty
    QTest::addColumn<bool>("click");        // "Eigen Ruwheid" clicked after the run
    QTest::addColumn<QString>("typed");     // then typed into the box, not left
    QTest::addColumn<bool>("eigen");        // what the run was computed with
    QTest::addColumn<double>("ruwheid");
    // Derived runs use the grid's 0.25 and store eigen false. Own runs type 0,50 and store eigen
    // true with 0.5.
    QTest::newRow("derived, then own typed")
        << QString() << true << QStringLiteral("0,60") << false << 0.25;
    QTest::newRow("derived, then own checked") << QString() << true << QString() << false << 0.25;
    QTest::newRow("own, then typed again")
        << QStringLiteral("0,50") << false << QStringLiteral("0,80") << true << 0.5;
    QTest::newRow("own, then unchecked")
        << QStringLiteral("0,50") << true << QString() << true << 0.5;
    // 1,50 lies outside the accepted range, yet the save still stores the run's 0.5.
    QTest::newRow("own, then 1,50 typed")
        << QStringLiteral("0,50") << false << QStringLiteral("1,50") << true << 0.5;
}

// The saved calculation states the roughness its loads were computed with, whatever the roughness
// controls say when "&Berekeningen bewaren" is clicked; the controls keep what was changed.
void TestBerekenenWindow::savingAfterTheRoughnessWasChanged() {
    QFETCH(QString, runTyped);
    QFETCH(bool, click);
    QFETCH(QString, typed);
    QFETCH(bool, eigen);
    QFETCH(double, ruwheid);
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Window w(f);
    w.choose(0);
    auto* check = w.get<QCheckBox>("?EIGEN_RUWHEID");
    auto* spin = w.get<QAbstractSpinBox>("?LOC:RUWHEID");
    auto* edit = spin->findChild<QLineEdit*>();
    // The own roughness is switched on and typed only when the row gives a run value; otherwise
    // the run derives it.
    if (!runTyped.isEmpty()) {
        QTest::mouseClick(check, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, runTyped);
    }
    w.start();
    QVERIFY(w.button("?SAVECALCBUTTON")->isEnabled());
    // The click toggles the check after the run: on for a derived run, off for an own one.
    if (click) {
        QTest::mouseClick(check, Qt::LeftButton);
    }
    if (!typed.isEmpty()) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }
    // The controls' state is captured before the report and the save, to show that neither of them
    // changes it.
    const QString shown = spin->text();
    const bool checked = check->isChecked();
    QTest::mouseClick(w.button("?TOWORDBUTTON"), Qt::LeftButton);
    // Even before saving, the report already states the roughness of the run.
    QCOMPARE(w.window->presenter().reportInput().facts.ruwheid, ruwheid);
    QCOMPARE(w.window->presenter().reportInput().facts.eigenRuwheid, eigen);

    testing_ui::answerNameDialog(QStringLiteral("Na wijziging"));
    QTest::mouseClick(w.button("?SAVECALCBUTTON"), Qt::LeftButton);
    const int32_t saved = w.state().saveResult;
    QVERIFY(saved != 0);
    QVERIFY(f.messages.messages.empty());
    // Exactly one calculation exists for ids[0], the one just saved, with the run's roughness.
    const std::vector<calculation::SavedCalculation> list =
        calculation::savedCalculations(*f.dict, ids[0]);
    QCOMPARE(list.size(), size_t{1});
    QCOMPARE(list[0].id, saved);
    QCOMPARE(list[0].eigenRuwheid, eigen);
    QCOMPARE(list[0].ruwheid, ruwheid);
    QCOMPARE(w.window->presenter().reportInput().facts.ruwheid, ruwheid);
    QCOMPARE(spin->text(), shown);
    QCOMPARE(check->isChecked(), checked);
}

void TestBerekenenWindow::contoursDrawnSavedAndExported() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.3f);
    const QString gridFile = f.paths().outputDir + QStringLiteral("RepGeurGrid.asc");
    // These variables make the fake grid run write to this file and take 300 ms.
    qputenv("VV_FAKE_GRID_OUTPUT", QFile::encodeName(gridFile));
    qputenv("VV_FAKE_GRID_MS", "300");
    Window w(f);
    QPushButton* contouren = w.button("?CONTOURBUTTON");
    QVERIFY(contouren != nullptr);
    // The contour button needs a chosen company, and export needs a finished map.
    QVERIFY(!contouren->isEnabled());  // no company yet
    w.choose(0);
    QVERIFY(contouren->isEnabled());
    QVERIFY(!w.button("?EXPORTBUTTON")->isEnabled());
    w.start();
    QTest::mouseClick(contouren, Qt::LeftButton);
    // The window stays responsive while the grid runs, with its progress and "Annuleren".
    auto* progress = w.get<QProgressBar>("?CONTOURPROGRESS");
    QVERIFY(progress->isVisible());
    QVERIFY(w.button("?CONTOURCANCEL")->isVisible());
    // While the grid runs, starting a calculation is blocked, but the window keeps processing
    // events.
    QVERIFY(!w.button("?STARTCALCULATIONSBUTTON")->isEnabled());
    // QTRY macros spin the event loop until the condition holds or they time out.
    QTRY_VERIFY(progress->value() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->contoursRunning(), 10000);
    QVERIFY2(f.messages.messages.empty(), qPrintable(f.messages.texts().join(u'|')));
    QVERIFY(!progress->isVisible());
    const calculation::ContourMap* map = w.window->presenter().contours();
    QVERIFY(map != nullptr);
    QVERIFY(!map->lines.empty());
    // Drawn under the bubbles, with its legend.
    auto* legend = w.window->chart().legend();
    QVERIFY(legend != nullptr && legend->isVisible());
    // The legend text must include the 2 ouE/m3 level.
    QVERIFY(legend->lines().join(u'|').contains(QStringLiteral("2 ouE/m3")));
    // A non-empty underlay means the map is drawn beneath the bubbles.
    QVERIFY(!w.window->chart().chart()->underlay().empty());
    // Hidden and shown again with its check box.
    QTest::mouseClick(w.get<QCheckBox>("?SHOWCONTOURS"), Qt::LeftButton);
    QVERIFY(w.window->chart().chart()->underlay().empty());
    QVERIFY(!legend->isVisible());
    QTest::mouseClick(w.get<QCheckBox>("?SHOWCONTOURS"), Qt::LeftButton);
    QVERIFY(!w.window->chart().chart()->underlay().empty());

    // The report has the map, drawn beside the chart's picture in the home directory.
    QVERIFY(w.window->presenter().reportInput().contours.has_value());
    QTest::mouseClick(w.button("?TOWORDBUTTON"), Qt::LeftButton);
    QCOMPARE(f.opener.opened.size(), 1);
    const QImage mapPicture(QDir(f.dict->homeDir()).filePath(presentation::kContourMapFile));
    // The map picture's width equals the map width times its scale.
    QCOMPARE(mapPicture.width(),
             presentation::ui::kContourMapWidth * presentation::ui::kContourMapScale);

    // "Exporteren…" writes the chosen file.
    const QString exported = f.parent.filePath(QStringLiteral("kaart.gpkg"));
    // The asker replaces the file dialog with a fixed path.
    w.window->setExportPathAsker([&] { return exported; });
    QTest::mouseClick(w.button("?EXPORTBUTTON"), Qt::LeftButton);
    QVERIFY(QFile::exists(exported));

    // Saved with the calculation.
    testing_ui::answerNameDialog(QStringLiteral("Met contouren"));
    QTest::mouseClick(w.button("?SAVECALCBUTTON"), Qt::LeftButton);
    QVERIFY(w.state().saveResult != 0);
    f.dict->berekeningenRelations().open();
    // The grid read back from the store must equal the presenter's grid.
    const auto saved = calculation::loadGrid(*f.dict, w.state().saveResult);
    f.dict->berekeningenRelations().close();
    QVERIFY(saved.has_value());
    QVERIFY(*saved == *w.window->presenter().contourGrid());

    // Saved once more without a map.
    w.window->presenter().contoursFinished(
        calculation::GridOutcome{});  // a failed run changes nothing
    // Whatever the failed outcome reported is cleared, so the final empty-messages check covers
    // only the later steps.
    f.messages.messages.clear();
    // The failed outcome keeps the earlier map.
    QVERIFY(w.window->presenter().contours() != nullptr);

    // A new run, perhaps on other inputs: the map of the last one goes with its legend.
    w.start();
    QVERIFY(w.window->presenter().contours() == nullptr);
    QVERIFY(!w.window->presenter().reportInput().contours.has_value());
    QVERIFY(!legend->isVisible());
    QVERIFY(w.window->chart().chart()->underlay().empty());
    QVERIFY(!w.button("?EXPORTBUTTON")->isEnabled());

    // Another company: the map was the other one's.
    w.choose(1);
    QVERIFY(w.window->presenter().contours() == nullptr);
    QVERIFY(!w.window->presenter().reportInput().contours.has_value());
    QVERIFY(!w.button("?EXPORTBUTTON")->isEnabled());
    // Rerun for the first company and save without a map, so the viewer gets one calculation of
    // each kind.
    w.choose(0);
    w.start();
    testing_ui::answerNameDialog(QStringLiteral("Zonder contouren"));
    QTest::mouseClick(w.button("?SAVECALCBUTTON"), Qt::LeftButton);
    QVERIFY(w.state().saveResult != 0);
    // The window is destroyed before the viewer opens, and the delay variable is removed so later
    // runs are not slowed.
    w.window->accept();
    w.window.reset();
    qunsetenv("VV_FAKE_GRID_MS");

    // The viewer shows the saved map with the calculation that has one, none with the other.
    presentation::viewer::BekijkenContext viewContext{*f.dict, f.messages, f.busy, f.clock};
    presentation::viewer::ui::BekijkenWindow v(viewContext, *f.services, f.opener,
                                               f.paths().outputDir);
    v.open();
    auto* list = v.findChild<platform::ui::RecordListView*>(QStringLiteral("?LIST"));
    // Both calculations just saved for the first company are listed.
    QCOMPARE(list->model()->rowCount(), 2);
    auto* viewerExport = v.findChild<QPushButton*>(QStringLiteral("?EXPORTBUTTON"));
    bool withMap = false;
    bool withoutMap = false;
    for (int row = 0; row < 2; ++row) {
        list->setCurrentRow(row);
        // Lets the viewer finish the row change before its legend and buttons are read.
        QCoreApplication::processEvents();
        const QString naam = list->model()->index(row, 0).data().toString().trimmed();
        auto* viewerLegend = v.chart().legend();
        const bool shown = viewerLegend != nullptr && viewerLegend->isVisible();
        // The report has the map exactly where the chart shows one.
        QCOMPARE(v.presenter().reportInput().contours.has_value(), shown);
        if (naam == QStringLiteral("Met contouren")) {
            // withMap holds only if the legend, the underlay and export are all present. The
            // exported geojson must then exist.
            withMap = shown && !v.chart().chart()->underlay().empty() && viewerExport->isEnabled();
            const QString viewerFile = f.parent.filePath(QStringLiteral("bewaard.geojson"));
            v.setExportPathAsker([&] { return viewerFile; });
            QTest::mouseClick(viewerExport, Qt::LeftButton);
            QVERIFY(QFile::exists(viewerFile));
        } else {
            // withoutMap holds only if there is no legend, no underlay and export is disabled.
            withoutMap =
                !shown && v.chart().chart()->underlay().empty() && !viewerExport->isEnabled();
        }
    }
    // Both flags prove that each kind of row was visited and matched.
    QVERIFY(withMap);
    QVERIFY(withoutMap);
    QVERIFY2(f.messages.messages.empty(), qPrintable(f.messages.texts().join(u'|')));
}

void TestBerekenenWindow::contoursCancelledWithinHalfASecond() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    const QString gridFile = f.paths().outputDir + QStringLiteral("RepGeurGrid.asc");
    qputenv("VV_FAKE_GRID_OUTPUT", QFile::encodeName(gridFile));
    // A 20 s grid run gives cancel plenty of time to act before the run could finish on its own.
    qputenv("VV_FAKE_GRID_MS", "20000");
    Window w(f);
    w.choose(0);
    QTest::mouseClick(w.button("?CONTOURBUTTON"), Qt::LeftButton);
    QTRY_VERIFY(w.get<QProgressBar>("?CONTOURPROGRESS")->value() > 0);
    QElapsedTimer timer;
    timer.start();
    // The timer starts just before cancel. The run must stop within 500 ms, even though the wait
    // below allows 5 s.
    QTest::mouseClick(w.button("?CONTOURCANCEL"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->contoursRunning(), 5000);
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    // A cancelled run leaves no grid file, no map, and the contour button enabled again.
    QVERIFY(!QFile::exists(gridFile));
    QVERIFY(w.window->presenter().contours() == nullptr);
    QVERIFY(w.button("?CONTOURBUTTON")->isEnabled());
    // Removes the delay so tests run after this one are not slowed.
    qunsetenv("VV_FAKE_GRID_MS");
}

// QTEST_MAIN supplies main(). The .moc include provides the meta-object code for the Q_OBJECT
// class in this file.
QTEST_MAIN(TestBerekenenWindow)
#include "test_berekenen_window.moc"
