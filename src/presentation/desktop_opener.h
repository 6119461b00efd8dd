#pragma once
// Opening a report: the desktop's opener first, then the word processors that are installed.

#include "presentation/report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace presentation {

// Opens a document with the first program that takes it: the desktop's opener ("xdg-open", then
// "gio open"), then the word processors ("soffice", "libreoffice", "abiword"), each looked up on
// the search path. A program that ends with exit code 0, or is still running after the settling
// time (a word processor that stays open with the document), has opened it; one that ends with
// another code or cannot be started has not, and the next is tried. The programs run on their
// own: closing this program leaves them open. Waits at most the settling time per program.
class DesktopOpener : public DocumentOpener {
public:
    struct Program {
        QString name;           // looked up on the search path
        QStringList arguments;  // before the document's path
    };
    [[nodiscard]] static std::vector<Program> defaultPrograms();

    // `searchPaths` empty: the PATH of the environment.
    explicit DesktopOpener(std::vector<Program> programs = defaultPrograms(),
                           QStringList searchPaths = {}, int settleMilliseconds = 2000);

    [[nodiscard]] bool open(const QString& path) override;
    // The program that opened the last document, empty when none did.
    [[nodiscard]] const QString& lastProgram() const { return m_lastProgram; }

private:
    enum class Outcome { Opened, Refused, NotStarted };
    Outcome run(const QString& executable, const QStringList& arguments) const;

    std::vector<Program> m_programs;
    QStringList m_searchPaths;
    int m_settle;
    QString m_lastProgram;
};

}  // namespace presentation
