/*
 * Prepares and runs the model's grid calculation. prepareGrid plans the geometry, settles the
 * roughness, holds the working directories and writes the input files on the caller's thread.
 * runGrid calls the model, reads its ASCII grid back and contours it. GridTask runs runGrid on a
 * std::thread of its own and posts progress and the outcome to the receiver's event loop as queued
 * calls. The posted closures reach the task's Shared block only through a weak pointer and check
 * alive, and the destructor cancels and joins before that block can go.
 */
#include "calculation/grid_calculation.h"

#include "calculation/messages.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <thread>

namespace calculation {

namespace {

// The model's opaque progress context; both pointers must stay valid for the whole pingGrid call,
// which holds because they point at runGrid's own arguments.
struct ProgressContext {
    const std::atomic<bool>* cancel;
    const std::function<void(double)>* progress;
};

// Forwards the fraction clamped to [0, 1] (1.02 becomes 1.0) when a progress function is set, and
// returns 1, asking the model to stop, once cancel is set, else 0.
int32_t reportProgress(double fraction, void* context) {
    const auto* c = static_cast<ProgressContext*>(context);
    if (*c->progress) {
        (*c->progress)(std::clamp(fraction, 0.0, 1.0));
    }
    return c->cancel->load() ? 1 : 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<GridJob> prepareGrid(BerekenenState& state, BerekenenServices& services,
                                   const GridRequest& request, const std::vector<double>& levels,
                                   QString* error) {
    const GridPlan plan = planGrid(state.gridq, request);
    if (!plan.geometry) {
        *error = plan.error;
        return std::nullopt;
    }
    // An eigenRuwheid of 0 means no own roughness: it is derived from the sources' bounding box
    // into state.locRuwheid before the range check.
    if (state.eigenRuwheid == 0) {
        state.locRuwheid = getRoughness(services.grid, services.messages, state.locMinxbron,
                                        state.locMinybron, state.locMaxxbron, state.locMaxybron);
    }
    if (!ruwheidInRange(state.locRuwheid)) {
        *error = text::kRuwheidNietTussen;
        return std::nullopt;
    }
    // The working directories stay this grid's until the job is done with (see GridJob::lock).
    auto lock = std::make_shared<WorkDirLock>(services.paths.inputDir);
    const QString dir = QDir::toNativeSeparators(services.paths.inputDir.trimmed());
    // The Busy message shows the wait in whole seconds by integer division: 30000 ms as 30, 2500
    // ms as 2.
    switch (lock->acquire(services.workDirWaitMs, services.waitingForWorkDir)) {
        case WorkDirLock::Outcome::Locked:
            break;
        case WorkDirLock::Outcome::Busy:
            *error = text::kWerkdirectoryBezet.arg(dir).arg(services.workDirWaitMs / 1000);
            return std::nullopt;
        case WorkDirLock::Outcome::Failed:
            *error = text::kWerkdirectoryNietVast.arg(dir, lock->errorText());
            return std::nullopt;
    }
    // The same input files as the calculation of the locations, weather choice included.
    const InputFilesResult written = writeInputFiles(state, services);
    // The grid is put back in sequence-number order whether or not writing succeeded.
    sortByVolgnummer(state.gridq);
    if (!written.ok) {
        *error = text::kInvoerNietGeschreven.arg(written.file, written.reason);
        return std::nullopt;
    }

    GridJob job;
    // The lock moves into the job; on the error returns above, the lock object is destroyed with
    // the local shared_ptr.
    job.lock = std::move(lock);
    job.geometry = *plan.geometry;
    job.levels = levels;
    job.gridPath = QDir(services.paths.outputDir.trimmed()).filePath(kGridFile);
    return job;
}

GridOutcome runGrid(const GridJob& job, const PingGrid& pingGrid, const std::atomic<bool>& cancel,
                    const std::function<void(double)>& progress) {
    GridOutcome outcome;
    if (!pingGrid) {
        outcome.error = QStringLiteral(
            "Het rekenmodel kent geen roosterberekening; de contouren kunnen niet worden "
            "berekend.");
        return outcome;
    }
    const auto start = std::chrono::steady_clock::now();
    // Any grid file left from an earlier run is removed first, so a grid read afterwards can only
    // come from this run.
    QFile::remove(job.gridPath);
    ProgressContext context{&cancel, &progress};
    int32_t pingIn = kPingIn;
    const GridGeometry& g = job.geometry;
    outcome.code = pingGrid(&pingIn, g.xLowerLeft, g.yLowerLeft, g.spacing, g.columns, g.rows,
                            &reportProgress, &context);
    // Cancelling wins over any code: the stopped code, or the flag set even after a normal return,
    // discards the grid file.
    if (outcome.code == platform::kGridRunStopped || cancel.load()) {
        QFile::remove(job.gridPath);
        outcome.status = GridStatus::Cancelled;
        return outcome;
    }
    if (outcome.code < 0) {
        QFile::remove(job.gridPath);
        outcome.error = QStringLiteral(
                            "Roosterberekening niet goed beeindigd, kontroleer uw "
                            "instellingen en begin opnieuw! code:%1")
                            .arg(outcome.code);
        return outcome;
    }
    auto grid = readAsciiGrid(job.gridPath, &outcome.error, &job.geometry);
    if (!grid) {
        return outcome;
    }
    outcome.grid = std::move(*grid);
    outcome.modelSeconds = secondsSince(start);
    const auto contouring = std::chrono::steady_clock::now();
    auto contours = makeContours(outcome.grid, job.levels, &outcome.error);
    if (!contours) {
        return outcome;
    }
    outcome.contours = std::move(*contours);
    outcome.contourSeconds = secondsSince(contouring);
    outcome.status = GridStatus::Done;
    return outcome;
}

struct GridTask::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> running{true};
    bool alive = true;  // read and written on the receiver's thread only
    std::function<void(double)> progressed;
    std::function<void(GridOutcome)> finished;
    std::thread thread;
};

GridTask::GridTask(GridJob job, PingGrid pingGrid, QObject* receiver,
                   std::function<void(double)> progressed,
                   std::function<void(GridOutcome)> finished)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->progressed = std::move(progressed);
    m_shared->finished = std::move(finished);
    // The thread uses a raw pointer for the cancel flag; it stays valid because the destructor
    // joins the thread before m_shared is released.
    std::weak_ptr<Shared> weak = m_shared;
    m_shared->thread = std::thread([shared = m_shared.get(), weak, receiver, job = std::move(job),
                                    pingGrid = std::move(pingGrid)] {
        // Progress is passed on at most every 50 ms, so the receiver's queue stays short.
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        const std::function<void(double)> progress = [&](double fraction) {
            const auto now = std::chrono::steady_clock::now();
            // Reports within 50 ms of the last are dropped unless the fraction is 1.0, so
            // completion always gets through; starting last a second back lets the first report
            // through.
            if (now - last < std::chrono::milliseconds(50) && fraction < 1.0) {
                return;
            }
            last = now;
            QMetaObject::invokeMethod(
                receiver,
                [weak, fraction] {
                    // A closure still queued when the task was destroyed finds the block gone or
                    // alive false and does nothing.
                    if (auto s = weak.lock(); s && s->alive && s->progressed) {
                        s->progressed(fraction);
                    }
                },
                Qt::QueuedConnection);
        };
        GridOutcome outcome = runGrid(job, pingGrid, shared->cancel, progress);
        QMetaObject::invokeMethod(
            receiver,
            [weak, outcome = std::move(outcome)]() mutable {
                if (auto s = weak.lock(); s && s->alive) {
                    // running is cleared only here, on the receiver's thread just before finished,
                    // so running() stays true while the outcome is still queued.
                    s->running = false;
                    if (s->finished) {
                        s->finished(std::move(outcome));
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

GridTask::~GridTask() {
    // alive is cleared first so closures still queued do nothing; cancel stops the model at its
    // next progress report, and the join then waits for the thread to end.
    m_shared->alive = false;
    m_shared->cancel = true;
    if (m_shared->thread.joinable()) {
        m_shared->thread.join();
    }
}

void GridTask::cancel() {
    m_shared->cancel = true;
}

bool GridTask::running() const {
    return m_shared->running;
}

}  // namespace calculation
