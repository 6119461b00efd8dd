// Opening a report: stand-in programs on a search path of their own note each call and end with
// the code a real opener or word processor would give.

#include "presentation/desktop_opener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using presentation::DesktopOpener;

class Opener : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A program that notes its name and arguments in the log, then ends with `code` or, with a
    // negative code, keeps running.
    void program(const QString& name, int code) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A negative code ends the script with exec sleep 5, so the process is still alive when
        // the opener looks at it; the test expects that to count as opened.
        const QString tail =
            code < 0 ? QStringLiteral("exec sleep 5\n") : QStringLiteral("exit %1\n").arg(code);
        // Each run appends one line "name args", e.g. "gio open /tmp/Mijn rapport ….docx", which
        // calls() reads back.
        f.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n%3")
                    .arg(name, log(), tail)
                    .toUtf8());
        f.close();
        // Without the owner's execute bit the script could not be run as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString log() const { return dir.filePath(QStringLiteral("calls.log")); }
    // An absent log means no program ran and gives an empty list; SkipEmptyParts drops the empty
    // piece after the final newline.
    QStringList calls() const {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(Opener, TriesTheDesktopOpenerThenTheWordProcessors) {
    const QString doc = QStringLiteral("/tmp/Mijn rapport 2026-12-11 14.05.07.docx");
    struct Program {
        const char* name;
        int code;  // negative: keeps running
    };
    struct Case {
        const char* name;
        std::vector<Program> installed;
        bool opened;
        const char* by;
        std::vector<const char*> tried;
    };
    // A non-zero exit moves on to the next program of defaultPrograms(): with xdg-open ending 3,
    // soffice is tried and opens. When every installed program fails, or none is installed, open()
    // returns false and lastProgram() is empty.
    const Case cases[] = {
        {"opener_opens", {{"xdg-open", 0}, {"soffice", 0}}, true, "xdg-open", {"xdg-open"}},
        {"opener_without_program_for_docx",
         {{"xdg-open", 3}, {"soffice", 0}},
         true,
         "soffice",
         {"xdg-open", "soffice"}},
        {"no_opener_word_processor_stays_open", {{"soffice", -1}}, true, "soffice", {"soffice"}},
        {"gio_then_abiword", {{"gio", 2}, {"abiword", 0}}, true, "abiword", {"gio", "abiword"}},
        {"nothing_opens",
         {{"xdg-open", 4}, {"libreoffice", 1}, {"abiword", 1}},
         false,
         "",
         {"xdg-open", "libreoffice", "abiword"}},
        {"nothing_installed", {}, false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the previous case's scripts and log, then remakes the directory the search path
        // points at.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        for (const Program& p : c.installed) {
            program(QString::fromLatin1(p.name), p.code);
        }
        DesktopOpener opener(DesktopOpener::defaultPrograms(), {dir.path()}, 700);
        EXPECT_EQ(opener.open(doc), c.opened);
        EXPECT_EQ(opener.lastProgram(), QString::fromLatin1(c.by));
        QStringList expected;
        for (const char* name : c.tried) {
            const QString n = QString::fromLatin1(name);
            // gio is the one program called with an extra "open" argument before the document.
            expected << n +
                            (n == QStringLiteral("gio") ? QStringLiteral(" open ")
                                                        : QStringLiteral(" ")) +
                            doc;
        }
        EXPECT_EQ(calls(), expected);
    }
}

}  // namespace
