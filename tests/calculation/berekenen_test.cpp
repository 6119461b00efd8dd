/*
 * Tests startBerekenen end to end against the test model library, steered by environment
 * variables: VV_FAKE_MODEL_CODE sets its return value, VV_FAKE_MODEL_RESULTS points it at a
 * prepared or missing results file, and VV_FAKE_MODEL_LOG collects its calls. SetUp makes the
 * Input and Output directories, writes a small roughness grid and loads the model; each test loads
 * a company into the state with loadGridq, runs it with a scripted clock, and checks the
 * StartResult, the state, the ping log and the Journal. The Journal puts cursor changes, bubble
 * drawing and messages into one list, so their order can be compared as a whole.
 */
#include "calculation/berekenen.h"

#include "calculation/param_files.h"
#include "calculation/roughness_grid.h"
#include "faulty_file_system.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using calctest::bron;
using calctest::ggl;
using calculation::StartResult;

// Records every change of the busy cursor and the messages in one sequence, so their order can
// be checked.
struct Journal : platform::MessageSink, platform::BusyCursor {
    platform::Button show(const platform::Message& message) override {
        events.push_back(message.text);
        return platform::Ok;
    }
    // depth counts nested begin/end pairs; busy() is true while any is open.
    void begin() override {
        ++depth;
        events.push_back(QStringLiteral("<busy>"));
    }
    void end() override {
        --depth;
        events.push_back(QStringLiteral("<normal>"));
    }
    [[nodiscard]] bool busy() const override { return depth > 0; }
    QStringList events;
    int depth = 0;
};

// Every moment falls on the same day, so only the time of day differs between them.
QDateTime at(int h, int m, int s, int ms = 0) {
    return QDateTime(QDate(2026, 3, 4), QTime(h, m, s, ms));
}

class Berekenen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Input"));
        QDir(dir.path()).mkpath(QStringLiteral("Output"));
        paths.inputDir = dir.filePath(QStringLiteral("Input/"));
        paths.outputDir = dir.filePath(QStringLiteral("Output/"));
        log = dir.filePath(QStringLiteral("ping.log"));
        // The environment is process-wide, so every test sets the three paths again and clears
        // CODE and RESULTS left by an earlier test.
        setenv("VV_FAKE_MODEL_INPUT", QFile::encodeName(paths.inputDir).constData(), 1);
        setenv("VV_FAKE_MODEL_OUTPUT", QFile::encodeName(paths.resultsPath()).constData(), 1);
        setenv("VV_FAKE_MODEL_LOG", QFile::encodeName(log).constData(), 1);
        unsetenv("VV_FAKE_MODEL_CODE");
        unsetenv("VV_FAKE_MODEL_RESULTS");

        // Roughness 0.25 around (155000, 463000), nothing elsewhere.
        QString error;
        const QString gridPath = dir.filePath(QStringLiteral("Roughness.tps"));
        ASSERT_TRUE(calculation::writeRoughnessFile(
            gridPath,
            [](int32_t r, std::vector<float>& cells) {
                cells.assign(calculation::kGridColumns, 0.25f);
                // Every row gets cells, but only rows 1600 to 1660 are kept; the rest stays
                // without roughness.
                return r >= 1600 && r <= 1660;
            },
            {}, error));
        // The ErrorManager is needed only while the grid opens; its messages go to the journal.
        platform::ErrorManager errors(journal);
        grid = calculation::RoughnessGrid::open(gridPath, errors);
        ASSERT_TRUE(model.load()) << model.errorText().toStdString();
    }

    // Company with two emission points and three locations (standards 1, 2 and 100).
    void loadCompany() {
        // The ids are given out of order and interleaved with the locations, so the tests can see
        // loadGridq sort the rows by id.
        auto b1 = bron(11, QStringLiteral("EP-b"), 155000, 463000);
        auto b2 = bron(10, QStringLiteral("EP-a"), 155400, 463300);
        b1.stHoogte = b2.stHoogte = 6;
        calculation::loadGridq(state, {ggl(30, QStringLiteral("W3"), 155800, 463000, 100.0), b1,
                                       ggl(21, QStringLiteral("W1"), 155300, 463000, 1.0), b2,
                                       ggl(22, QStringLiteral("W2"), 155300, 463100, 2.0)});
        state.bedId = 1;
        state.bedNaam = QStringLiteral("Jansen");
        state.bedMeteo = QStringLiteral("Eindhoven");
    }

    // The clock hands out `moments` in order. busy and drawBubble point at the journal, so the
    // cursor changes and each draw land among the messages.
    StartResult start(std::deque<QDateTime> moments = {at(14, 5, 7)}) {
        calctest::ScriptedClock clock(std::move(moments));
        calculation::BerekenenServices services{*grid, journal, clock, paths, model.ping()};
        services.busy = &journal;
        services.drawBubble = [this] { journal.events.push_back(QStringLiteral("<draw>")); };
        return calculation::startBerekenen(state, services);
    }

    QString pingLog() const { return QString::fromLatin1(calctest::readBytes(log)); }

    QTemporaryDir dir;
    calculation::CalculationPaths paths;
    QString log;
    Journal journal;
    std::unique_ptr<calculation::RoughnessGrid> grid;
    platform::ModelLibrary model;
    calculation::BerekenenState state;
};

