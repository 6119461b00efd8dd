/*
 * Tests loading a company's rows into the calculation state and saving a calculation with frozen
 * copies of those rows, in a store opened on a temporary home directory. The Store fixture adds
 * records through prime and insert, loads a company with getBedrijf, and counts a saved
 * calculation's frozen rows by walking their foreign-key index. The saving tests cover row order
 * and filtering, cut names, refused rows, undoing the whole save when an insert or an extra save
 * part fails, companies deleted or replaced before the save, and the command-line calc path. A
 * second group checks the tables that map store records onto grid rows.
 */
#include "calculation/saving.h"

#include "calculation/bedrijf.h"
#include "calculation/cli_report.h"
#include "calculation/gridq_rows.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "store/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdlib>
#include <span>
#include <string_view>

namespace {

// A home directory with its record files, companies added through the store.
class Store : public testing::Test {
protected:
    // If the temporary directory could not be made, the fatal assertion stops SetUp. The company
    // relations are opened here and closed in TearDown, so every test runs with them open.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath(QStringLiteral("Home"));
        QDir().mkpath(home);
        // Store errors go through the ErrorManager into sink, so tests can read back both their
        // titles and their texts.
        dictionary = std::make_unique<store::Dictionary>(home, errors);
        dictionary->bedrijvenRelations().open();
    }
    void TearDown() override { dictionary->bedrijvenRelations().close(); }

    // prime fills the record with defaults before the name and meteo fields are set. The new
    // identifier is read from the record after insert. Failures are non-fatal expectations, so the
    // helper still returns an identifier.
    int32_t company(const QString& naam, const QString& meteo = QStringLiteral("EINDHOVEN")) {
        auto& bed = dictionary->bedrijven();
        EXPECT_EQ(bed.prime(), store::Status::Ok);
        store::setText(bed.record().naam, naam);
        store::setText(bed.record().meteo, meteo);
        EXPECT_EQ(bed.insert(), store::Status::Ok);
        return bed.record().id;
    }
    // The height, building height and permit values are the same for every emission point, so
    // points differ only by label and position. The test checking the 6.5 stack height relies on
    // this.
    int32_t bron(int32_t bedId, const QString& label, int32_t x, int32_t y) {
        auto& bro = dictionary->bronnen();
        EXPECT_EQ(bro.prime(), store::Status::Ok);
        auto& r = bro.record();
        r.fkBedrijf = bedId;
        store::setText(r.userId, label);
        r.xCoord = x;
        r.yCoord = y;
        r.stHoogte = 6.5;
        r.gemgebhoogte = 5;
        r.eVergund = 12000;
        EXPECT_EQ(bro.insert(), store::Status::Ok);
        return r.id;
    }
    // Adds one location of the company with its own norm. The id comes from the record after
    // insert, as in company.
    int32_t ggl(int32_t bedId, const QString& label, int32_t x, int32_t y, double norm) {
        auto& g = dictionary->geurgevloc();
        EXPECT_EQ(g.prime(), store::Status::Ok);
        auto& r = g.record();
        r.fkBedrijf = bedId;
        store::setText(r.userId, label);
        r.xCoor = x;
        r.yCoor = y;
        r.geurnorm = norm;
        EXPECT_EQ(g.insert(), store::Status::Ok);
        return r.id;
    }
    // getBedrijf reads the company record the bedrijven file currently holds, so the fetch by
    // identifier must come first. A failed ASSERT here returns only from this helper, not from the
    // calling test.
    void load(int32_t bedId) {
        ASSERT_EQ(dictionary->bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(bedId)),
                  store::Status::Ok);
        calculation::getBedrijf(state, *dictionary);
    }
    // The frozen rows of a calculation: count of BERBRON and BERGGL records linked to it.
    std::pair<int, int> frozenCounts(int32_t berId) {
        int bb = 0;
        int bg = 0;
        auto& berbron = dictionary->berbron();
        // set positions the foreign-key index at this calculation. next then walks on into records
        // of later keys, so each loop stops at the first record of another calculation or at the
        // end of the file.
        berbron.set(store::Key::BB_By_Fk, store::KeyValue(berId));
        while (berbron.next() == store::Status::Ok && berbron.record().fkBerekening == berId) {
            ++bb;
        }
        auto& berggl = dictionary->berggl();
        berggl.set(store::Key::BG_By_Fk, store::KeyValue(berId));
        while (berggl.next() == store::Status::Ok && berggl.record().fkBerekening == berId) {
            ++bg;
        }
        return {bb, bg};
    }

    QTemporaryDir dir;
    QString home;
    platform::RecordingSink sink;
    // Declared after sink, which it refers to. dictionary comes later still, so it is destroyed
    // before the error manager it uses.
    platform::ErrorManager errors{sink};
    std::unique_ptr<store::Dictionary> dictionary;
    calculation::BerekenenState state;
    // The saved date and time fields and the listed date and time of a saved calculation are
    // compared against this fixed moment.
    platform::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17, 180))};
};

