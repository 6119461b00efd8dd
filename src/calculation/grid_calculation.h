#pragma once
// The contour map of a loaded company: the model's grid entry point run over a grid around the
// company with the same roughness, weather and input files as the calculation of its locations,
// its grid read back and contoured. Prepared on the calling thread (roughness, input files), run
// on a thread of its own with progress and cancel (GridTask) or synchronously (runGrid).
//
//     auto job = prepareGrid(state, services, request, contourLevels(state.gridq), &error);
//     GridTask task(*job, model.pingGrid(), &window,
//                   [&](double f) { bar.setValue(f); }, [&](GridOutcome o) { show(o); });
//     ... task.cancel();  // "Annuleren": the run stops within a fraction of a second

#include "calculation/berekenen.h"
#include "calculation/contours.h"
#include "calculation/odour_grid.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace calculation {

inline const QString kGridFile = QStringLiteral("RepGeurGrid.asc");

// The model's grid entry point (platform::PingGridFunction, or a stand-in in tests).
using PingGrid = std::function<int32_t(int32_t* pingIn, double xLowerLeft, double yLowerLeft,
                                       double spacing, int32_t columns, int32_t rows,
                                       platform::GridProgressFunction progress, void* context)>;

// Everything a run needs once the input files are written.
struct GridJob {
    GridGeometry geometry;
    std::vector<double> levels;  // ascending
    QString gridPath;            // where the model leaves its grid
    // The working directories, held for the grid run until the last copy of the job is gone.
    std::shared_ptr<WorkDirLock> lock;
};

// The grid's part of "&Start berekenen": the geometry for the rows of the loaded company (refused
// with planGrid's reason), the roughness derived unless own (state.locRuwheid; refused outside
// 0.03 to 1 with the calculation's message) and the input files written. nullopt with the
// Dutch reason in `error`; the roughness warnings go through services.messages.
[[nodiscard]] std::optional<GridJob> prepareGrid(BerekenenState& state, BerekenenServices& services,
                                                 const GridRequest& request,
                                                 const std::vector<double>& levels, QString* error);

enum class GridStatus { Done, Cancelled, Failed };

struct GridOutcome {
    GridStatus status = GridStatus::Failed;
    OdourGrid grid;
    ContourMap contours;
    QString error;              // Dutch, when failed
    int32_t code = 0;           // the model's return code
    double modelSeconds = 0;    // request to the grid read back
    double contourSeconds = 0;  // contouring and areas
};

// Runs the model over the job's grid, reads the grid back and contours it, on the calling
// thread. `progress` gets fractions in [0, 1] on the model's thread; `cancel` set stops the run at
// the model's next progress report. A failed or cancelled run leaves no grid file behind.
[[nodiscard]] GridOutcome runGrid(const GridJob& job, const PingGrid& pingGrid,
                                  const std::atomic<bool>& cancel,
                                  const std::function<void(double)>& progress = {});

// runGrid on a thread of its own. `progressed` and `finished` are called on the thread of
// `receiver`, through its event loop, and not at all once the task is gone; the receiver must
// outlive the task (a window owns its task). Destroying the task cancels the run and waits for
// it.
class GridTask {
public:
    GridTask(GridJob job, PingGrid pingGrid, QObject* receiver,
             std::function<void(double)> progressed, std::function<void(GridOutcome)> finished);
    ~GridTask();
    GridTask(const GridTask&) = delete;
    GridTask& operator=(const GridTask&) = delete;

    // Asks the run to stop; `finished` follows with GridStatus::Cancelled.
    void cancel();
    // True until `finished` has been called.
    [[nodiscard]] bool running() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace calculation