TEST_F(Berekenen, TheTestModelIsFoundOnTheLibraryPath) {
    EXPECT_TRUE(model.path().endsWith(QStringLiteral("fake-model/libzivirare.so")))
        << model.path().toStdString();
}

TEST_F(Berekenen, LoadNumbersRowsAndBoundsTheEmissionPoints) {
    loadCompany();
    ASSERT_EQ(state.gridq.size(), 5u);
    // Sorted by id: emission points 10 and 11 become rows 1 and 2, locations 21, 22 and 30 rows 3
    // to 5.
    const int32_t ids[] = {10, 11, 21, 22, 30};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(state.gridq[i].id, ids[i]);
        EXPECT_EQ(state.gridq[i].volgnummer, static_cast<int32_t>(i + 1));
        EXPECT_EQ(state.gridq[i].value, 0);
        EXPECT_EQ(state.gridq[i].userId.size(), calculation::kUserIdLength);
    }
    // The bounds cover the emission points only: x 155000 to 155400, y 463000 to 463300; W3 at x
    // 155800 does not widen them.
    EXPECT_EQ(state.locMinxbron, 155000);
    EXPECT_EQ(state.locMaxxbron, 155400);
    EXPECT_EQ(state.locMinybron, 463000);
    EXPECT_EQ(state.locMaxybron, 463300);

    // A company with no emission point leaves the bounds at these start values and still numbers
    // its row 1.
    calculation::loadGridq(state, {ggl(1, QStringLiteral("W"), 1, 2, 3)});
    EXPECT_EQ(state.locMinxbron, 3000000);
    EXPECT_EQ(state.locMaxxbron, 0);
    EXPECT_EQ(state.locMinybron, 650000);
    EXPECT_EQ(state.locMaxybron, 0);
    EXPECT_EQ(state.gridq[0].volgnummer, 1);
}

TEST_F(Berekenen, SuccessfulRunDerivesRoughnessCallsTheModelAndReadsResults) {
    loadCompany();
    EXPECT_EQ(start(), StartResult::Calculated);
    // The log holds one call to the model.
    EXPECT_EQ(pingLog(), QStringLiteral("ping 3\n"));
    EXPECT_EQ(state.pingReturn, 0);
    EXPECT_EQ(state.locRuwheid, 0.25);
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_EQ(state.locVersienrregel, QStringLiteral("Testmodel 1.0"));
    EXPECT_EQ(journal.events, (QStringList{QStringLiteral("<busy>"), QStringLiteral("<draw>"),
                                           QStringLiteral("<normal>")}));
    // Back in numbered order; loads = standard × (number mod 3) × 0.75.
    ASSERT_EQ(state.gridq.size(), 5u);
    // Per the rule above, with volgnummer as the number: W2 is row 4 with standard 2, 2 × (4 mod
    // 3) × 0.75 = 1.5; W3 is row 5, 100 × (5 mod 3) × 0.75 = 150; W1 is row 3, so 3 mod 3 = 0
    // gives 0. W3's 150 is above its standard 100 and gets kRed; W1 and W2 stay below theirs and
    // get kBlack.
    const double loads[] = {0, 0, 0, 1.5, 150};
    const int32_t colours[] = {calculation::kDefaultColor, calculation::kDefaultColor,
                               calculation::kBlack, calculation::kBlack, calculation::kRed};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(state.gridq[i].volgnummer, static_cast<int32_t>(i + 1));
        EXPECT_EQ(state.gridq[i].value, loads[i]) << i;
        EXPECT_EQ(state.gridq[i].colorNfg, colours[i]) << i;
    }
    // Another company loaded afterwards: empty loads, saving still possible.
    calculation::loadGridq(state, {bron(1, QStringLiteral("X"), 1, 2)});
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_EQ(state.locVersienrregel, QStringLiteral("Testmodel 1.0"));
}

