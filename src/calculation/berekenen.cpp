/*
 * Runs one calculation for a BerekenenState. It takes or derives the roughness, checks its range,
 * locks the working directory, writes the input files, calls the model through ping and reads the
 * results file into the grid. loadGridq must come before startBerekenen, because the bounding box
 * it sets is what a derived roughness is taken from. The flags startEnabled and saveEnabled and
 * the saved RunFacts follow the outcome of each step. Small helpers turn clock times into
 * hundredths and tell whether a roughness grid is marked synthetic.
 */
#include "calculation/berekenen.h"

#include "calculation/messages.h"
#include "calculation/param_files.h"
#include "platform/text.h"
#include "shell/glo.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <optional>

namespace calculation {

namespace {

void say(BerekenenServices& services, const QString& text) {
    services.messages.show(platform::Message{QString(), text});
}

}  // namespace

// Milliseconds divided by 10: 01:00:00 is 3600000 ms, which gives 360000 hundredths.
int32_t clockReading(const QTime& time) {
    return time.msecsSinceStartOfDay() / 10;
}

// Handles at most one midnight. For example, start 8639900 and end 100 give -8639800, plus 8640000
// makes 200 hundredths, which is 2 s.
int32_t elapsedHundredths(int32_t start, int32_t end) {
    int32_t elapsed = end - start;
    if (end < start) {
        elapsed += kDayHundredths;
    }
    return elapsed;
}

// The hour is padded with a blank and the minutes and seconds with zeros.
QString timeText(const QTime& time) {
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char(' '))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString CalculationPaths::resultsPath() const {
    // No separator is inserted between the two parts, so outputDir must already end in one.
    return platform::trimRight(outputDir) + resultsFile;
}

CalculationPaths calculationPaths(const shell::Glo& glo) {
    CalculationPaths paths;
    paths.inputDir = glo.inputDir;
    paths.outputDir = glo.outputDir;
    paths.resultsFile = glo.resultsFile;
    return paths;
}

bool recordedSynthetic(const RoughnessGrid& grid) {
    return grid.meta(QStringLiteral("bron")) == QLatin1String("synthetisch");
}

// The isFile check comes first so that a missing path is never opened, and the read-only open
// creates nothing. A missing meta table, a missing row or a null value all leave the result false.
// sqlite3_close runs even after a failed open, because SQLite may hand back a handle on failure,
// and closing a null handle does nothing.
bool gridFileRecordedSynthetic(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    sqlite3* db = nullptr;
    bool synthetic = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT waarde FROM meta WHERE naam = 'bron'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            synthetic = text != nullptr && std::strcmp(text, "synthetisch") == 0;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return synthetic;
}

QStringList stateWarnings(const BerekenenState& state) {
    // ruwheidSynthetic is only set for a derived roughness.
    return resultWarnings(state.locVersienrregel, true, state.ruwheidSynthetic);
}

// The minimums start high and the maximums at 0, so the first emission point replaces them all.
// Locations never widen the box. A company without emission points keeps the start values.
void loadGridq(BerekenenState& state, Gridq rows, const std::function<void()>& drawBubble) {
    state.locMinxbron = 3000000;
    state.locMaxxbron = 0;
    state.locMinybron = 650000;
    state.locMaxybron = 0;
    for (const auto& row : rows) {
        if (!row.isBron()) {
            continue;
        }
        if (row.xPos < state.locMinxbron) {
            state.locMinxbron = row.xPos;
        }
        if (row.xPos > state.locMaxxbron) {
            state.locMaxxbron = row.xPos;
        }
        if (row.yPos < state.locMinybron) {
            state.locMinybron = row.yPos;
        }
        if (row.yPos > state.locMaxybron) {
            state.locMaxybron = row.yPos;
        }
    }
    // Every row gets a padded identifier and a zero load. Only emission points lose their limit;
    // locations keep their odour norm.
    for (auto& row : rows) {
        row.userId = padUserId(row.userId);
        row.value = 0;
        if (row.isBron()) {
            row.limit = 0;
        }
    }
    // Sorting comes before numbering, so the numbers 1..n follow the sorted order.
    sortByTypeThenId(rows);
    numberRows(rows);
    state.gridq = std::move(rows);
    state.startEnabled = true;
    if (drawBubble) {
        drawBubble();
    }
}

// The date on the input files comes from the services clock, not from the system time. With no
// file system given, the machine's own is used.
InputFilesResult writeInputFiles(BerekenenState& state, const BerekenenServices& services) {
    ParamFileInput input;
    input.inputDir = services.paths.inputDir;
    input.bedNaam = state.bedNaam;
    input.bedMeteo = state.bedMeteo;
    input.locRuwheid = state.locRuwheid;
    input.today = services.clock.now().date();
    input.meteo = state.meteo;
    return makeParamFile(
        input, state.gridq,
        services.fileSystem != nullptr ? *services.fileSystem : platform::localFileSystem());
}

namespace {

QString fullPath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Takes the working directories for this calculation; a message and the reason to stop when
// they cannot be had.
std::optional<StartResult> lockWorkDir(WorkDirLock& lock, BerekenenServices& services,
                                       platform::BusyScope& busy) {
    const QString dir =
        QDir::toNativeSeparators(QDir(services.paths.inputDir.trimmed()).absolutePath());
    const auto waiting = [&] {
        if (services.waitingForWorkDir) {
            services.waitingForWorkDir();
        }
    };
    // Locked gives nullopt, which tells the caller to go on. On Busy the message gives the wait in
    // whole seconds: 30000 ms shows as 30. In every refusal the cursor is restored before the
    // message.
    switch (lock.acquire(services.workDirWaitMs, waiting)) {
        case WorkDirLock::Outcome::Locked:
            return std::nullopt;
        case WorkDirLock::Outcome::Busy:
            busy.restore();
            say(services, text::kWerkdirectoryBezet.arg(dir).arg(services.workDirWaitMs / 1000));
            return StartResult::WorkDirBusy;
        case WorkDirLock::Outcome::Failed:
            break;
    }
    busy.restore();
    say(services, text::kWerkdirectoryNietVast.arg(dir, lock.errorText()));
    return StartResult::InputFailed;
}

// The results of this run into the state, or nothing of them: the file must have been written
// after the input files, give every location a finite load, and no line with a load that is not
// one. Reads into a copy, so a refused file leaves the grid and the version line as they were.
bool takeResults(BerekenenState& state, BerekenenServices& services, const QDateTime& inputsDone) {
    const QString path = services.paths.resultsPath();
    // Sorting first puts the grid back into number order even when the results are refused.
    sortByVolgnummer(state.gridq);
    const QFileInfo info(path);
    // A results file older than the parameter file is left over from an earlier run. A missing
    // file passes this check and is left to getCalResults.
    if (info.exists() && inputsDone.isValid() && info.lastModified() < inputsDone) {
        say(services, text::kResultatenNietVanDezeRun.arg(fullPath(path)));
        return false;
    }
    Gridq gridq = state.gridq;
    QString version = state.locVersienrregel;
    const ResultsRead read = getCalResults(path, gridq, version, services.messages);
    if (!read.opened) {
        return false;
    }
    // Only the first unreadable line is reported.
    if (!read.unreadable.empty()) {
        say(services, text::kBelastingOnleesbaar.arg(fullPath(path)).arg(read.unreadable.front()));
        return false;
    }
    // Each location must be among the loaded numbers. Emission points need not be.
    for (const GridqRow& row : gridq) {
        if (row.isGgl() && std::find(read.loaded.begin(), read.loaded.end(), row.volgnummer) ==
                               read.loaded.end()) {
            say(services, text::kGeenBelasting.arg(fullPath(path)).arg(row.volgnummer));
            return false;
        }
    }
    state.gridq = std::move(gridq);
    state.locVersienrregel = version;
    return true;
}

}  // namespace

StartResult startBerekenen(BerekenenState& state, BerekenenServices& services) {
    platform::BusyScope busy(services.busy);
    const int32_t start = clockReading(services.clock.now().time());
    StartResult result = StartResult::Calculated;
    WorkDirLock lock(services.paths.inputDir);

    // The roughness is derived from the bounding box only while no own roughness is set.
    if (state.eigenRuwheid == 0) {
        state.locRuwheid = getRoughness(services.grid, services.messages, state.locMinxbron,
                                        state.locMinybron, state.locMaxxbron, state.locMaxybron);
    }
    // An out-of-range roughness stops the run before any lock is taken or any file is written.
    if (!ruwheidInRange(state.locRuwheid)) {
        busy.restore();
        say(services, text::kRuwheidNietTussen);
        result = StartResult::RoughnessRefused;
    } else if (const auto refused = lockWorkDir(lock, services, busy)) {
        result = *refused;
        state.saveEnabled = false;
    } else if (const InputFilesResult written = writeInputFiles(state, services); !written.ok) {
        // The input writer leaves the locations first, so number order is restored before the
        // message.
        sortByVolgnummer(state.gridq);
        busy.restore();
        say(services, text::kInvoerNietGeschreven.arg(written.file, written.reason));
        result = StartResult::InputFailed;
        state.saveEnabled = false;
    } else {
        // The parameter file's modification time, taken just after writing, is what takeResults
        // compares the results file against.
        const QDateTime inputsDone =
            QFileInfo(QDir(services.paths.inputDir.trimmed()).filePath(kParamFile)).lastModified();
        // pingIn is reset on every run because it goes to the model by pointer. A return of 0 or
        // more counts as success.
        state.pingIn = kPingIn;
        state.pingReturn = 0;
        if (services.ping) {
            state.pingReturn = services.ping(&state.pingIn);
            result = state.pingReturn >= 0 ? StartResult::Calculated : StartResult::ModelFailed;
        } else {
            result = StartResult::ModelMissing;
        }
        if (result == StartResult::Calculated) {
            const bool taken = takeResults(state, services, inputsDone);
            // The lock is released only after the results are read, so another calculation cannot
            // overwrite the files in the meantime.
            lock.release();
            // Only a derived roughness can be synthetic; an own roughness always clears the flag.
            state.ruwheidSynthetic = state.eigenRuwheid == 0 && recordedSynthetic(services.grid);
            if (services.drawBubble) {
                services.drawBubble();
            }
            busy.restore();
            // Saving is enabled only when the results were taken into the grid.
            state.saveEnabled = taken;
            if (!taken) {
                result = StartResult::ResultsFailed;
            }
        } else {
            lock.release();
            busy.restore();
            if (result == StartResult::ModelFailed) {
                say(services, timeText(services.clock.now().time()) + text::kSimulatieNietGoed +
                                  QString::number(state.pingReturn));
            } else {
                say(services, services.modelMissingText);
            }
            state.saveEnabled = false;
        }
    }

    // The run time is measured for every outcome, refusals included.
    state.runtime = elapsedHundredths(start, clockReading(services.clock.now().time()));
    // RunFacts change only after a successful run, so loads from an earlier run keep the facts
    // they were computed with.
    if (result == StartResult::Calculated) {
        state.run =
            RunFacts{state.eigenRuwheid, state.locRuwheid, state.runtime, state.locVersienrregel};
    }
    return result;
}

}  // namespace calculation
