#pragma once
// The dispersion model is an outside library with one entry point, `ping`. It is bound by name
// when the program starts, through the ordinary library search path: a library with the same
// entry point placed ahead on that path (LD_LIBRARY_PATH) is the one that runs, otherwise the
// one beside the executable (its RUNPATH is $ORIGIN).

#include <QString>
#include <cstdint>

namespace platform {

// int32_t ping(int32_t* pingIn): runs the model synchronously; negative means failure.
using PingFunction = int32_t (*)(int32_t*);

inline constexpr const char* kModelLibraryName = "libzivirare.so";
inline constexpr const char* kModelEntryPoint = "ping";

// int32_t progress(double fraction, void* context): called by the grid run from its own thread
// every few hundred milliseconds, fraction in [0, 1]; non-zero asks the run to stop.
using GridProgressFunction = int32_t (*)(double, void*);
// int32_t pingGrid(pingIn, xLowerLeft, yLowerLeft, spacing, columns, rows, progress, context):
// the odour load on a grid of receptor points, written as "RepGeurGrid.asc" into the output
// directory; -10 when the progress callback stopped it (no grid file left).
using PingGridFunction = int32_t (*)(int32_t*, double, double, double, int32_t, int32_t,
                                     GridProgressFunction, void*);
inline constexpr const char* kModelGridEntryPoint = "pingGrid";
inline constexpr int32_t kGridRunStopped = -10;

class ModelLibrary {
public:
    ModelLibrary() = default;
    ~ModelLibrary();
    ModelLibrary(const ModelLibrary&) = delete;
    ModelLibrary& operator=(const ModelLibrary&) = delete;

    // Loads the library by file name (no directory: the search path decides) and binds its
    // entry point. False with a Dutch message in errorText() when either fails. Loading again
    // after success does nothing.
    bool load(const char* fileName = kModelLibraryName);

    [[nodiscard]] bool isLoaded() const { return m_ping != nullptr; }
    // The bound entry point, or nullptr when the library is not loaded.
    [[nodiscard]] PingFunction ping() const { return m_ping; }
    // The grid entry point, or nullptr when the library has none (an older model).
    [[nodiscard]] PingGridFunction pingGrid() const { return m_pingGrid; }
    // Where the bound library was found; empty when none.
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString errorText() const { return m_errorText; }

private:
    void* m_handle = nullptr;
    PingFunction m_ping = nullptr;
    PingGridFunction m_pingGrid = nullptr;
    QString m_path;
    QString m_errorText;
};

}  // namespace platform
