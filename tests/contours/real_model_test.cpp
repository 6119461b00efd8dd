// The grid of the real model against its own calculation of the locations: a node that lies on
// a sensitive location carries that location's load.

#include "calculation/berekenen.h"
#include "calculation/grid_calculation.h"
#include "calculation/results_file.h"
#include "calculation/roughness_grid.h"
#include "platform/model_library.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>

using namespace calculation;

namespace {

struct Sink : platform::MessageSink {
    platform::Button show(const platform::Message& message) override {
        shown << message.text;
        return platform::Ok;
    }
    QStringList shown;
};

GridqRow point(char type, int32_t id, int32_t x, int32_t y, double limit = 0) {
    GridqRow r;
    r.type = QLatin1Char(type);
    r.id = id;
    r.userId = QStringLiteral("P%1").arg(id);
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    r.stHoogte = 8;
    r.gebHoogte = 5;
    r.stBinnen = 0.5;
    r.stUittree = 4;
    r.eVergund = 20000;
    return r;
}

// Points are placed on multiples of the spacing, so each location that the grid compares against
// should fall exactly on a grid node.
TEST(RealModelGrid, ANodeOnALocationCarriesThatLocationsLoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The model reads "Input" and writes "Output" beside the working directory.
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("Input"));
    root.mkpath(QStringLiteral("Output"));
    // The working directory is saved here and put back after the grid run, because the model is
    // run from the "home" directory so that it finds the "Input" and "Output" directories beside
    // it.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("home"))));

    platform::ModelLibrary model;
    ASSERT_TRUE(model.load()) << model.errorText().toStdString();
    // The comparison needs the loads of the real model library, so a library whose path contains
    // "fake-model" fails the test here.
    ASSERT_FALSE(model.path().contains(QStringLiteral("fake-model")));
    // The grid entry point is checked before use because runGrid below receives it directly.
    ASSERT_NE(model.pingGrid(), nullptr);

    Sink sink;
    platform::ErrorManager errors(sink);
    auto roughness = RoughnessGrid::open(root.filePath(QStringLiteral("Roughness.tps")), errors);
    platform::SystemClock clock;
    CalculationPaths paths;
    paths.inputDir = root.filePath(QStringLiteral("Input/"));
    paths.outputDir = root.filePath(QStringLiteral("Output/"));
    BerekenenServices services(*roughness, sink, clock, paths, model.ping());

    // Locations on multiples of the spacing, at several distances and directions.
    BerekenenState state;
    loadGridq(state, {point('B', 1, 155000, 463000), point('B', 2, 155060, 463030),
                      point('G', 3, 155250, 463100, 3), point('G', 4, 154800, 462850, 2),
                      point('G', 5, 155400, 462700, 1)});
    state.bedNaam = QStringLiteral("Grid");
    state.bedMeteo = QStringLiteral("Eindhoven");
    state.eigenRuwheid = 1;
    state.locRuwheid = 0.3;

    // The point calculation has to succeed first: it fills row.value for the locations that the
    // grid nodes are compared with. If it fails, every message the sink was shown is joined with
    // '|' into the failure text.
    ASSERT_EQ(startBerekenen(state, services), StartResult::Calculated)
        << sink.shown.join(QLatin1Char('|')).toStdString();

    QString error;
    // The contour levels come from the same gridq rows, so the grid is prepared from the state
    // that the point calculation just used.
    const auto job = prepareGrid(state, services, {50, 100}, contourLevels(state.gridq), &error);
    ASSERT_TRUE(job.has_value()) << error.toStdString();
    // The cancel flag stays false, so the run can only end in Done or an error.
    const std::atomic<bool> cancel{false};
    const GridOutcome outcome = runGrid(*job, model.pingGrid(), cancel);
    ASSERT_EQ(outcome.status, GridStatus::Done) << outcome.error.toStdString();
    QDir::setCurrent(before);

    const GridGeometry& g = outcome.grid.geometry;
    int compared = 0;
    for (const GridqRow& row : state.gridq) {
        if (!row.isGgl()) {
            continue;
        }
        // A location's grid index is its offset from the lower-left corner divided by the spacing.
        // For example, with a spacing of 50 and a lower-left x of 154800, x 155250 gives i = 9.
        const double i = (row.xPos - g.xLowerLeft) / g.spacing;
        const double j = (row.yPos - g.yLowerLeft) / g.spacing;
        // A whole index means the location lies on a node. A fraction would make the node's value
        // a neighbouring load rather than this location's load.
        ASSERT_EQ(i, std::floor(i));
        ASSERT_EQ(j, std::floor(j));
        const double node = outcome.grid.at(static_cast<int32_t>(i), static_cast<int32_t>(j));
        // A positive value rules out a pass in which both the node and the location read zero.
        EXPECT_GT(row.value, 0) << row.userId.toStdString();
        // Both files round: the results file to its decimals, the grid to six digits.
        EXPECT_NEAR(node, row.value, std::max(0.0011, row.value * 1e-5))
            << row.userId.toStdString();
        ++compared;
    }
    // Only the three 'G' rows are expected to count as locations. If no rows were compared, the
    // loop would otherwise pass silently.
    EXPECT_EQ(compared, 3);
}

}  // namespace
