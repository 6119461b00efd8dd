#pragma once
// Start-up and shutdown of the program without its windows, in this order:
//   startUp       help file, error manager, settings manager (bound to the settings file, its
//                 bookkeeping section read);
//   frameStartUp  while the main frame opens: home directory, working directories;
//   shutDown      when the frame has closed: the bookkeeping section written, the settings
//                 manager closed.
// The program calls the three around its main frame; the command line and tests call
// runProgram, which does the same around a function. No step stops start-up: problems become
// messages and the program runs on.

#include "platform/messages.h"
#include "platform/settings_file.h"
#include "shell/glo.h"

#include <QString>
#include <functional>
#include <optional>

namespace shell {

struct StartUpOptions {
    QString settingsPath;  // empty: platform::SettingsFile::defaultPath()
    QString homeDir;       // empty: the process's current directory (currentHomeDir())
    // False for a program that changes no setting (the command line): shutDown then leaves the
    // settings file alone instead of writing its bookkeeping entry.
    bool writeBookkeeping = true;
};

// The process-wide objects of the program entry. One per process, beside the Glo that main
// owns; windows reach the settings file and the error manager through it.
struct Shell {
    Shell(Glo& globals, platform::MessageSink& sink, StartUpOptions startUpOptions = {})
        : glo(globals), messages(sink), errors(sink), options(std::move(startUpOptions)) {}
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Glo& glo;
    platform::MessageSink& messages;
    platform::ErrorManager errors;
    StartUpOptions options;

    QString helpFile;                                // set by startUp
    std::optional<platform::SettingsFile> settings;  // bound by startUp, kept after shutDown
    QString bookkeepingSectors;                      // as read by startUp
    bool closed = false;                             // set by shutDown
};

// Section and key of the settings manager's own bookkeeping: the number of entries of its
// section list, which this program leaves empty, so 0 is written at shutdown.
inline constexpr QStringView kBookkeepingSection = u"__Dont_Touch_Me__";
inline constexpr QStringView kBookkeepingKey = u"Sectors";

void startUp(Shell& shell);

// Sets glo.homeDir and prepares the working directories (prepareWorkDirs).
void frameStartUp(Shell& shell);

// Writes "Sectors" = 0 in the bookkeeping section. Safe to call twice; the second call does
// nothing.
void shutDown(Shell& shell);

// startUp, frameStartUp, `body`, shutDown; shutDown also runs when `body` throws (the
// exception is passed on). Returns what `body` returns.
int runProgram(Shell& shell, const std::function<int(Shell&)>& body);

}  // namespace shell