// Rows come out with the company's emission points first and its locations after, each group in
// insert order. volgnummer is the 1-based position.
TEST_F(Store, GetBedrijfLoadsOnlyTheCompanysRowsInOrder) {
    const int32_t a = company(QStringLiteral("Jansen"));
    const int32_t b = company(QStringLiteral("Pietersen"));
    // Interleaved, so the company's rows are not consecutive in the files.
    const int32_t a1 = bron(a, QStringLiteral("EP1"), 155000, 463000);
    bron(b, QStringLiteral("Ander"), 100000, 400000);
    const int32_t a2 = bron(a, QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 154000, 464500);
    const int32_t g1 = ggl(a, QStringLiteral("Woning"), 155300, 463000, 2.0);
    ggl(b, QStringLiteral("Ander"), 1, 1, 1);
    const int32_t g2 = ggl(a, QStringLiteral("School"), 155900, 462000, 3.0);
    load(a);
    // Four rows: two emission points, then two locations. Company b's emission point and location
    // are skipped.
    ASSERT_EQ(state.gridq.size(), 4u);
    const int32_t ids[] = {a1, a2, g1, g2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(state.gridq[i].id, ids[i]);
        EXPECT_EQ(state.gridq[i].volgnummer, static_cast<int32_t>(i + 1));
    }
    // A short label is padded to 20 characters, and a label of exactly 20 characters stays as it
    // is.
    EXPECT_EQ(state.gridq[0].userId, QStringLiteral("EP1").leftJustified(20));
    EXPECT_EQ(state.gridq[1].userId, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(state.gridq[0].stHoogte, 6.5);
    EXPECT_EQ(state.gridq[0].stBinnen, 0.5) << "default of a new emission point";
    EXPECT_EQ(state.gridq[3].limit, 3.0);
    EXPECT_EQ(state.bedNaam, QStringLiteral("Jansen"));
    // The bounds span the emission points only. The maximum x is 155000 although the locations lie
    // at 155300 and 155900.
    EXPECT_EQ(state.locMinxbron, 154000);
    EXPECT_EQ(state.locMaxxbron, 155000);
    EXPECT_EQ(state.locMinybron, 463000);
    EXPECT_EQ(state.locMaxybron, 464500);

    // A company without rows empties gridq rather than keeping the previous company's rows. It
    // also resets the bounds to their starting values: minimums high, maximums zero.
    const int32_t c = company(QStringLiteral("Leeg"));
    load(c);
    EXPECT_TRUE(state.gridq.empty());
    EXPECT_EQ(state.locMinxbron, 3000000);
    EXPECT_EQ(state.locMinybron, 650000);
    EXPECT_EQ(state.locMaxxbron, 0);
    EXPECT_EQ(state.locMaxybron, 0);
}

TEST_F(Store, SavingStoresTheRecordAndLinkedFrozenRows) {
    const int32_t a = company(QStringLiteral("Jansen"));
    bron(a, QStringLiteral("EP1"), 155000, 463000);
    bron(a, QStringLiteral("EP2"), 155100, 463000);
    for (int i = 0; i < 3; ++i) {
        ggl(a, QStringLiteral("W%1").arg(i), 155300 + i, 463000, 2.0);
    }
    load(a);
    // Row 2 is the first location. Its load of 2.5 is above its norm of 2.0, which shows up as red
    // after reloading.
    calculation::setLoad(state.gridq[2], 2.5);
    state.run.runtime = 1234;
    state.run.ruwheid = 0.25;
    state.run.versienrregel = QStringLiteral("Model 2.0");
    // The 200-character name is saved cut to 127 characters.
    const QString name = QString(200, QLatin1Char('n'));
    calculation::FrozenCopy copy;
    const int32_t berId =
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, name, nullptr, &copy);
    ASSERT_NE(berId, 0);
    EXPECT_EQ(state.saveResult, berId);
    EXPECT_TRUE(copy.inTransaction);
    EXPECT_EQ(copy.bronnen, 2);
    EXPECT_EQ(copy.locaties, 3);
    EXPECT_EQ(frozenCounts(berId), std::make_pair(2, 3));
    EXPECT_TRUE(sink.messages.empty());

    calculation::Gridq gridq;
    const auto saved = calculation::loadSavedCalculation(*dictionary, berId, gridq);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->naam, QString(127, QLatin1Char('n')));
    EXPECT_EQ(saved->fk, a);
    EXPECT_EQ(saved->eigenRuwheid, 0);
    EXPECT_EQ(saved->ruwheid, 0.25);
    EXPECT_EQ(saved->rekentijd, 1234);
    EXPECT_EQ(saved->wolkanVersieNr, QStringLiteral("Model 2.0"));
    EXPECT_EQ(saved->berDatum, platform::dayNumber(QDate(2026, 3, 4)));
    EXPECT_EQ(saved->berTijd, platform::timeNumber(QTime(15, 16, 17, 180)));
    // Five rows: two emission points and three locations. Row 2 keeps load 2.5, coloured red; row
    // 3 has load 0, coloured black.
    ASSERT_EQ(gridq.size(), 5u);
    EXPECT_EQ(gridq[2].value, 2.5);
    EXPECT_EQ(gridq[2].colorNfg, calculation::kRed);
    EXPECT_EQ(gridq[3].colorNfg, calculation::kBlack);
    EXPECT_EQ(gridq[4].volgnummer, 5);

    // Saving again gives a second calculation with its own copies.
    const int32_t again =
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QString());
    EXPECT_NE(again, berId);
    EXPECT_EQ(frozenCounts(again), std::make_pair(2, 3));
    EXPECT_EQ(calculation::savedCalculations(*dictionary, a).size(), 2u);
}

