// Prints how long the contour map takes from the request to the contours.
// Usage: contour_bench [REPETITIONS]   (default 3; the median and the best are printed)

#include "calculation/grid_calculation.h"
#include "calculation/roughness_grid.h"
#include "platform/model_library.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The median run time is compared with this goal, and the result line says whether it was met or
// not.
constexpr double kGoalSeconds = 5.0;

// Writes each model message to stderr and answers Ok, so a message never waits for someone to
// press a button.
class PrintSink : public platform::MessageSink {
public:
    platform::Button show(const platform::Message& m) override {
        std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
        return platform::Ok;
    }
};

// Sorts a copy and takes the element at size/2, so an even count yields the upper of the two
// middle values: {3, 1, 4, 2} sorts to 1 2 3 4 and gives 3. The vector must not be empty, which
// holds because every run either adds to each vector or ends the program.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max clamps that and negative counts to 1:
    // "abc" or "-5" both give one run.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The temporary folder and everything in it is removed when dir goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("Input"));
    root.mkpath(QStringLiteral("Output"));
    // The model reads "Input" and writes "Output" beside the working directory.
    QDir::setCurrent(root.filePath(QStringLiteral("home")));

    platform::ModelLibrary model;
    // The or stops at a failed load, so pingGrid is only asked of a loaded library; either failure
    // prints the library's error text and ends with 1.
    if (!model.load(VV_MODEL_LIBRARY) || model.pingGrid() == nullptr) {
        std::fprintf(stderr, "model library: %s\n", model.errorText().toUtf8().constData());
        return 1;
    }
    PrintSink sink;
    platform::ErrorManager errors(sink);
    auto roughness =
        calculation::RoughnessGrid::open(root.filePath(QStringLiteral("Roughness.tps")), errors);
    platform::SystemClock clock;
    calculation::CalculationPaths paths;
    paths.inputDir = root.filePath(QStringLiteral("Input/"));
    paths.outputDir = root.filePath(QStringLiteral("Output/"));
    // The services bundle the roughness grid, message sink, clock, folders and the model's ping
    // entry that prepareGrid uses in every run.
    calculation::BerekenenServices services(*roughness, sink, clock, paths, model.ping());

    // Ten emission points within 200 m; 900 m around them at 25 m gives 81 x 81 nodes. The
    // synthetic weather of 1995-1999 has 43,824 hours.
    calculation::Gridq rows;
    for (int i = 0; i < 10; ++i) {
        calculation::GridqRow r;
        r.type = calculation::kTypeBron;
        r.id = i + 1;
        r.userId = calculation::padUserId(QStringLiteral("EP%1").arg(i + 1));
        // Five points per row 50 m apart and two rows 200 m apart: i = 7 gives x 155100 and y
        // 463200.
        r.xPos = 155000 + (i % 5) * 50;
        r.yPos = 463000 + (i / 5) * 200;
        // Stack heights cycle 6, 7, 8 m and permitted emissions rise from 5000 to 14000 in steps
        // of 1000.
        r.stHoogte = 6 + i % 3;
        r.gebHoogte = 5;
        r.stBinnen = 0.5;
        r.stUittree = 4;
        r.eVergund = 5000 + 1000 * i;
        rows.push_back(r);
    }
    calculation::BerekenenState state;
    calculation::loadGridq(state, rows);
    state.bedNaam = QStringLiteral("Bench");
    state.bedMeteo = QStringLiteral("Eindhoven");
    state.eigenRuwheid = 1;
    state.locRuwheid = 0.3;

    std::vector<double> total;
    std::vector<double> modelShare;
    std::vector<double> contourShare;
    std::vector<double> restShare;  // per run, so that the median of the rest is never negative
    calculation::GridGeometry geometry;
    std::size_t lines = 0;
    for (int i = 0; i < repetitions; ++i) {
        // The clock starts before prepareGrid, so writing the input files counts in the total and
        // lands in the rest share.
        const auto start = Clock::now();
        QString error;
        const auto job = calculation::prepareGrid(state, services, {25, 900},
                                                  calculation::contourLevels(state.gridq), &error);
        if (!job) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        // Nothing sets this flag, so every run goes on until it finishes or fails.
        const std::atomic<bool> cancel{false};
        const calculation::GridOutcome outcome =
            calculation::runGrid(*job, model.pingGrid(), cancel);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (outcome.status != calculation::GridStatus::Done) {
            std::fprintf(stderr, "%s\n", outcome.error.toUtf8().constData());
            return 1;
        }
        total.push_back(seconds);
        modelShare.push_back(outcome.modelSeconds);
        contourShare.push_back(outcome.contourSeconds);
        // Clamped at zero per run because the model and contour shares are measured inside runGrid
        // and their sum can exceed the outer total.
        restShare.push_back(std::max(seconds - outcome.modelSeconds - outcome.contourSeconds, 0.0));
        // Geometry and line count come from the last run only; every run uses the same input.
        geometry = outcome.grid.geometry;
        lines = outcome.contours.lines.size();
    }
    const double t = median(total);
    std::printf("grid %d x %d nodes, 10 emission points, 43824 hours, %zu contour lines, %d runs\n",
                geometry.columns, geometry.rows, lines, repetitions);
    std::printf("request to contours   median %7.3f s  best %7.3f s  (goal <= %.1f s: %s)\n", t,
                *std::min_element(total.begin(), total.end()), kGoalSeconds,
                t <= kGoalSeconds ? "met" : "NOT met");
    std::printf("  model (grid file)   median %7.3f s\n", median(modelShare));
    std::printf("  contouring + areas  median %7.3f s\n", median(contourShare));
    std::printf("  input files, rest   median %7.3f s\n", median(restShare));
    return 0;
}