TEST_F(Berekenen, NegativeReturnGivesTheTimedMessageAndDisablesSaving) {
    loadCompany();
    ASSERT_EQ(start(), StartResult::Calculated);
    // A failing run after a good one, so the test can see what the earlier run leaves behind.
    setenv("VV_FAKE_MODEL_CODE", "-2", 1);
    journal.events.clear();
    EXPECT_EQ(start({at(9, 5, 7)}), StartResult::ModelFailed);
    EXPECT_EQ(state.pingReturn, -2);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_EQ(journal.events,
              (QStringList{QStringLiteral("<busy>"), QStringLiteral("<normal>"),
                           QStringLiteral(" 9:05:07 Simulatie niet goed beeindigd, kontroleer uw "
                                          "instellingen en begin opnieuw! code:-2")}));
    // The locations stay first and keep the loads of the earlier run.
    ASSERT_EQ(state.gridq.size(), 5u);
    // A failed model run does not restore numbered order: locations first, so index 2 is row 5
    // with the earlier 150, and index 3 is row 1.
    EXPECT_TRUE(state.gridq[0].isGgl());
    EXPECT_EQ(state.gridq[2].volgnummer, 5);
    EXPECT_EQ(state.gridq[2].value, 150);
    EXPECT_EQ(state.gridq[3].volgnummer, 1);
}

TEST_F(Berekenen, OwnRoughnessOutsideTheRangeStopsBeforeTheModel) {
    loadCompany();
    state.eigenRuwheid = 1;
    // 1.5 and 1.0000001 lie above 1 and 0.02 below 0.03; the bounds themselves, 1.0 and 0.03, pass
    // below.
    for (const double refused : {1.5, 0.02, 1.0000001}) {
        state.locRuwheid = refused;
        journal.events.clear();
        EXPECT_EQ(start({at(10, 0, 0), at(10, 0, 3, 500)}), StartResult::RoughnessRefused);
        EXPECT_EQ(journal.events,
                  (QStringList{QStringLiteral("<busy>"), QStringLiteral("<normal>"),
                               QStringLiteral("Ruwheid niet tussen 0.03 en 1, kontroleer uw "
                                              "instellingen en begin opnieuw!")}));
        // From 10:00:00 to 10:00:03.500 is 3.5 s, counted in hundredths as 350.
        EXPECT_EQ(state.runtime, 350);
        EXPECT_EQ(state.locRuwheid, refused);
    }
    // A refused roughness stops before any input file is written and before the model is called.
    EXPECT_TRUE(pingLog().isEmpty());
    EXPECT_FALSE(QFile::exists(paths.inputDir + calculation::kParamFile));

    for (const auto& [accepted, text] : {std::pair{1.0, "1"}, {0.03, "0.03"}}) {
        state.locRuwheid = accepted;
        EXPECT_EQ(start(), StartResult::Calculated);
        const QList<QByteArray> lines =
            calctest::readBytes(paths.inputDir + calculation::kParamFile).split('\n');
        // Split on '\n', the parameter file gives 13 pieces; piece 10 is the roughness with its
        // '\r', 1.0 written as "1".
        ASSERT_EQ(lines.size(), 13);
        EXPECT_EQ(lines[10], QByteArray(text) + '\r');
        EXPECT_EQ(state.locRuwheid, accepted);
    }
}

TEST_F(Berekenen, BeforeAnyCompanyTheRoughnessFallsBackAndTheRunGoesOn) {
    // With no company loaded, the roughness lookup warns about Y while the cursor is busy, falls
    // back to 0.1, and the run still goes on; the sources file then has an empty company name
    // before the clock's date.
    EXPECT_EQ(start(), StartResult::Calculated);
    EXPECT_EQ(journal.events, (QStringList{QStringLiteral("<busy>"),
                                           QStringLiteral("Y waarde niet tussen 300000 en 625000"),
                                           QStringLiteral("<draw>"), QStringLiteral("<normal>")}));
    EXPECT_EQ(state.locRuwheid, 0.1);
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_TRUE(
        calctest::readBytes(paths.inputDir + calculation::kBronnenFile)
            .startsWith(
                "Dit is een bronneninvoer bestand voor bedrijf: gemaakt op:2026-03-04\r\n"));
}

