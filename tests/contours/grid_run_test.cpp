// The grid run with the test model: input files, the model's grid entry point, its grid read
// back and contoured, failures, progress and cancel on a thread of its own.

#include "calculation/grid_calculation.h"
#include "calculation/param_files.h"
#include "calculation/roughness_grid.h"
#include "platform/model_library.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

using namespace calculation;

namespace {

// Collects the text of every message shown and always answers Ok, so no question holds up a run.
struct Sink : platform::MessageSink {
    platform::Button show(const platform::Message& message) override {
        shown << message.text;
        return platform::Ok;
    }
    QStringList shown;
};

// One Gridq point whose userId is P followed by its id. Every point gets height 6 and permitted
// emission 1000, and the limit defaults to 0.
GridqRow point(char type, int32_t id, int32_t x, int32_t y, double limit = 0) {
    GridqRow r;
    r.type = QLatin1Char(type);
    r.id = id;
    r.userId = QStringLiteral("P%1").arg(id);
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    r.stHoogte = 6;
    r.eVergund = 1000;
    return r;
}

class GridRun : public testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps references to argc and argv, so they are static to outlive it. An
        // application is made only when none exists yet, and it goes away with the fixture.
        static int argc = 1;
        static char name[] = "contour_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Input"));
        QDir(dir.path()).mkpath(QStringLiteral("Output"));
        paths.inputDir = dir.filePath(QStringLiteral("Input/"));
        paths.outputDir = dir.filePath(QStringLiteral("Output/"));
        log = dir.filePath(QStringLiteral("ping.log"));
        // The test model reads these variables: where to write its grid and where to log its
        // calls. The variables that tests set to make the model fail or slow down are cleared,
        // because the environment is shared by every test in the process.
        setenv(
            "VV_FAKE_GRID_OUTPUT",
            QFile::encodeName(dir.filePath(QStringLiteral("Output/RepGeurGrid.asc"))).constData(),
            1);
        setenv("VV_FAKE_MODEL_LOG", QFile::encodeName(log).constData(), 1);
        unsetenv("VV_FAKE_GRID_CODE");
        unsetenv("VV_FAKE_GRID_MS");
        unsetenv("VV_FAKE_GRID_X");
        unsetenv("VV_FAKE_GRID_Y");
        platform::ErrorManager errors(sink);
        roughness = RoughnessGrid::open(dir.filePath(QStringLiteral("Roughness.tps")), errors);
        ASSERT_TRUE(roughness);
        ASSERT_TRUE(model.load()) << model.errorText().toStdString();
        ASSERT_NE(model.pingGrid(), nullptr);

        // Two sources and one location with limit 3. The points span x 155000 to 155300 and y
        // 463000 to 463200, and the expected geometry below is built from that span.
        loadGridq(state, {point('B', 1, 155000, 463000), point('B', 2, 155100, 463050),
                          point('G', 3, 155300, 463200, 3)});
        state.bedNaam = QStringLiteral("Jansen");
        state.bedMeteo = QStringLiteral("Eindhoven");
        state.eigenRuwheid = 1;
        state.locRuwheid = 0.25;
    }

    // Prepares a job from the current state, with levels taken from the points' limits. On refusal
    // the result is empty and error holds the reason.
    std::optional<GridJob> prepare(GridRequest request = {}) {
        platform::SystemClock clock;
        BerekenenServices services(*roughness, sink, clock, paths);
        return prepareGrid(state, services, request, contourLevels(state.gridq), &error);
    }

    QString gridFile() const { return dir.filePath(QStringLiteral("Output/RepGeurGrid.asc")); }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    CalculationPaths paths;
    QString log;
    QString error;
    Sink sink;
    std::unique_ptr<RoughnessGrid> roughness;
    platform::ModelLibrary model;
    BerekenenState state;
};

TEST_F(GridRun, PreparedJobWritesTheInputFilesAndTheModelsGridIsContoured) {
    const auto job = prepare({50, 500});
    ASSERT_TRUE(job.has_value()) << error.toStdString();
    EXPECT_TRUE(QFile::exists(paths.inputDir + kParamFile));
    EXPECT_TRUE(QFile::exists(paths.inputDir + kBronnenFile));
    EXPECT_TRUE(QFile::exists(paths.inputDir + kGglFile));
    EXPECT_EQ(state.gridq.front().volgnummer, 1);  // the numbered order is kept
    // The expected grid starts at 155000 - 500 and 463000 - 500 with 50 m spacing. x reaches
    // 155300 + 500 = 155800, which is 26 steps and so 27 columns. y reaches 463700, which is 24
    // steps and so 25 rows.
    const GridGeometry expected{154500, 462500, 50, 27, 25};
    EXPECT_EQ(job->geometry, expected);
    EXPECT_EQ(job->gridPath, gridFile());
    EXPECT_EQ(job->levels.front(), 0.5);

    const std::atomic<bool> cancel{false};
    std::vector<double> fractions;
    // runGrid runs synchronously here. Each progress fraction is recorded so the test can check
    // that the last one is 1.0.
    const GridOutcome outcome =
        runGrid(*job, model.pingGrid(), cancel, [&](double f) { fractions.push_back(f); });
    ASSERT_EQ(outcome.status, GridStatus::Done) << outcome.error.toStdString();
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The test model logs one line per call, with the grid arguments it was given from the job.
    EXPECT_EQ(logFile.readAll(), QByteArray("pingGrid 3 154500 462500 50 27 25\n"));
    EXPECT_EQ(outcome.grid.geometry, expected);
    // The test model's field peaks at 10 in the grid's middle.
    EXPECT_NEAR(gridMaximum(outcome.grid).value, 10, 0.5);
    EXPECT_FALSE(outcome.contours.lines.empty());
    // One area per contour level.
    EXPECT_EQ(outcome.contours.areas.size(), job->levels.size());
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(GridRun, RefusalsBeforeTheModelRuns) {
    // A spacing of 5 m lies outside the allowed 10 to 100 m.
    EXPECT_FALSE(prepare({5, 500}).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("tussen 10 en 100 m")));
    // A roughness above 1 is refused with this exact message. Neither refusal writes the parameter
    // file.
    state.locRuwheid = 1.5;
    EXPECT_FALSE(prepare().has_value());
    EXPECT_EQ(error,
              QStringLiteral("Ruwheid niet tussen 0.03 en 1, kontroleer uw instellingen en begin "
                             "opnieuw!"));
    EXPECT_FALSE(QFile::exists(paths.inputDir + kParamFile));
}