// Buiten lies at x 300000, outside the allowed 0 .. 299999. Its frozen copy is refused with a
// range error and the rest is saved, so one frozen emission point and one location remain.
TEST_F(Store, ARefusedCopyIsReportedAndTheRestIsSaved) {
    const int32_t a = company(QStringLiteral("Jansen"));
    bron(a, QStringLiteral("EP1"), 155000, 463000);
    bron(a, QStringLiteral("Buiten"), 300000, 463000);
    ggl(a, QStringLiteral("W"), 155300, 463000, 2.0);
    load(a);
    calculation::FrozenCopy copy;
    const int32_t berId = calculation::berekeningenBewaren(state, *dictionary, sink, clock,
                                                           QStringLiteral("x"), nullptr, &copy);
    ASSERT_NE(berId, 0);
    // The second message has an empty title. It names the calculation and the rows left out of it.
    EXPECT_EQ(sink.titles(), (QStringList{QStringLiteral("Range Error"), QString()}));
    EXPECT_EQ(sink.texts(),
              (QStringList{QStringLiteral("The value of BB:X_Coord must be in range 0 .. 299999."),
                           QStringLiteral("Berekening %1 is bewaard zonder deze punten: bron "
                                          "Buiten.")
                               .arg(berId)}));
    EXPECT_EQ(copy.refused, 1);
    EXPECT_EQ(copy.refusedRows, QStringList{QStringLiteral("bron Buiten")});
    EXPECT_EQ(frozenCounts(berId), std::make_pair(1, 1));
}