TEST_F(Berekenen, RunTimeWrapsAtMidnight) {
    loadCompany();
    // The first moment starts the run and the last ends it: 23:59:50 to 00:00:10 the next day is
    // 20 s, so 2000 hundredths despite the date change.
    EXPECT_EQ(
        start({at(23, 59, 50), at(23, 59, 55), QDateTime(QDate(2026, 3, 5), QTime(0, 0, 10))}),
        StartResult::Calculated);
    EXPECT_EQ(state.runtime, 2000);
    EXPECT_EQ(calculation::elapsedHundredths(100, 250), 150);
    EXPECT_EQ(calculation::timeText(QTime(23, 4, 5)), QStringLiteral("23:04:05"));
}

// A model that says it succeeded but left no results gives no loads to save: a location saved
// with load 0 would read as within its standard.
TEST_F(Berekenen, ZeroReturnWithoutResultsFileIsAFailedRun) {
    loadCompany();
    // The model returns 0 but the results path it is given does not exist.
    setenv("VV_FAKE_MODEL_RESULTS",
           QFile::encodeName(dir.filePath(QStringLiteral("none"))).constData(), 1);
    EXPECT_EQ(start(), StartResult::ResultsFailed);
    EXPECT_FALSE(state.saveEnabled);
    // Read while the cursor is still busy, like the roughness warnings.
    EXPECT_EQ(
        journal.events,
        (QStringList{
            QStringLiteral("<busy>"),
            QStringLiteral("File Not Found error for file:") +
                QDir::toNativeSeparators(
                    QDir(paths.outputDir).absoluteFilePath(QStringLiteral("RepGeurBelast.dat"))),
            QStringLiteral("<draw>"), QStringLiteral("<normal>")}));
    // Unlike a failed model run, this leaves the rows back in numbered order.
    EXPECT_EQ(state.gridq[0].volgnummer, 1);
}

// Only a results file of this run, with a finite load for every location, is taken; anything
// else leaves the grid as it was and saving off, and says why.
TEST_F(Berekenen, ResultsNotOfThisRunOrIncompleteAreNotTaken) {
    const QString results = dir.filePath(QStringLiteral("prepared.dat"));
    const QString head = QStringLiteral("titel\r\nModel X\r\nkop\r\n");
    // Each results line is the point number right-aligned in 14 characters, 55 spaces, and the
    // load right-aligned in 14, ending in CRLF; `head` gives the three lines before them.
    auto line = [](int number, const char* load) {
        return QString::number(number).rightJustified(14) + QString(55, QLatin1Char(' ')) +
               QString::fromLatin1(load).rightJustified(14) + QStringLiteral("\r\n");
    };
    const QString where = QDir::toNativeSeparators(
        QDir(paths.outputDir).absoluteFilePath(QStringLiteral("RepGeurBelast.dat")));
    struct Case {
        const char* name;
        QString file;  // empty: the model writes nothing, an old file stays
        QString message;
    };
    // Points 3, 4 and 5 are W1, W2 and W3 in numbered order; each case breaks one condition and
    // expects its own message naming the file.
    const Case cases[] = {
        {"location_5_missing", head + line(3, "1.0") + line(4, "2.0"),
         QStringLiteral("Het resultatenbestand %1 geeft geen geurbelasting voor punt 5; de "
                        "resultaten worden niet gebruikt.")
             .arg(where)},
        {"load_nan", head + line(3, "1.0") + line(4, "nan") + line(5, "3.0"),
         QStringLiteral("In het resultatenbestand %1 is de geurbelasting van punt 4 geen getal; "
                        "de resultaten worden niet gebruikt.")
             .arg(where)},
        {"load_inf", head + line(3, "1.0") + line(4, "2.0") + line(5, "-inf"),
         QStringLiteral("In het resultatenbestand %1 is de geurbelasting van punt 5 geen getal; "
                        "de resultaten worden niet gebruikt.")
             .arg(where)},
        {"load_overflows", head + line(3, "1e999") + line(4, "2.0") + line(5, "3.0"),
         QStringLiteral("In het resultatenbestand %1 is de geurbelasting van punt 3 geen getal; "
                        "de resultaten worden niet gebruikt.")
             .arg(where)},
        {"load_blank", head + line(3, "") + line(4, "2.0") + line(5, "3.0"),
         QStringLiteral("In het resultatenbestand %1 is de geurbelasting van punt 3 geen getal; "
                        "de resultaten worden niet gebruikt.")
             .arg(where)},
        {"old_file_of_another_run", QString(),
         QStringLiteral("Het resultatenbestand %1 is niet door deze berekening geschreven; de "
                        "resultaten worden niet gebruikt.")
             .arg(where)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCompany();
        for (auto& row : state.gridq) {
            if (row.isGgl()) {
                // A load of 7.0 marks the earlier run; after the refusal every location still has
                // it and every emission point 0.
                calculation::setLoad(row, 7.0);  // the loads of an earlier run
            }
        }
        state.saveEnabled = true;
        state.locVersienrregel = QStringLiteral("Eerder");
        if (c.file.isEmpty()) {
            // A results file from before, and a model that claims success but writes nothing.
            calctest::writeBytes(
                paths.resultsPath(),
                (head + line(3, "1.0") + line(4, "2.0") + line(5, "3.0")).toLatin1());
            QFile old(paths.resultsPath());
            ASSERT_TRUE(old.open(QIODevice::ReadWrite));
            // Dated an hour back so the file reads as older than this run; the model then writes
            // nothing, leaving only that file.
            ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                        QFileDevice::FileModificationTime));
            old.close();
            setenv("VV_FAKE_MODEL_RESULTS",
                   QFile::encodeName(dir.filePath(QStringLiteral("none"))).constData(), 1);
        } else {
            calctest::writeBytes(results, c.file.toLatin1());
            setenv("VV_FAKE_MODEL_RESULTS", QFile::encodeName(results).constData(), 1);
        }
        journal.events.clear();
        EXPECT_EQ(start(), StartResult::ResultsFailed);
        EXPECT_FALSE(state.saveEnabled);
        EXPECT_EQ(journal.events,
                  (QStringList{QStringLiteral("<busy>"), c.message, QStringLiteral("<draw>"),
                               QStringLiteral("<normal>")}));
        EXPECT_EQ(state.locVersienrregel, QStringLiteral("Eerder"));
        for (size_t i = 0; i < state.gridq.size(); ++i) {
            EXPECT_EQ(state.gridq[i].volgnummer, static_cast<int32_t>(i + 1));
            EXPECT_EQ(state.gridq[i].value, state.gridq[i].isGgl() ? 7.0 : 0.0) << i;
        }
    }
}

