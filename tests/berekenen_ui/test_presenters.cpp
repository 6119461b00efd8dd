// The presenters of the Calculation window and the viewer without any widget: what they decide
// about saving, reporting and what the window shows, with the test model library.

#include "calculation/grid_calculation.h"
#include "calculation/grid_store.h"
#include "calculation/saved.h"
#include "calculation/window/berekenen_presenter.h"
#include "platform/model_library.h"
#include "presentation/viewer/bekijken_presenter.h"
#include "window_fixture.h"

#include <QFile>
#include <QTest>
#include <atomic>

using testing_ui::Fixture;

namespace {

class FakeBerekenenView : public calculation::window::BerekenenView {
public:
    void drawBubble(const calculation::Gridq&, const QString&) override { ++draws; }
    std::optional<QString> askResultNaam() override { return name; }
    void showReport(const presentation::ReportInput& input) override { reports.push_back(input); }

    int draws = 0;
    std::optional<QString> name = QStringLiteral("Variant");
    std::vector<presentation::ReportInput> reports;
};

class FakeBekijkenView : public presentation::viewer::BekijkenView {
public:
    void drawBubble(const calculation::Gridq&, const QString&,
                    const calculation::ContourMap*) override {
        ++draws;
    }
    void showReport(const presentation::ReportInput& input) override { reports.push_back(input); }

    int draws = 0;
    std::vector<presentation::ReportInput> reports;
};

platform::ModelLibrary& model() {
    static platform::ModelLibrary library;
    if (!library.isLoaded()) {
        (void)library.load();
    }
    return library;
}

// A second later at every reading, so that a run takes a time of its own.
class SteppingClock : public platform::Clock {
public:
    [[nodiscard]] QDateTime now() const override {
        m_moment = m_moment.addSecs(1);
        return m_moment;
    }

private:
    mutable QDateTime m_moment{QDate(2026, 12, 11), QTime(14, 5, 7)};
};

struct Berekenen {
    explicit Berekenen(Fixture& f) : Berekenen(f, f.clock) {}
    Berekenen(Fixture& f, const platform::Clock& clock)
        : context{*f.dict, f.messages, f.busy, clock, f.paths(), model().ping(), {}},
          presenter(context, view) {}
    calculation::window::BerekenenContext context;
    FakeBerekenenView view;
    calculation::window::BerekenenPresenter presenter;
};

// The BERGGL loads stored under `berId`, in key order.
std::vector<double> storedLoads(Fixture& f, int32_t berId) {
    std::vector<double> loads;
    f.dict->berekeningenRelations().open();
    store::BergglFile& ggl = f.dict->berggl();
    ggl.set(store::Key::BG_By_Fk, berId);
    while (ggl.next() == store::Status::Ok && ggl.record().fkBerekening == berId) {
        const double load = ggl.record().geurbelasting;
        loads.push_back(load);
    }
    f.dict->berekeningenRelations().close();
    return loads;
}

}  // namespace

class TestPresenters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(model().isLoaded(), qPrintable(model().errorText())); }
    void savingBelongsToTheCalculatedCompany();
    void viewerReportsOnlyAHighlightedCalculation();
    void viewerKeepsTheFactsOfACalculationGoneMeanwhile();
    void feedbackAfterRunAndSave();
    void aMapOfOtherInputsIsNotSavedWithTheLoads();
    void savingKeepsWhatTheLoadsWereComputedWith_data();
    void savingKeepsWhatTheLoadsWereComputedWith();
};