// Every BEREKENINGEN, BERBRON and BERGGL record there is.
struct SavedCounts {
    // Counts across all calculations, so an undone save shows up as unchanged totals.
    int64_t berekeningen = 0, berbron = 0, berggl = 0;
    bool operator==(const SavedCounts&) const = default;
};

// A store that fails on one record of a save undoes the whole save: no calculation without its
// rows, no rows without their calculation.
TEST_F(Store, AStoreFailureUndoesTheWholeSave) {
    const int32_t a = company(QStringLiteral("Jansen"));
    bron(a, QStringLiteral("EP1"), 155000, 463000);
    ggl(a, QStringLiteral("W1"), 155300, 463000, 2.0);
    ggl(a, QStringLiteral("W2"), 155400, 463000, 2.0);
    load(a);
    auto counts = [&] {
        return SavedCounts{dictionary->berekeningen().records(), dictionary->berbron().records(),
                           dictionary->berggl().records()};
    };
    // The calculation relations are opened for the saves. They are closed again, together with the
    // company relations, before the dictionary is dropped, so the files are released when the
    // trigger is added directly.
    dictionary->berekeningenRelations().open();
    ASSERT_NE(
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("1")), 0);
    const SavedCounts before = counts();
    // One calculation, one frozen emission point and two frozen locations.
    ASSERT_EQ(before, (SavedCounts{1, 1, 2}));

    // The second location's insert fails in the file itself, as a damaged or full file would.
    dictionary->berekeningenRelations().close();
    dictionary->bedrijvenRelations().close();
    dictionary.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(
                QFile::encodeName(QDir(home).filePath(QStringLiteral("BerGGL.tps"))).constData(),
                &db),
            SQLITE_OK);
        // The trigger aborts only inserts whose USER_ID starts with W2. The calculation record,
        // EP1 and W1 are therefore written within the save before it fails.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER fail BEFORE INSERT ON BERGGL WHEN "
                               "NEW.USER_ID LIKE 'W2%' BEGIN SELECT RAISE(ABORT, 'disk I/O "
                               "error'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Reopening the dictionary gives it the file with the trigger in place.
    dictionary = std::make_unique<store::Dictionary>(home, errors);
    dictionary->bedrijvenRelations().open();
    dictionary->berekeningenRelations().open();
    sink.messages.clear();
    calculation::FrozenCopy copy;
    EXPECT_EQ(calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("2"),
                                               nullptr, &copy),
              0);
    EXPECT_EQ(state.saveResult, 0);
    // The unchanged totals show that the calculation record and the rows written before W2 were
    // all undone.
    EXPECT_EQ(counts(), before);
    ASSERT_FALSE(sink.texts().isEmpty());
    EXPECT_TRUE(sink.texts().back().startsWith(
        QStringLiteral("Opslaan berekening gebiedgegevens mislukt; error:")))
        << sink.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sink.texts().back().contains(QStringLiteral("disk I/O error")));

    // A further part of the save that fails undoes it just the same.
    sink.messages.clear();
    load(a);
    // Rows are EP1, W1, W2, so index 2 is W2. Removing it keeps the trigger from firing, so only
    // the extra part can fail this save.
    state.gridq.erase(state.gridq.begin() + 2);  // W2 is not saved this time
    int32_t partFor = 0;
    // The part is given the berekeningen file and a callback that records the calculation id it is
    // handed, then refuses.
    const calculation::SavePart failing{{&dictionary->berekeningen()}, [&](int32_t berId) {
                                            partFor = berId;
                                            return false;
                                        }};
    EXPECT_EQ(calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("3"),
                                               nullptr, nullptr, {failing}),
              0);
    // A non-zero id shows the callback ran after the calculation record had an id. Even so, the
    // totals below are unchanged.
    EXPECT_NE(partFor, 0);
    EXPECT_EQ(counts(), before);
    // A part with no files that accepts lets the save stand. It adds one calculation, EP1 and W1
    // to the earlier totals: 1, 1, 2 becomes 2, 2, 3.
    const calculation::SavePart fine{{}, [](int32_t) { return true; }};
    EXPECT_NE(calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("4"),
                                               nullptr, nullptr, {fine}),
              0);
    EXPECT_EQ(counts(), (SavedCounts{2, 2, 3}));
    dictionary->berekeningenRelations().close();
}