TEST_F(GridRun, FailuresLeaveNoGridFile) {
    const auto job = prepare();
    ASSERT_TRUE(job.has_value());
    const std::atomic<bool> cancel{false};
    // An earlier grid is not taken for this run's.
    QFile earlier(gridFile());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("ncols 1\n");
    earlier.close();
    // Makes the test model return -3, which runGrid reports as Failed with the code at the end of
    // its message.
    setenv("VV_FAKE_GRID_CODE", "-3", 1);
    const GridOutcome failed = runGrid(*job, model.pingGrid(), cancel);
    EXPECT_EQ(failed.status, GridStatus::Failed);
    EXPECT_EQ(failed.code, -3);
    EXPECT_TRUE(failed.error.endsWith(QStringLiteral("code:-3"))) << failed.error.toStdString();
    EXPECT_FALSE(QFile::exists(gridFile()));

    // An empty PingGrid gives a model without a grid entry point.
    const GridOutcome missing = runGrid(*job, PingGrid{}, cancel);
    EXPECT_EQ(missing.status, GridStatus::Failed);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("geen roosterberekening")));

    // A model that says it succeeded but leaves a grid of another size.
    const PingGrid wrongSize = [&](int32_t* in, double x, double y, double s, int32_t, int32_t r,
                                   platform::GridProgressFunction p,
                                   void* c) { return model.pingGrid()(in, x, y, s, 3, r, p, c); };
    // Cleared so that the model call succeeds and only the size check can fail.
    unsetenv("VV_FAKE_GRID_CODE");
    const GridOutcome wrong = runGrid(*job, wrongSize, cancel);
    EXPECT_EQ(wrong.status, GridStatus::Failed);
    EXPECT_TRUE(wrong.error.contains(QStringLiteral("afmetingen"))) << wrong.error.toStdString();
}

TEST_F(GridRun, TaskReportsProgressOnTheReceiversThreadAndFinishes) {
    const auto job = prepare();
    ASSERT_TRUE(job.has_value());
    // Slows the test model to 400 ms so that several progress reports arrive before it finishes.
    setenv("VV_FAKE_GRID_MS", "400", 1);
    QObject receiver;
    std::vector<double> fractions;
    std::optional<GridOutcome> outcome;
    QEventLoop loop;
    const auto mainThread = QThread::currentThread();
    bool allOnMain = true;
    // GridTask starts when it is constructed. Its progress and finish callbacks are delivered on
    // receiver's thread, here the main one, and arrive only while the event loop below runs.
    GridTask task(
        *job, model.pingGrid(), &receiver,
        [&](double f) {
            allOnMain = allOnMain && QThread::currentThread() == mainThread;
            fractions.push_back(f);
        },
        [&](GridOutcome o) {
            outcome = std::move(o);
            loop.quit();
        });
    EXPECT_TRUE(task.running());
    // Quits the loop after 10 s, so a task that never finishes fails the test instead of hanging
    // it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, GridStatus::Done) << outcome->error.toStdString();
    EXPECT_FALSE(task.running());
    EXPECT_TRUE(allOnMain);
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(GridRun, CancelStopsTheRunWithinHalfASecondAndLeavesNoGrid) {
    const auto job = prepare();
    ASSERT_TRUE(job.has_value());
    // A 20 s run, far longer than the 500 ms allowed after cancelling.
    setenv("VV_FAKE_GRID_MS", "20000", 1);
    QObject receiver;
    std::optional<GridOutcome> outcome;
    QEventLoop loop;
    QElapsedTimer sinceCancel;
    qint64 stoppedAfter = -1;
    bool progressed = false;
    // Held through a pointer so the progress callback can reach the task. Callbacks only arrive
    // once the loop runs, after task has been assigned.
    std::unique_ptr<GridTask> task;
    task = std::make_unique<GridTask>(
        *job, model.pingGrid(), &receiver,
        [&](double) {
            if (!progressed) {
                progressed = true;
                sinceCancel.start();
                // Cancels on the first progress report and starts timing from that moment.
                task->cancel();
            }
        },
        [&](GridOutcome o) {
            stoppedAfter = sinceCancel.elapsed();
            outcome = std::move(o);
            loop.quit();
        });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, GridStatus::Cancelled);
    EXPECT_LT(stoppedAfter, 500);
    EXPECT_FALSE(QFile::exists(gridFile()));

    // A task destroyed while it runs stops it and calls nothing any more.
    bool called = false;
    QElapsedTimer destroying;
    {
        GridTask running(
            *job, model.pingGrid(), &receiver, [&](double) { called = true; },
            [&](GridOutcome) { called = true; });
        // Sleeps 50 ms so the task is running when it leaves scope. Its destructor must stop it
        // within 500 ms.
        QThread::msleep(50);
        destroying.start();
    }
    EXPECT_LT(destroying.elapsed(), 500);
    // Delivers any callback that was queued before destruction; none may run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFile::exists(gridFile()));
}

}  // namespace