// Input files that cannot be written stop the run before the model: it would compute the
// loads of whatever company's files were there before. The failure is put at every write.
TEST_F(Berekenen, InputFilesNotWrittenMeanNoModelRun) {
    loadCompany();
    test::FaultyFileSystem fs;
    // Each pass fails one write later than the last; the loop ends at the first count where no
    // failure was reached, which must give Calculated.
    for (int64_t calls = 0;; ++calls) {
        fs.failAfterCalls(calls);
        calctest::ScriptedClock clock({at(14, 5, 7)});
        calculation::BerekenenServices services{*grid, journal, clock, paths, model.ping()};
        services.busy = &journal;
        services.fileSystem = &fs;
        journal.events.clear();
        // The log is removed each pass, so an empty log proves that this pass did not call the
        // model.
        QFile::remove(log);
        state.saveEnabled = true;
        const StartResult result = calculation::startBerekenen(state, services);
        if (!fs.failed()) {
            EXPECT_EQ(result, StartResult::Calculated);
            break;
        }
        SCOPED_TRACE(calls);
        EXPECT_EQ(result, StartResult::InputFailed);
        EXPECT_FALSE(state.saveEnabled);
        EXPECT_TRUE(pingLog().isEmpty()) << "the model was called";
        // Three events, the last being the message, which names the input file and the disk error.
        ASSERT_EQ(journal.events.size(), 3);
        EXPECT_TRUE(journal.events[2].startsWith(QStringLiteral("Het invoerbestand ")));
        EXPECT_TRUE(
            journal.events[2].contains(QStringLiteral(": Disk Full. Het rekenmodel is "
                                                      "niet gestart")));
        EXPECT_EQ(state.gridq[0].volgnummer, 1);
    }
}