// A calculation is saved only for the company that was calculated: not when it was deleted
// meanwhile, nor when its identifier was given to a new company.
TEST_F(Store, ACompanyGoneOrReplacedGetsNoSavedCalculation) {
    const int32_t a = company(QStringLiteral("Jansen"));
    bron(a, QStringLiteral("EP1"), 155000, 463000);
    load(a);
    // saveEnabled is set so that the refusals below come only from the company check.
    state.saveEnabled = true;
    auto deleteCompany = [&] {
        ASSERT_EQ(dictionary->bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(a)),
                  store::Status::Ok);
        // remove(false) deletes the company through its relations.
        ASSERT_EQ(dictionary->bedrijvenRelations().remove(false), store::DeleteResult::Done);
    };
    deleteCompany();
    EXPECT_EQ(
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("x")), 0);
    EXPECT_EQ(sink.texts(),
              QStringList{
                  QStringLiteral("Het bedrijf Jansen (ID %1) bestaat niet meer of is inmiddels een "
                                 "ander bedrijf; de berekening is niet bewaard.")
                      .arg(a)});
    EXPECT_EQ(dictionary->berekeningen().records(), 0);

    // The identifier is given out again, to another company.
    ASSERT_EQ(company(QStringLiteral("Pietersen")), a);
    // The new company has the same id but another name than the state holds, so the save is
    // refused with one message.
    sink.messages.clear();
    EXPECT_EQ(
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("x")), 0);
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(dictionary->berekeningen().records(), 0);
    EXPECT_EQ(dictionary->berbron().records(), 0);

    // Loaded again, it is that company's calculation and is saved.
    load(a);
    sink.messages.clear();
    EXPECT_NE(
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("x")), 0);
    EXPECT_TRUE(sink.messages.empty());
}

// The saved calculation takes the last loaded company and its rows. It also takes the run values
// set before that load: runtime, roughness and version.
TEST_F(Store, SavingAfterAnotherCompanyWasLoadedTakesThatCompany) {
    const int32_t a = company(QStringLiteral("A"));
    bron(a, QStringLiteral("EP"), 155000, 463000);
    const int32_t g = ggl(a, QStringLiteral("W"), 155300, 463000, 2.0);
    const int32_t b = company(QStringLiteral("B"));
    bron(b, QStringLiteral("EP-B"), 150000, 460000);
    ggl(b, QStringLiteral("W-B"), 150300, 460000, 1.0);
    load(a);
    ASSERT_EQ(state.gridq[1].id, g);
    // The load set on company A's location is lost when B is loaded. B's location is saved with
    // value 0.
    calculation::setLoad(state.gridq[1], 5.0);
    state.run.runtime = 77;
    state.run.ruwheid = 0.31;
    state.run.versienrregel = QStringLiteral("Model 2.0");
    state.saveEnabled = true;
    load(b);
    const int32_t berId =
        calculation::berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("na B"));
    calculation::Gridq gridq;
    const auto saved = calculation::loadSavedCalculation(*dictionary, berId, gridq);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fk, b);
    EXPECT_EQ(saved->rekentijd, 77);
    EXPECT_EQ(saved->ruwheid, 0.31);
    EXPECT_EQ(saved->wolkanVersieNr, QStringLiteral("Model 2.0"));
    ASSERT_EQ(gridq.size(), 2u);
    EXPECT_EQ(gridq[0].userId.trimmed(), QStringLiteral("EP-B"));
    EXPECT_EQ(gridq[1].value, 0.0);
}

