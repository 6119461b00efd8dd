#include "presentation/desktop_opener.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace presentation {

std::vector<DesktopOpener::Program> DesktopOpener::defaultPrograms() {
    return {
        {QStringLiteral("xdg-open"), {}}, {QStringLiteral("gio"), {QStringLiteral("open")}},
        {QStringLiteral("soffice"), {}},  {QStringLiteral("libreoffice"), {}},
        {QStringLiteral("abiword"), {}},
    };
}

DesktopOpener::DesktopOpener(std::vector<Program> programs, QStringList searchPaths,
                             int settleMilliseconds)
    : m_programs(std::move(programs)),
      m_searchPaths(std::move(searchPaths)),
      m_settle(settleMilliseconds) {}

bool DesktopOpener::open(const QString& path) {
    m_lastProgram.clear();
    for (const Program& program : m_programs) {
        const QString executable = QStandardPaths::findExecutable(program.name, m_searchPaths);
        if (executable.isEmpty()) {
            continue;
        }
        if (run(executable, program.arguments + QStringList{path}) == Outcome::Opened) {
            m_lastProgram = program.name;
            return true;
        }
    }
    return false;
}

DesktopOpener::Outcome DesktopOpener::run(const QString& executable,
                                          const QStringList& arguments) const {
    // The program runs detached under a shell that leaves its exit code in a file, so that it
    // outlives this program and its result can still be read.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return Outcome::NotStarted;
    }
    const QString status = dir.filePath(QStringLiteral("status"));
    const QString script = QStringLiteral(
        "\"$@\" </dev/null >/dev/null 2>&1; s=$?; "
        "{ echo $s > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"; } 2>/dev/null");
    if (!QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), script, status, executable} + arguments)) {
        return Outcome::NotStarted;
    }
    const QDeadlineTimer deadline(m_settle);
    while (!deadline.hasExpired()) {
        QFile file(status);
        if (file.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int code = file.readAll().trimmed().toInt(&ok);
            // 126 and 127: the shell could not run the program.
            if (ok && code == 0) {
                return Outcome::Opened;
            }
            return ok && code != 126 && code != 127 ? Outcome::Refused : Outcome::NotStarted;
        }
        QThread::msleep(20);
    }
    // Still running: a word processor that stays open with the document.
    return Outcome::Opened;
}

}  // namespace presentation