void TestPresenters::savingBelongsToTheCalculatedCompany() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Berekenen b(f);
    calculation::window::BerekenenPresenter& p = b.presenter;
    p.chooseCompany(0);
    QCOMPARE(p.start(), calculation::StartResult::Calculated);
    QVERIFY(p.state().saveEnabled);
    b.view.name = QStringLiteral("Zeeman gerekend");
    const int32_t zeeman = p.save();
    QVERIFY(zeeman != 0);

    // Another company, or the same one loaded again, has no loads yet: nothing to save, and the
    // report is of a calculation not yet saved.
    for (const int index : {1, 0}) {
        p.chooseCompany(index);
        QVERIFY(!p.state().saveEnabled);
        QCOMPARE(p.save(), 0);
        QCOMPARE(p.reportInput().facts.naam, presentation::kNogNietBekend);
    }
    QCOMPARE(f.records(f.dict->berekeningen()), 1);

    // Calculated, it can be saved, with its own loads under its own company.
    p.chooseCompany(1);
    QCOMPARE(p.start(), calculation::StartResult::Calculated);
    QVERIFY(p.state().saveEnabled);
    b.view.name = QStringLiteral("Akkerman gerekend");
    const int32_t akkerman = p.save();
    QVERIFY(akkerman != 0);
    f.dict->berekeningenRelations().open();
    QCOMPARE(f.dict->berekeningen().fetch(store::Key::BER_By_ID, akkerman), store::Status::Ok);
    QCOMPARE(f.dict->berekeningen().record().fk, ids[1]);
    f.dict->berekeningenRelations().close();
    std::vector<double> expected;
    for (const calculation::GridqRow& row : p.state().gridq) {
        if (row.isGgl()) {
            expected.push_back(row.value);
        }
    }
    QCOMPARE(storedLoads(f, akkerman), expected);
    QCOMPARE(p.reportInput().facts.naam, QStringLiteral("Akkerman gerekend"));
}

void TestPresenters::viewerReportsOnlyAHighlightedCalculation() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    testing_ui::saveCalculation(f, ids[0], QStringLiteral("Zeeman 1"), false, 0.1, {1, 2, 3});
    FakeBekijkenView view;
    presentation::viewer::BekijkenPresenter p({*f.dict, f.messages, f.busy, f.clock}, view);
    QVERIFY(p.toWordEnabled());
    p.toWord();
    QCOMPARE(view.reports.size(), size_t{1});
    QCOMPARE(view.reports[0].facts.naam, QStringLiteral("Zeeman 1"));

    // Akkerman has nothing saved: no report at all, rather than one of Zeeman's calculation.
    p.chooseCompany(0);
    QVERIFY(!p.toWordEnabled());
    p.toWord();
    QCOMPARE(view.reports.size(), size_t{1});

    // Back to Zeeman, then its last calculation deleted.
    p.chooseCompany(1);
    QVERIFY(p.toWordEnabled());
    f.messages.answers.push_back(platform::Yes);
    QVERIFY(p.remove());
    QVERIFY(!p.toWordEnabled());
    QVERIFY(!p.deleteEnabled());
    p.toWord();
    QCOMPARE(view.reports.size(), size_t{1});
}

// A saved calculation removed by another process while its entry is still listed: highlighted
// again, the report shows the entry's facts, its version line included, and no rows.
void TestPresenters::viewerKeepsTheFactsOfACalculationGoneMeanwhile() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    const int32_t berId =
        testing_ui::saveCalculation(f, ids[0], QStringLiteral("Zeeman 1"), true, 0.3, {1, 2, 3});
    FakeBekijkenView view;
    presentation::viewer::BekijkenPresenter p({*f.dict, f.messages, f.busy, f.clock}, view);
    p.toWord();
    QCOMPARE(view.reports.size(), size_t{1});
    const calculation::SavedCalculation before = view.reports[0].facts;
    QCOMPARE(before.wolkanVersieNr, QStringLiteral("Model 2.0"));

    store::BerekeningenFile& ber = f.dict->berekeningen();
    QCOMPARE(ber.fetch(store::Key::BER_By_ID, berId), store::Status::Ok);
    QCOMPARE(f.dict->berekeningenRelations().remove(false), store::DeleteResult::Done);
    p.highlight(0);
    p.toWord();
    QCOMPARE(view.reports.size(), size_t{2});
    const calculation::SavedCalculation& after = view.reports[1].facts;
    QCOMPARE(after.id, berId);
    QCOMPARE(after.naam, before.naam);
    QCOMPARE(after.eigenRuwheid, before.eigenRuwheid);
    QCOMPARE(after.ruwheid, before.ruwheid);
    QCOMPARE(after.berDatum, before.berDatum);
    QCOMPARE(after.berTijd, before.berTijd);
    QCOMPARE(after.rekentijd, before.rekentijd);
    QCOMPARE(after.wolkanVersieNr, before.wolkanVersieNr);
    QVERIFY(view.reports[1].gridq.empty());
}