TEST_F(Store, CalcFromTheCommandLineRunsSavesListsShowsAndDeletes) {
    const int32_t a = company(QStringLiteral("Jansen"));
    bron(a, QStringLiteral("EP1"), 155000, 463000);
    // Location 2 ends up above its norm of 1.0; location 3 gets no load.
    ggl(a, QStringLiteral("Woning 1"), 155300, 463000, 1.0);  // number 2: load 1 × 2 × 0.75
    ggl(a, QStringLiteral("Woning 2"), 155300, 463100, 2.0);  // number 3: load 0

    QDir(dir.path()).mkpath(QStringLiteral("Input"));
    QDir(dir.path()).mkpath(QStringLiteral("Output"));
    calculation::CalculationPaths paths;
    paths.inputDir = dir.filePath(QStringLiteral("Input/"));
    paths.outputDir = dir.filePath(QStringLiteral("Output/"));
    // The model variables are set before the model library is loaded. The code and results
    // variables are cleared so that values another test set in this process cannot carry over.
    setenv("VV_FAKE_MODEL_INPUT", QFile::encodeName(paths.inputDir).constData(), 1);
    setenv("VV_FAKE_MODEL_OUTPUT", QFile::encodeName(paths.resultsPath()).constData(), 1);
    unsetenv("VV_FAKE_MODEL_CODE");
    unsetenv("VV_FAKE_MODEL_RESULTS");
    platform::ModelLibrary model;
    ASSERT_TRUE(model.load()) << model.errorText().toStdString();
    auto grid = calculation::openRoughnessGrid(*dictionary);
    // The services bundle the roughness grid, message sink, clock, paths and the model's ping for
    // runCalc.
    calculation::BerekenenServices services(*grid, sink, clock, paths, model.ping());

    calculation::CalcRequest request;
    request.bedId = a;
    request.eigenRuwheid = 0.4;
    request.saveName.emplace(QStringLiteral("Eerste"));
    // runCalc loads the company by id, calculates with the request's own roughness and saves under
    // saveName.
    const calculation::CalcOutcome outcome = calculation::runCalc(*dictionary, services, request);
    ASSERT_TRUE(outcome.companyFound);
    EXPECT_EQ(outcome.result, calculation::StartResult::Calculated);
    ASSERT_NE(outcome.berId, 0);
    EXPECT_TRUE(sink.messages.empty()) << sink.texts().join(QLatin1Char('|')).toStdString();
    const QString text = calculation::calcText(outcome);
    // Numbers are printed with a decimal comma and thousands groups. Only the exceeded location
    // gets a load and the word overschreden. A location with load 0 leaves its load column blank.
    EXPECT_EQ(
        text,
        QStringLiteral(
            "Nr. ID                   X-Coord. Y-Coord. Type  Geur norm Geur belasting\n"
            "  1 EP1                   155 000  463 000  B                        \n"
            "  2 Woning 1              155 300  463 000  G          1,0        1,5 overschreden\n"
            "  3 Woning 2              155 300  463 100  G          2,0           \n"
            "Ruwheid: 0,40 (eigen)\n"
            "Versie: Testmodel 1.0\n"
            "Rekentijd: 0,00 s\n") +
            QStringLiteral("BER:ID %1\n").arg(outcome.berId));
    // Index 1 of rijen is the second row, Woning 1, whose load is above its norm.
    EXPECT_EQ(calculation::calcJson(outcome)
                  .value(QStringLiteral("rijen"))
                  .toArray()
                  .at(1)
                  .toObject()
                  .value(QStringLiteral("overschreden"))
                  .toBool(),
              true);

    const auto list = calculation::savedCalculations(*dictionary, a);
    // One tab-separated line per saved calculation: id, name, date, time.
    EXPECT_EQ(calculation::savedListText(list),
              QStringLiteral("%1\tEerste\t04-03-2026\t15:16:17\n").arg(outcome.berId));
    calculation::Gridq gridq;
    const auto saved = calculation::loadSavedCalculation(*dictionary, outcome.berId, gridq);
    ASSERT_TRUE(saved);
    // The show text prints norm and load with three decimals, where the calc text uses one.
    EXPECT_TRUE(calculation::savedShowText(*saved, gridq)
                    .contains(QStringLiteral("  2 Woning 1              155 300  463 000  G        "
                                             "1,000      1,500 overschreden\n")));

    // Deleting removes the calculation and its frozen rows. A second delete of the same id reports
    // NotFound.
    EXPECT_EQ(calculation::deleteSavedCalculation(*dictionary, outcome.berId, false),
              calculation::SavedDeleteResult::Done);
    EXPECT_TRUE(calculation::savedCalculations(*dictionary, a).empty());
    EXPECT_EQ(frozenCounts(outcome.berId), std::make_pair(0, 0));
    EXPECT_EQ(calculation::deleteSavedCalculation(*dictionary, outcome.berId, false),
              calculation::SavedDeleteResult::NotFound);

    request.bedId = 999;
    // An unknown company id is reported through companyFound rather than a message.
    EXPECT_FALSE(calculation::runCalc(*dictionary, services, request).companyFound);
}

}  // namespace

