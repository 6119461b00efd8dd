#pragma once
// The calculation as the Calculation window runs it, without any window: the window's variables
// (BerekenenState) and its "&Start berekenen" handling (startBerekenen). The window copies its
// controls into the state, calls these functions and shows the state; the command line does the
// same with its options. Messages, the busy cursor, the clock, the chart and the model come in
// through BerekenenServices.

#include "calculation/gridq.h"
#include "calculation/meteo_choice.h"
#include "calculation/param_files.h"
#include "calculation/results_file.h"
#include "calculation/roughness.h"
#include "calculation/work_dir_lock.h"
#include "platform/busy_cursor.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/model_library.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace shell {
struct Glo;
}

namespace calculation {

// One day in hundredths of a second.
inline constexpr int32_t kDayHundredths = 8640000;
inline constexpr int32_t kPingIn = 3;

using Clock = platform::Clock;
using SystemClock = platform::SystemClock;

// The clock reading of a time of day: hundredths of a second since midnight.
[[nodiscard]] int32_t clockReading(const QTime& time);
// The duration from one clock reading to a later one, across midnight when the later reading is
// the smaller.
[[nodiscard]] int32_t elapsedHundredths(int32_t start, int32_t end);
// "hh:mm:ss" with a blank for the first hour digit before 10 o'clock: " 9:05:07".
[[nodiscard]] QString timeText(const QTime& time);

struct CalculationPaths {
    QString inputDir;   // GLO:INPUTDIR, ending in a separator
    QString outputDir;  // GLO:OUTPUTDIR, ending in a separator
    QString resultsFile = QStringLiteral("RepGeurBelast.dat");  // GLO:RESULTSFILE

    // GLO:OUTPUTDIR without trailing blanks followed by GLO:RESULTSFILE.
    [[nodiscard]] QString resultsPath() const;
};

// The model paths of the program's globals.
[[nodiscard]] CalculationPaths calculationPaths(const shell::Glo& glo);

struct BerekenenServices {
    BerekenenServices(RoughnessGrid& grid_, platform::MessageSink& messages_, const Clock& clock_,
                      CalculationPaths paths_, std::function<int32_t(int32_t*)> ping_ = {})
        : grid(grid_),
          messages(messages_),
          clock(clock_),
          paths(std::move(paths_)),
          ping(std::move(ping_)) {}

    RoughnessGrid& grid;
    platform::MessageSink& messages;
    const Clock& clock;
    CalculationPaths paths;
    // The model's entry point; empty when no model library could be loaded.
    std::function<int32_t(int32_t*)> ping;
    platform::BusyCursor* busy = nullptr;  // optional
    std::function<void()> drawBubble;      // redraws the chart; optional
    // Said instead of calling the model when `ping` is empty.
    QString modelMissingText =
        QStringLiteral("Het rekenmodel is niet geladen; de berekening kan niet worden uitgevoerd.");
    // How long a calculation waits while another one uses the working directories, and what is
    // done when the wait begins (the command line says so on stderr; the window keeps its busy
    // cursor).
    int workDirWaitMs = kWorkDirWaitMs;
    std::function<void()> waitingForWorkDir;
    // The file system the input files are written on; nullptr: the machine's.
    platform::FileSystem* fileSystem = nullptr;
};

// What the loads of a calculation were computed with, as a save or report of them states it.
struct RunFacts {
    uint8_t eigenRuwheid = 0;                       // the roughness was the user's own
    double ruwheid = kDefaultRuwheid;               // the roughness, unrounded
    int32_t runtime = 0;                            // hundredths of a second
    QString versienrregel = kInitialVersienrregel;  // the model's version line
};

// The variables of the Calculation window, with their values when it opens.
struct BerekenenState {
    Gridq gridq;  // GRIDQ
    // Bounding box of the loaded company's emission points; 0 before the first load.
    int32_t locMinxbron = 0, locMaxxbron = 0, locMinybron = 0, locMaxybron = 0;
    // The company in the record buffer: what the input files name.
    int32_t bedId = 0;
    QString bedNaam;
    QString bedMeteo;
    int32_t bedAanmaakdatum = 0;          // with the identifier and name: which company this is
    uint8_t eigenRuwheid = 0;             // EIGEN_RUWHEID: 1 while "Eigen Ruwheid" is checked
    double locRuwheid = kDefaultRuwheid;  // LOC:RUWHEID
    uint8_t locEqualscale = 1;            // LOC:EQUALSCALE
    uint8_t showgrid = 0;                 // SHOWGRID
    int32_t saveResult = 0;               // SAVERESULT: BER:ID saved last, 0 while none
    int32_t pingIn = 0;                   // PINGIN
    int32_t pingReturn = 0;               // PINGRETURN
    int32_t runtime = 0;                  // RUNTIME, hundredths of a second
    QString locVersienrregel = kInitialVersienrregel;  // LOC:VERSIENRREGEL
    MeteoChoice meteo = MeteoChoice::Synthetic1995;    // the weather of the next calculation
    // The last calculation derived its roughness from a grid recorded as synthetic.
    bool ruwheidSynthetic = false;
    bool startEnabled = true;  // "&Start berekenen"
    bool saveEnabled = false;  // "&Berekeningen bewaren"
    // Of the last calculation that gave loads. The controls may be changed after it (another
    // roughness, a refused start); the loads, and so a save of them, keep these.
    RunFacts run;
};

enum class StartResult {
    Calculated,        // the model returned 0 or more; saving is enabled
    RoughnessRefused,  // the roughness lay outside 0.03 … 1; nothing was run
    ModelFailed,       // the model returned a negative code; saving is disabled
    ModelMissing,      // no model library is loaded; saving is disabled
    WorkDirBusy,       // another calculation kept the working directories; nothing was run
    InputFailed,       // an input file could not be written; the model was not called
    ResultsFailed,     // the results file is missing, not of this run or incomplete; unused
};

// The grid is recorded as synthetic (the demonstration grid), not imported from real data.
[[nodiscard]] bool recordedSynthetic(const RoughnessGrid& grid);
// The same of the grid file at `path`, read without creating, changing or complaining: false
// when it is missing or unreadable.
[[nodiscard]] bool gridFileRecordedSynthetic(const QString& path);

// The warnings that go with the last calculation of `state` (synthetic weather, synthetic grid).
[[nodiscard]] QStringList stateWarnings(const BerekenenState& state);

// Fills GRIDQ for a company from its emission points and locations (the rows in any order):
// bounding box of the emission points from its start values (3000000, 650000, 0, 0), rows
// emission points first, each group by identifier, numbered 1..n, loads 0. Enables "&Start
// berekenen" and redraws the chart.
void loadGridq(BerekenenState& state, Gridq rows, const std::function<void()>& drawBubble = {});

// MAKEPARAMFILE for the state's company, roughness and weather: the three input files of the
// model, written into the input directory. Leaves the grid with its locations first, as the
// writer leaves it. When a file cannot be written the result says which and why.
[[nodiscard]] InputFilesResult writeInputFiles(BerekenenState& state,
                                               const BerekenenServices& services);

// The "&Start berekenen" handling, after the controls were copied into `state`: busy cursor and
// clock; the roughness (derived unless own); the range check; the working directories locked
// (waiting for another calculation); the input files, every one checked; the model; the results
// of this run only, every location with a finite load, or none at all; the chart; the run time,
// and with loads, what they were computed with into state.run.
// Every message goes through services.messages: the roughness warnings while the cursor is busy,
// the others after it was restored.
[[nodiscard]] StartResult startBerekenen(BerekenenState& state, BerekenenServices& services);

}  // namespace calculation