void TestPresenters::feedbackAfterRunAndSave() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    Berekenen b(f);
    calculation::window::BerekenenPresenter& p = b.presenter;
    p.chooseCompany(0);
    QCOMPARE(p.statusText(), QString());

    p.start();
    QCOMPARE(p.statusText(),
             QStringLiteral("Berekend om 14:05:07 in 0:00:00 met ruwheid 0,25 (berekend)."));
    f.clock.set(QDateTime(QDate(2026, 12, 11), QTime(15, 0, 1)));
    b.view.name = QStringLiteral("  Variant A ");
    QVERIFY(p.save() != 0);
    QCOMPARE(p.statusText(), QStringLiteral("Bewaard als \"Variant A\" om 15:00:01."));
    // Cancelled: nothing said, the last line stays.
    b.view.name.reset();
    QCOMPARE(p.save(), 0);
    QCOMPARE(p.statusText(), QStringLiteral("Bewaard als \"Variant A\" om 15:00:01."));

    p.state().eigenRuwheid = 1;
    p.state().locRuwheid = 1.5;
    p.start();
    QCOMPARE(p.statusText(),
             QStringLiteral("Niet berekend: ruwheid 1,50 (eigen) ligt niet tussen 0,03 en 1."));
    p.state().locRuwheid = 0.05;
    qputenv("VV_FAKE_MODEL_CODE", "-2");
    p.start();
    qunsetenv("VV_FAKE_MODEL_CODE");
    QCOMPARE(p.statusText(), QStringLiteral("Berekening mislukt om 15:00:01 (code -2)."));
    p.start();
    QCOMPARE(p.statusText(),
             QStringLiteral("Berekend om 15:00:01 in 0:00:00 met ruwheid 0,05 (eigen)."));

    // Another company: the feedback of the last run does not belong to it.
    p.chooseCompany(1);
    QCOMPARE(p.statusText(), QString());
}

// After a run, a map computed with another roughness is shown but neither saved nor reported with
// the run's loads (the status line says so); a map of the run's own inputs goes with them.
void TestPresenters::aMapOfOtherInputsIsNotSavedWithTheLoads() {
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    qputenv("VV_FAKE_GRID_OUTPUT",
            QFile::encodeName(f.paths().outputDir + QStringLiteral("RepGeurGrid.asc")));
    Berekenen b(f);
    calculation::window::BerekenenPresenter& p = b.presenter;
    auto map = [&p] {
        const auto job = p.prepareContours();
        QVERIFY(job.has_value());
        const std::atomic<bool> cancel{false};
        p.contoursFinished(calculation::runGrid(*job, model().pingGrid(), cancel));
        QVERIFY(p.contours() != nullptr);
    };
    p.chooseCompany(0);
    QCOMPARE(p.start(), calculation::StartResult::Calculated);
    p.state().eigenRuwheid = 1;
    p.state().locRuwheid = 0.5;
    map();
    QVERIFY(!p.reportInput().contours.has_value());
    const int32_t without = p.save();
    QVERIFY(without != 0);
    QVERIFY(!calculation::hasGrid(*f.dict, without));
    QVERIFY2(p.statusText().contains(QStringLiteral("zonder contouren (andere invoer)")),
             qPrintable(p.statusText()));

    p.state().eigenRuwheid = 0;
    QCOMPARE(p.start(), calculation::StartResult::Calculated);
    map();
    QVERIFY(p.reportInput().contours.has_value());
    const int32_t with = p.save();
    QVERIFY(with != 0);
    QVERIFY(calculation::hasGrid(*f.dict, with));
    QVERIFY2(!p.statusText().contains(QStringLiteral("contouren")), qPrintable(p.statusText()));
    qunsetenv("VV_FAKE_GRID_OUTPUT");
}

// What is done between a run and its save.
enum class Between { Nothing, OwnTyped, OwnTypedAgain, OwnUnchecked, StartRefused, DerivedMap };

