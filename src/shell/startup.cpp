/*
 * Runs the program's start-up and shutdown steps on a Shell. startUp binds the settings file and
 * reads its bookkeeping entry, frameStartUp sets the home directory and prepares the working
 * directories, and shutDown writes the bookkeeping entry at most once. runProgram chains the three
 * around a body so that shutDown runs however the body ends.
 */
#include "shell/startup.h"

#include "shell/messages.h"
#include "shell/window_ids.h"
#include "shell/working_dirs.h"

namespace shell {

void startUp(Shell& shell) {
    shell.helpFile = kHelpFile;
    const QString path = shell.options.settingsPath.isEmpty()
                             ? platform::SettingsFile::defaultPath()
                             : shell.options.settingsPath;
    shell.settings.emplace(path);
    shell.bookkeepingSectors =
        shell.settings->value(kBookkeepingSection, kBookkeepingKey).value_or(QString());
    shell.closed = false;
}

void frameStartUp(Shell& shell) {
    shell.glo.homeDir = shell.options.homeDir.isEmpty() ? currentHomeDir() : shell.options.homeDir;
    prepareWorkDirs(shell.glo, shell.messages);
}

void shutDown(Shell& shell) {
    if (shell.closed) {
        return;
    }
    shell.closed = true;
    if (shell.settings && shell.options.writeBookkeeping) {
        // A settings file that cannot be written only loses its bookkeeping entry.
        (void)shell.settings->setValue(kBookkeepingSection, kBookkeepingKey, u"0");
    }
}

int runProgram(Shell& shell, const std::function<int(Shell&)>& body) {
    struct ShutDownGuard {
        Shell& shell;
        ~ShutDownGuard() {
            try {
                shutDown(shell);
            } catch (...) {
                // Nothing may escape while another exception may be on its way out.
            }
        }
    };
    startUp(shell);
    // The guard is made only after startUp, so an exception from startUp leaves shutDown unrun,
    // while one from frameStartUp or from `body` still reaches it.
    ShutDownGuard guard{shell};
    frameStartUp(shell);
    return body(shell);
}

}  // namespace shell