// One calculation at a time in the working directories: a second one waits, and gives up after
// its time with a message; a lock left by a process that no longer runs is taken over.
TEST_F(Berekenen, AnotherCalculationKeepsTheWorkingDirectories) {
    loadCompany();
    calculation::WorkDirLock other(paths.inputDir);
    // acquire(0) takes the lock without waiting, so this second holder keeps the directories for
    // the run below.
    ASSERT_EQ(other.acquire(0), calculation::WorkDirLock::Outcome::Locked);
    calctest::ScriptedClock clock({at(14, 5, 7)});
    calculation::BerekenenServices services{*grid, journal, clock, paths, model.ping()};
    services.busy = &journal;
    // The run waits 300 ms, which its message shows as 0 seconds, and calls waitingForWorkDir
    // once.
    services.workDirWaitMs = 300;
    int waited = 0;
    services.waitingForWorkDir = [&] {
        ++waited;
        journal.events.push_back(QStringLiteral("<waiting>"));
    };
    state.saveEnabled = true;
    EXPECT_EQ(calculation::startBerekenen(state, services), StartResult::WorkDirBusy);
    EXPECT_EQ(waited, 1);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_TRUE(pingLog().isEmpty());
    EXPECT_FALSE(QFile::exists(paths.inputDir + calculation::kParamFile));
    EXPECT_EQ(journal.events,
              (QStringList{
                  QStringLiteral("<busy>"), QStringLiteral("<waiting>"), QStringLiteral("<normal>"),
                  QStringLiteral("Een andere berekening gebruikt de werkdirectory %1 al "
                                 "0 seconden; deze berekening is niet uitgevoerd. "
                                 "Probeer het later opnieuw.")
                      .arg(QDir::toNativeSeparators(QDir(paths.inputDir).absolutePath()))}));

    // The other calculation ends (killed: its lock file stays, its process is gone).
    other.release();
    // The child takes the lock and leaves through _exit, which runs no destructors, so the lock
    // file stays behind naming a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        calculation::WorkDirLock held(paths.inputDir);
        ::_exit(held.acquire(0) == calculation::WorkDirLock::Outcome::Locked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(paths.inputDir + calculation::WorkDirLock::kFileName));
    journal.events.clear();
    EXPECT_EQ(calculation::startBerekenen(state, services), StartResult::Calculated);
    // waited stays 1: taking over the stale lock did not wait.
    EXPECT_EQ(waited, 1);
    EXPECT_TRUE(state.saveEnabled);
    EXPECT_FALSE(QFile::exists(paths.inputDir + calculation::WorkDirLock::kFileName))
        << "given back after the results were read";
}

// A lock file that names no holder (its maker was killed between making it and writing itself
// into it, or it holds rubbish) is taken over once it is older than a maker takes to write it;
// a fresh one is waited for, as its maker may be writing it still.
TEST_F(Berekenen, ALockFileWithoutItsHolderIsTakenOverOnceOld) {
    const QString lockPath = paths.inputDir + calculation::WorkDirLock::kFileName;
    // An empty lock file and one with content that names no holder are both tried.
    for (const QByteArray& contents : {QByteArray(), QByteArray("rommel\n")}) {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        {
            calculation::WorkDirLock lock(paths.inputDir);
            // A fresh lock file is waited on for the whole 300 ms and gives Busy.
            EXPECT_EQ(lock.acquire(300), calculation::WorkDirLock::Outcome::Busy)
                << contents.toStdString();
        }
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-10),
                                     QFileDevice::FileModificationTime));
        file.close();
        calculation::WorkDirLock lock(paths.inputDir);
        QElapsedTimer timer;
        timer.start();
        // Aged ten seconds, the file is taken over at once: well within 1 s of a 5 s allowance.
        EXPECT_EQ(lock.acquire(5000), calculation::WorkDirLock::Outcome::Locked)
            << contents.toStdString();
        EXPECT_LT(timer.elapsed(), 1000) << contents.toStdString();
        lock.release();
        EXPECT_FALSE(QFile::exists(lockPath));
    }
}

TEST_F(Berekenen, WithoutAModelLibraryNothingRunsAndSavingIsOff) {
    loadCompany();
    state.saveEnabled = true;
    calctest::ScriptedClock clock({at(8, 0, 0)});
    // The empty braces give no ping function, so the run stops with only the missing-model
    // message; no busy cursor is set in these services.
    calculation::BerekenenServices services{*grid, journal, clock, paths, {}};
    EXPECT_EQ(calculation::startBerekenen(state, services), StartResult::ModelMissing);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_EQ(journal.events, QStringList{services.modelMissingText});

    platform::ModelLibrary missing;
    // A library that cannot be found gives false, an error text naming it, and no ping function.
    EXPECT_FALSE(missing.load("libvv-no-such-model.so"));
    EXPECT_TRUE(missing.errorText().contains(QStringLiteral("libvv-no-such-model.so")));
    EXPECT_EQ(missing.ping(), nullptr);
}

}  // namespace