namespace calculation {
namespace {

// Each row table names every field of the layouts it serves (a field added to a layout fails
// here until the table says whether the row carries it) and only fields the row has.
TEST(RowLinks, CoverEveryFieldOfTheirLayouts) {
    // Store files and their frozen copies share one link table: BRONNEN and BERBRON use the
    // emission-point links, GEURGEVLOC and BERGGL the location links.
    const struct {
        store::FileId file;
        std::span<const RowLink> links;
    } tables[] = {{store::FileId::BRONNEN, emissionPointLinks()},
                  {store::FileId::BERBRON, emissionPointLinks()},
                  {store::FileId::GEURGEVLOC, locationLinks()},
                  {store::FileId::BERGGL, locationLinks()}};
    for (const auto& t : tables) {
        SCOPED_TRACE(store::fileLabel(t.file));
        // mappingGaps lists the fields of the file that the table leaves out, and any names in it
        // that the file does not have.
        const QStringList gaps = store::mappingGaps(t.file, t.links);
        EXPECT_TRUE(gaps.isEmpty()) << gaps.join(QStringLiteral(", ")).toStdString();
        for (const RowLink& link : t.links) {
            // Each link must also name a field the grid row really has.
            EXPECT_NE(findGridqField(link.gridq), nullptr) << link.gridq;
        }
    }
}

// Every field of the row reads back what was set into it, and no other field's value.
TEST(RowLinks, EachFieldOfTheRowIsItsOwn) {
    // Each field gets its own ordinal n, so if two fields shared storage, one of them would read
    // back the other's number.
    GridqRow row;
    int n = 0;
    for (const GridqField& f : gridqFields()) {
        ++n;
        const std::string_view name = f.name;
        // USERID takes text and TYPE takes only a valid type letter, so those two get values of
        // their own kind.
        f.set(row, name == "USERID" ? QVariant(QString::number(n))
                   : name == "TYPE" ? QVariant(QStringLiteral("B"))
                                    : QVariant(n));
    }
    n = 0;
    for (const GridqField& f : gridqFields()) {
        ++n;
        SCOPED_TRACE(f.name);
        EXPECT_EQ(findGridqField(f.name), &f);
        const std::string_view name = f.name;
        if (name == "USERID") {
            // USERID reads back padded, as every user id in a row is.
            EXPECT_EQ(f.get(row).toString(), padUserId(QString::number(n)));
        } else if (name == "TYPE") {
            EXPECT_EQ(f.get(row).toString(), QStringLiteral("B"));
        } else {
            EXPECT_EQ(f.get(row).toDouble(), n);
        }
    }
    // Lookup accepts the GQ: prefix and returns null for a name that is not a field.
    EXPECT_EQ(findGridqField("GQ:XPOS"), findGridqField("XPOS"));
    EXPECT_EQ(findGridqField("XPOSITION"), nullptr);
}

// A record read into a row and frozen again keeps every field the row carries; the frozen copy
// keeps the load, which the company's own file does not give.
TEST(RowLinks, ARowFrozenKeepsWhatItCarries) {
    store::BronnenRecord bro{};
    bro.id = 7;
    bro.fkBedrijf = 3;
    store::setText(bro.userId, QStringLiteral("EP1"));
    bro.xCoord = 155000;
    bro.yCoord = 463000;
    bro.gemgebhoogte = 5.25;
    bro.stHoogte = 6.5;
    bro.stBinnendiam = 0.55;
    bro.stUittree = 4.125;
    bro.eVergund = 12000.5;
    // The row copies the record's id, 7, but putRow leaves the frozen record's own id, 99,
    // unchanged.
    const GridqRow b = emissionPointRow(bro);
    EXPECT_TRUE(b.isBron());
    EXPECT_EQ(b.userId, padUserId(QStringLiteral("EP1")));
    EXPECT_EQ(b.id, 7);
    store::BerbronRecord bb{};
    bb.id = 99;
    putRow(b, bb);
    EXPECT_EQ(static_cast<int>(bb.id), 99);  // the copy keeps its own identifier
    // The comparison goes through each layout by field name, so a field that putRow fails to carry
    // shows up as a difference.
    for (const char* field : {"USER_ID", "X_COORD", "Y_COORD", "GEMGEBHOOGTE", "ST_HOOGTE",
                              "ST_BINNENDIAM", "ST_UITTREE", "E_VERGUND"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(store::fieldValue(store::layoutOf<store::BerbronRecord>(), &bb, field),
                  store::fieldValue(store::layoutOf<store::BronnenRecord>(), &bro, field));
    }

    store::GeurgevlocRecord ggl{};
    ggl.id = 8;
    store::setText(ggl.userId, QStringLiteral("Woning 1"));
    ggl.xCoor = 155300;
    ggl.yCoor = 463100;
    ggl.geurnorm = 2.5;
    ggl.geurbelasting = 9.0;  // stays out of the row: a company's location has no load yet
    GridqRow g = locationRow(ggl);
    EXPECT_TRUE(g.isGgl());
    EXPECT_EQ(g.value, 0.0);
    EXPECT_EQ(g.limit, 2.5);
    EXPECT_EQ(g.xPos, 155300);
    EXPECT_EQ(g.yPos, 463100);
    // The load set on the row is written to the frozen copy's geurbelasting; the company's own
    // location record has none.
    setLoad(g, 3.75);
    store::BergglRecord bg{};
    putRow(g, bg);
    EXPECT_EQ(store::text(bg.userId), QStringLiteral("Woning 1"));
    EXPECT_EQ(static_cast<int>(bg.xCoor), 155300);
    EXPECT_EQ(static_cast<int>(bg.yCoor), 463100);
    EXPECT_EQ(static_cast<double>(bg.geurnorm), 2.5);
    EXPECT_EQ(static_cast<double>(bg.geurbelasting), 3.75);
    // The location row's id, 8, is not copied, so the frozen record keeps its zero id.
    EXPECT_EQ(static_cast<int>(bg.id), 0);
}

}  // namespace
}  // namespace calculation
