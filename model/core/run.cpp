/*
 * Drives a whole model run from the input files to a results or grid file. run and runGrid check
 * the ping value and take their directories from the working directory; runIn and runGridIn wrap
 * the steps in guarded, which catches every exception and still writes the log. Each step function
 * first removes the previous output. readRun then reads and checks the input files, gets the
 * weather through readWeather (from the cache or from computeWeather), and fills RunData. The
 * kernel computes one load per receptor, and the output is written under a temporary name and
 * renamed into place. Every failure becomes a return code and a log line.
 */
#include "run.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "boundary_layer.h"
#include "constants.h"
#include "grid.h"
#include "inputs.h"
#include "kernel.h"
#include "log.h"
#include "meteo.h"
#include "meteo_cache.h"
#include "parallel.h"
#include "paths.h"
#include "results.h"
#include "text.h"

namespace zivirare {

namespace {

namespace fs = std::filesystem;

std::string join(const std::string& dir, std::string_view name) {
    return (fs::path(dir) / std::string(name)).string();
}

// Reads one input file whole into `bytes`. A missing file and an unreadable file both give
// kInputMissing; only the log message differs.
int32_t readInput(const std::string& dir, std::string_view name, std::string& bytes, RunLog& log) {
    const std::string path = join(dir, name);
    switch (text::readFile(path, bytes)) {
        case text::ReadStatus::kOk:
            return kOk;
        case text::ReadStatus::kMissing:
            log.error("invoerbestand " + path + " ontbreekt");
            return kInputMissing;
        case text::ReadStatus::kUnreadable:
            // Falls out of the switch to the unreadable message below, as does any value the
            // switch does not list.
            break;
    }
    log.error("invoerbestand " + path + " is niet leesbaar");
    return kInputMissing;
}

// Maps a parser status onto a return code; kMalformed and any unlisted value both become
// kMalformed.
int32_t statusCode(ParseStatus s) {
    switch (s) {
        case ParseStatus::kOk:
            return kOk;
        case ParseStatus::kNoMeteoLine:
            return kNoMeteo;
        case ParseStatus::kMalformed:
            break;
    }
    return kMalformed;
}

// The weather file: the path of the parameter file, else the same name in the data folder.
// Its bytes, and in `used` the path they came from.
int32_t readMeteoBytes(const Param& param, int threads, Bytes& bytes, std::string& used,
                       RunLog& log) {
    // The path as given is tried first; `used` changes only when the fallback read succeeds.
    used = param.meteoFile;
    auto status = text::readFile(used, bytes, threads);
    if (status != text::ReadStatus::kOk) {
        const std::string data = dataDir();
        const std::string name = fileNameOf(param.meteoFile);
        // Without a data folder or a file name there is nothing to fall back to, and the first
        // status stands.
        if (!data.empty() && !name.empty()) {
            const std::string fallback = join(data, name);
            const auto second = text::readFile(fallback, bytes, threads);
            // A failed fallback leaves `status` as the first read set it, so the message below
            // tells whether the named file itself was missing or unreadable.
            if (second == text::ReadStatus::kOk) {
                log.info("Meteobestand " + param.meteoFile + " niet gevonden; gebruikt " +
                         fallback);
                used = fallback;
                status = second;
            }
        }
    }
    if (status != text::ReadStatus::kOk) {
        log.error("meteobestand " + param.meteoFile +
                  (status == text::ReadStatus::kMissing ? " niet gevonden" : " niet leesbaar") +
                  " (ook niet in de datamap " + dataDir() + ")");
        return kNoMeteo;
    }
    return kOk;
}

// Parses the weather and computes the hourly states of the valid hours of the period.
int32_t computeWeather(std::string_view bytes, const std::string& used, const Period& period,
                       double z0, int threads, Weather& weather, RunLog& log) {
    MeteoFile meteoFile;
    // A file without its header gives kNoMeteo, a broken one kMalformed.
    switch (parseMeteo(bytes, used, meteoFile, log, threads)) {
        case MeteoStatus::kOk:
            break;
        case MeteoStatus::kNoHeader:
            return kNoMeteo;
        case MeteoStatus::kMalformed:
            return kMalformed;
    }
    const MeteoSeries series = buildSeries(meteoFile, period);
    // The parsed file is no longer needed once the series exists; replacing it with an empty one
    // lets its contents go before the hourly states are allocated.
    meteoFile = MeteoFile{};
    // The counts are copied even when the hours are refused below, so the caller can log them
    // before it gives up.
    weather.station = series.station;
    weather.synthetic = series.synthetic;
    weather.validCount = series.validCount;
    weather.calmCount = series.calmCount;
    weather.variableCount = series.variableCount;
    weather.invalidCount = series.invalidCount;
    weather.duplicateCount = series.duplicateCount;
    weather.missingCloudCount = series.missingCloudCount;
    // Same threshold as in readRun: with too few valid hours the states stay empty, and the caller
    // refuses the run with kTooFewHours.
    if (series.validCount * 100 < period.hourCount() * kMinValidPercent) {
        return kOk;  // refused by the caller; the hours are not needed
    }
    // The valid hours, in order, in the memory of all of them: no second copy.
    weather.states = hourStates(series, z0, threads);
    // Erase-remove keeps the valid hours in their original order and shrinks the vector in place.
    weather.states.erase(std::remove_if(weather.states.begin(), weather.states.end(),
                                        [](const HourState& s) { return !s.valid; }),
                         weather.states.end());
    return kOk;
}

// The weather of a run: from the cache in `cacheDir` when it matches, else computed (and the
// cache written anew).
int32_t readWeather(const Param& param, const Period& period, const std::string& cacheDir,
                    int threads, Weather& weather, RunLog& log) {
    Bytes bytes;
    std::string used;
    if (const int32_t rc = readMeteoBytes(param, threads, bytes, used, log); rc != kOk) {
        return rc;
    }
    // A view on the bytes, not a copy; it stays valid while `bytes` lives, which is until this
    // function returns.
    const std::string_view contents(bytes.data(), bytes.size());
    WeatherKey key;
    key.size = bytes.size();
    std::error_code ec;
    // If the time cannot be read, the error code is set and the standard returns the minimum time,
    // so the key can still be formed.
    key.modified = fs::last_write_time(used, ec).time_since_epoch().count();
    // The key carries the file's size, modification time and content hash together with the period
    // and z0; fromCache decides whether a cached weather matches it.
    key.hash = contentHash(contents, threads);
    key.period = period;
    key.z0 = param.z0;
    // Caching needs both the global switch and a directory; with either one missing the weather is
    // always computed and nothing is written.
    const bool caching = meteoCacheEnabled() && !cacheDir.empty();
    const std::string cachePath = join(cacheDir, kMeteoCacheFile);
    if (caching) {
        Bytes cached;
        std::string why;
        // A cache file that cannot be read is passed over silently; one that is read but rejected
        // is logged with fromCache's reason.
        if (text::readFile(cachePath, cached, threads) == text::ReadStatus::kOk) {
            if (fromCache(std::string_view(cached.data(), cached.size()), key, weather, why,
                          threads)) {
                log.info("Meteobestand: " + used);
                log.info("Meteo uit de cache " + cachePath);
                return kOk;
            }
            log.info("Meteocache niet gebruikt (" + why + "), opnieuw berekend");
        }
    }
    if (const int32_t rc = computeWeather(contents, used, period, param.z0, threads, weather, log);
        rc != kOk) {
        return rc;
    }
    log.info("Meteobestand: " + used);
    const bool enough = weather.validCount * 100 >= period.hourCount() * kMinValidPercent;
    // Only a run with enough valid hours has states to store, because computeWeather leaves them
    // empty otherwise. A failed cache write is only a warning, and the run goes on.
    if (caching && enough) {
        if (writeFileAtomically(cacheDir, std::string(kMeteoCacheFile),
                                std::string(kMeteoCacheTempFile), toCache(key, weather, threads))) {
            log.info("Meteocache geschreven: " + cachePath);
        } else {
            log.warning("meteocache " + cachePath + " kan niet worden geschreven");
        }
    }
    return kOk;
}

// What a run needs besides its receptors: the parameters, the emission points, the valid hours
// of the period and what the results say about the weather.
struct RunData {
    Param param;
    std::vector<Source> sources;
    std::vector<Location> locations;  // empty when not asked for
    std::vector<HourState> states;    // the valid hours only
    ResultsHeader header;
    // Set by readRun from threadCount() and passed on to the weather and the kernel.
    int threads = 1;
};

// Reads "Param.dat", "Bronnen.dat" (and "GGL.dat" when `withLocations`) and the weather, and
// computes the hourly states.
int32_t readRun(const std::string& inputDir, const std::string& cacheDir, bool withLocations,
                RunData& data, RunLog& log) {
    // All input files are read before any of them is parsed, so a missing file is reported before
    // a format error in another file; the grid run leaves out GGL.dat.
    std::string paramBytes, bronnenBytes, gglBytes;
    std::vector<std::pair<std::string_view, std::string*>> files = {{kParamFile, &paramBytes},
                                                                    {kBronnenFile, &bronnenBytes}};
    if (withLocations) {
        files.emplace_back(kGglFile, &gglBytes);
    }
    // Stops at the first file that cannot be read; its message has already been logged.
    for (const auto& [name, bytes] : files) {
        if (const int32_t rc = readInput(inputDir, name, *bytes, log); rc != kOk) {
            return rc;
        }
    }
    Param& param = data.param;
    if (const int32_t rc = statusCode(parseParam(paramBytes, param, log)); rc != kOk) {
        return rc;
    }
    if (const int32_t rc = statusCode(parseBronnen(bronnenBytes, data.sources, log)); rc != kOk) {
        return rc;
    }
    if (withLocations) {
        if (const int32_t rc = statusCode(parseGgl(gglBytes, data.locations, log)); rc != kOk) {
            return rc;
        }
    }
    // The range checks come after all parsing; short-circuit evaluation means only the first
    // failing check runs and logs.
    if (!checkParam(param, log) || !checkSources(data.sources, log) ||
        (withLocations && !checkLocations(data.locations, log))) {
        return kOutOfRange;
    }
    if (withLocations) {
        log.info("Emissiepunten: " + std::to_string(data.sources.size()) +
                 ", geurgevoelige locaties: " + std::to_string(data.locations.size()));
    } else {
        log.info("Emissiepunten: " + std::to_string(data.sources.size()));
    }

    const Period period{param.firstYear, param.firstMonth, param.firstDay, param.firstHour,
                        param.lastYear,  param.lastMonth,  param.lastDay,  param.lastHour};
    // The thread count is fixed here once and used alike for reading, hashing, the weather and the
    // kernel.
    data.threads = threadCount();
    Weather weather;
    if (const int32_t rc = readWeather(param, period, cacheDir, data.threads, weather, log);
        rc != kOk) {
        return rc;
    }
    const int64_t total = period.hourCount();
    log.info("Uren in de periode: " + std::to_string(total) + ", geldig " +
             std::to_string(weather.validCount) + ", waarvan windstil " +
             std::to_string(weather.calmCount) + " en variabel " +
             std::to_string(weather.variableCount) + ", ontbrekend of onvolledig " +
             std::to_string(weather.invalidCount));
    if (weather.duplicateCount > 0) {
        log.warning(std::to_string(weather.duplicateCount) +
                    " uren staan meer dan eens in het meteobestand; de laatste telt");
    }
    // An integer comparison avoids rounding: with 1000 hours and a threshold of 75, 750 valid
    // hours pass (75000 >= 75000) and 749 fail.
    if (weather.validCount * 100 < total * kMinValidPercent) {
        log.error("minder dan 75 % van de uren van de periode is geldig");
        return kTooFewHours;
    }
    // The states are moved, not copied; after this `weather` is read only for its station, flag
    // and counts.
    data.states = std::move(weather.states);
    ResultsHeader& header = data.header;
    header.station = stationName(weather.station);
    header.firstYear = param.firstYear;
    header.lastYear = param.lastYear;
    header.synthetic = weather.synthetic;
    header.validHours = weather.validCount;
    header.calmHours = weather.calmCount;
    header.invalidHours = weather.invalidCount;
    if (weather.synthetic) {
        log.warning("het meteobestand is synthetisch (gegenereerd), geen echte waarnemingen");
    }
    return kOk;
}

// Removes an earlier file of a run, which must not survive a run that fails.
bool removeEarlier(const std::string& path, std::string_view what, RunLog& log) {
    // fs::remove with an error code reports no error for an absent path, so a missing earlier file
    // counts as removed; the exists check catches a path that is still there after a remove that
    // reported no error.
    std::error_code ec;
    fs::remove(path, ec);
    if (ec || fs::exists(path, ec)) {
        log.error("oud " + std::string(what) + " " + path + " kan niet worden verwijderd");
        return false;
    }
    return true;
}

int32_t runSteps(const std::string& inputDir, const std::string& outputDir, RunLog& log) {
    const std::string resultsPath = join(outputDir, kResultsFile);
    // The old results file goes before anything else, so that any later failure leaves no earlier
    // results that could be taken for this run's.
    if (!removeEarlier(resultsPath, "resultatenbestand", log)) {
        return kCannotWrite;
    }
    // Held until the function returns, across the whole reading and kernel phase.
    const Workers workers(threadCount());
    RunData data;
    // The output directory doubles as the cache directory for the weather.
    if (const int32_t rc = readRun(inputDir, outputDir, true, data, log); rc != kOk) {
        return rc;
    }
    // The problem holds pointers into `data`, which outlives the kernel call.
    const KernelProblem problem{&data.states, &data.sources, &data.locations,
                                data.param.maxDistance, data.param.minDistance};
    const std::vector<double> loads = odourLoads(problem, data.threads);
    // A single non-finite load fails the whole run, so no results file is written at all.
    if (!allFinite(loads)) {
        log.error("een berekende geurbelasting is geen eindig getal");
        return kInternalError;
    }
    if (!writeFileAtomically(outputDir, std::string(kResultsFile), std::string(kResultsTempFile),
                             formatResults(data.header, data.locations, loads))) {
        log.error("resultatenbestand " + resultsPath + " kan niet worden geschreven");
        return kCannotWrite;
    }
    log.info("Resultaten geschreven naar " + resultsPath);
    return kOk;
}

int32_t gridSteps(const std::string& inputDir, const std::string& outputDir, const GridSpec& grid,
                  const Progress& progress, RunLog& log) {
    const std::string gridPath = join(outputDir, kGridFile);
    if (!removeEarlier(gridPath, "roosterbestand", log)) {
        return kCannotWrite;
    }
    // The grid is checked before any input is read; `why` carries the reason to the log.
    if (std::string why; !validGrid(grid, why)) {
        log.error(why);
        return kOutOfRange;
    }
    const Workers workers(threadCount());
    RunData data;
    // No GGL.dat here: the grid nodes take the place of the sensitive locations.
    if (const int32_t rc = readRun(inputDir, outputDir, false, data, log); rc != kOk) {
        return rc;
    }
    const std::vector<Location> nodes = gridLocations(grid);
    log.info("Rooster: " + std::to_string(grid.columns) + " kolommen, " +
             std::to_string(grid.rows) + " rijen, maaswijdte " +
             text::formatGeneral(grid.spacing, 10) + " m");
    const KernelProblem problem{&data.states, &data.sources, &nodes, data.param.maxDistance,
                                data.param.minDistance};
    std::vector<double> loads;
    // On cancellation nothing is written; the earlier grid file is already gone, so no grid file
    // remains.
    if (!odourLoads(problem, data.threads, progress, loads)) {
        log.info("Gestopt op verzoek");
        return kCancelled;
    }
    if (!allFinite(loads)) {
        log.error("een berekende geurbelasting is geen eindig getal");
        return kInternalError;
    }
    if (!writeFileAtomically(outputDir, std::string(kGridFile), std::string(kGridTempFile),
                             formatGrid(grid, loads))) {
        log.error("roosterbestand " + gridPath + " kan niet worden geschreven");
        return kCannotWrite;
    }
    log.info("Rooster geschreven naar " + gridPath);
    return kOk;
}

// Runs `steps` with a log, catching everything, and writes the log as `logName`.
template <typename Steps>
int32_t guarded(const std::string& outputDir, std::string_view logName,
                const Steps& steps) noexcept {
    // Stays kInternalError when anything throws before the steps return a code.
    int32_t rc = kInternalError;
    // The outer try covers the log itself: if building it, adding messages or writing it throws,
    // only the code is returned.
    try {
        RunLog log;
        log.info(std::string(kVersionPrefix) + std::string(kVersion));
        try {
            // Exceptions from the steps become a log line and kInternalError, so the log is still
            // written afterwards.
            rc = steps(log);
        } catch (const std::bad_alloc&) {
            log.error("onvoldoende geheugen");
            rc = kInternalError;
        } catch (const std::exception& e) {
            log.error(std::string("interne fout: ") + e.what());
            rc = kInternalError;
        } catch (...) {
            log.error("interne fout");
            rc = kInternalError;
        }
        // The log of a failed run ends with its code, which the caller also gets back.
        if (rc != kOk) {
            log.info("Afgebroken met code " + std::to_string(rc));
        }
        (void)log.writeTo(join(outputDir, logName));
    } catch (...) {
        // Not even the log could be made; the code says it all.
    }
    return rc;
}

// The input and output directories of the current working directory.
bool currentDirs(WorkDirs& dirs) {
    // The error_code overload makes an unreadable working directory give false instead of
    // throwing.
    std::error_code ec;
    const auto home = fs::current_path(ec);
    if (ec) {
        return false;
    }
    dirs = workDirsOf(home.string());
    return true;
}

}  // namespace

int32_t runIn(const std::string& inputDir, const std::string& outputDir) noexcept {
    return guarded(outputDir, kLogFile,
                   [&](RunLog& log) { return runSteps(inputDir, outputDir, log); });
}

int32_t runGridIn(const std::string& inputDir, const std::string& outputDir, const GridSpec& grid,
                  const Progress& progress) noexcept {
    return guarded(outputDir, kGridLogFile, [&](RunLog& log) {
        return gridSteps(inputDir, outputDir, grid, progress, log);
    });
}

int32_t run(const int32_t* pingIn) noexcept {
    // A null pointer or a wrong ping value is refused with kBadArgument before anything else is
    // done.
    if (pingIn == nullptr || *pingIn != kPingMagic) {
        return kBadArgument;
    }
    // runIn already catches everything; this try covers building the directory strings, which may
    // throw before any log exists.
    try {
        WorkDirs dirs;
        if (!currentDirs(dirs)) {
            // Without a working directory there are no input files to find, hence kInputMissing.
            return kInputMissing;
        }
        return runIn(dirs.input, dirs.output);
    } catch (...) {
        return kInternalError;
    }
}

int32_t runGrid(const int32_t* pingIn, const GridSpec& grid, const Progress& progress) noexcept {
    if (pingIn == nullptr || *pingIn != kPingMagic) {
        return kBadArgument;
    }
    try {
        WorkDirs dirs;
        if (!currentDirs(dirs)) {
            return kInputMissing;
        }
        return runGridIn(dirs.input, dirs.output, grid, progress);
    } catch (...) {
        return kInternalError;
    }
}

}  // namespace zivirare