void TestPresenters::savingKeepsWhatTheLoadsWereComputedWith_data() {
    QTest::addColumn<double>("own");  // the run's own roughness; derived (0,25) when 0
    QTest::addColumn<int>("between");
    QTest::newRow("nothing changed") << 0.0 << int(Between::Nothing);
    QTest::newRow("own roughness checked and typed") << 0.0 << int(Between::OwnTyped);
    QTest::newRow("own roughness typed again") << 0.5 << int(Between::OwnTypedAgain);
    QTest::newRow("own roughness unchecked") << 0.5 << int(Between::OwnUnchecked);
    QTest::newRow("a start refused") << 0.0 << int(Between::StartRefused);
    QTest::newRow("contours prepared with the derived roughness")
        << 0.5 << int(Between::DerivedMap);
}

// Between a run and its save the roughness controls may be changed, a start refused or a map
// prepared with other inputs: the saved calculation, and the report before it is saved, still
// state the roughness, own or derived, the run time and the version line of the run that gave
// the loads it freezes.
void TestPresenters::savingKeepsWhatTheLoadsWereComputedWith() {
    QFETCH(double, own);
    QFETCH(int, between);
    Fixture f;
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.25f);
    const SteppingClock clock;
    Berekenen b(f, clock);
    calculation::window::BerekenenPresenter& p = b.presenter;
    p.chooseCompany(0);
    p.setEigenRuwheid(own != 0);
    p.state().locRuwheid = own;
    QCOMPARE(p.start(), calculation::StartResult::Calculated);
    const calculation::BerekenenState run = p.state();
    QCOMPARE(run.locRuwheid, own != 0 ? own : 0.25);
    std::vector<double> loads;
    for (const calculation::GridqRow& row : run.gridq) {
        if (row.isGgl()) {
            loads.push_back(row.value);
        }
    }

    switch (static_cast<Between>(between)) {
        case Between::Nothing:
            break;
        case Between::OwnTyped:
            p.setEigenRuwheid(true);
            p.state().locRuwheid = 0.6;
            break;
        case Between::OwnTypedAgain:
            p.state().locRuwheid = 0.8;
            break;
        case Between::OwnUnchecked:
            p.setEigenRuwheid(false);
            break;
        case Between::StartRefused:
            p.setEigenRuwheid(true);
            p.state().locRuwheid = 1.5;
            QCOMPARE(p.start(), calculation::StartResult::RoughnessRefused);
            QVERIFY(p.state().saveEnabled);
            QVERIFY(p.state().runtime != run.runtime);
            break;
        case Between::DerivedMap:
            p.setEigenRuwheid(false);
            QVERIFY(p.prepareContours().has_value());
            break;
    }
    const uint8_t eigenNow = p.state().eigenRuwheid;
    const double ruwheidNow = p.state().locRuwheid;
    QCOMPARE(eigenNow == run.eigenRuwheid && ruwheidNow == run.locRuwheid,
             static_cast<Between>(between) == Between::Nothing);

    // The report before the save states the same as the saved calculation after it.
    const calculation::SavedCalculation unsaved = p.reportInput().facts;
    const int32_t berId = p.save();
    QVERIFY(berId != 0);
    const std::vector<calculation::SavedCalculation> saved =
        calculation::savedCalculations(*f.dict, run.bedId);
    QCOMPARE(saved.size(), size_t{1});
    for (const calculation::SavedCalculation& facts : {unsaved, saved[0]}) {
        QCOMPARE(facts.eigenRuwheid, run.eigenRuwheid != 0);
        QCOMPARE(facts.ruwheid, run.locRuwheid);
        QCOMPARE(facts.rekentijd, run.runtime);
        QCOMPARE(facts.wolkanVersieNr, run.locVersienrregel);
    }
    QCOMPARE(storedLoads(f, berId), loads);
    // The controls keep what the user changed, for the next run.
    QCOMPARE(p.state().eigenRuwheid, eigenNow);
    QCOMPARE(p.state().locRuwheid, ruwheidNow);
}

QTEST_GUILESS_MAIN(TestPresenters)
#include "test_presenters.moc"
