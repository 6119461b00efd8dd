// The exported entry points; everything else of the library is hidden.
#include "zivirare/ping.h"

#include "../core/constants.h"
#include "../core/run.h"

// The catch-all turns any exception into kInternalError, so none crosses the C boundary.
extern "C" ZIVIRARE_EXPORT int32_t ping(int32_t* pingIn) {
    try {
        return zivirare::run(pingIn);
    } catch (...) {
        return zivirare::kInternalError;
    }
}

extern "C" ZIVIRARE_EXPORT int32_t pingGrid(int32_t* pingIn, double xLowerLeft, double yLowerLeft,
                                            double spacing, int32_t columns, int32_t rows,
                                            ZivirareProgress progress, void* context) {
    try {
        const zivirare::GridSpec grid{xLowerLeft, yLowerLeft, spacing, columns, rows};
        zivirare::Progress report;
        if (progress != nullptr) {
            // Adapts the C callback: its non-zero "stop" becomes false, so true means continue.
            // With a null callback, report stays empty.
            report = [progress, context](double fraction) {
                return progress(fraction, context) == 0;
            };
        }
        return zivirare::runGrid(pingIn, grid, report);
    } catch (...) {
        return zivirare::kInternalError;
    }
}
