/*
 * Tests the shell's start-up side. It covers deriving and creating the Input and Output working
 * directories beside the home directory, taking the home directory from the resolved current
 * directory, runProgram's setup and its shutdown on every exit path, and window titles and
 * identifiers. The directory tests build a throw-away tree with the Home helper, or put a regular
 * file in the way. They call prepareWorkDirs, or startUp followed by frameStartUp, and check the
 * Glo fields, the disk, and the messages recorded by a RecordingSink.
 */
#include "shell/startup.h"
#include "shell/window_ids.h"
#include "shell/working_dirs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <stdexcept>

using namespace shell_test;

namespace {

TEST(WorkDirs, AreSiblingsOfTheHomeDirectory) {
    struct Case {
        const char16_t* home;
        const char* input;
        const char* output;
    };
    // The last path part is replaced by Input or Output at the same level, so "/home" and "/" both
    // give "/Input", a relative "Bin" stays relative, and spaces are kept. The derived paths carry
    // no trailing separator.
    const Case cases[] = {
        {u"/srv/model/Bin", "/srv/model/Input", "/srv/model/Output"},
        {u"/home", "/Input", "/Output"},
        {u"/", "/Input", "/Output"},
        {u"/srv/model dir/Bin 2", "/srv/model dir/Input", "/srv/model dir/Output"},
        {u"Bin", "Input", "Output"},
    };
    for (const Case& c : cases) {
        const shell::WorkDirs dirs = shell::deriveWorkDirs(QStringView(c.home));
        EXPECT_EQ(str(dirs.inputDir), c.input) << str(QString::fromUtf16(c.home));
        EXPECT_EQ(str(dirs.outputDir), c.output) << str(QString::fromUtf16(c.home));
    }
}

// A temporary root with Model/Bin inside it; make returns false if the temporary folder is invalid
// or the folders cannot be created.
struct Home {
    QTemporaryDir root;
    QString parent() const { return root.filePath(QStringLiteral("Model")); }
    QString bin() const { return root.filePath(QStringLiteral("Model/Bin")); }
    bool make() { return root.isValid() && QDir().mkpath(bin()); }
};

TEST(WorkDirs, AreCreatedBesideTheHomeAndEndWithSeparator) {
    Home home;
    ASSERT_TRUE(home.make());
    shell::Glo glo;
    glo.homeDir = home.bin();
    platform::RecordingSink sink;
    shell::prepareWorkDirs(glo, sink);
    // prepareWorkDirs stores paths one level above Bin, each ending in a separator.
    EXPECT_EQ(glo.inputDir, home.parent() + QStringLiteral("/Input/"));
    EXPECT_EQ(glo.outputDir, home.parent() + QStringLiteral("/Output/"));
    EXPECT_TRUE(QFileInfo(glo.inputDir).isDir());
    EXPECT_TRUE(QFileInfo(glo.outputDir).isDir());
    // Nothing is created inside the home directory itself.
    EXPECT_FALSE(QFileInfo::exists(home.bin() + QStringLiteral("/Input")));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(WorkDirs, ExistingNamesAreLeftAlone) {
    Home home;
    ASSERT_TRUE(home.make());
    // A file called Input, a directory Output with a file in it.
    ASSERT_TRUE(writeAll(home.parent() + QStringLiteral("/Input"), "geen map"));
    ASSERT_TRUE(QDir().mkdir(home.parent() + QStringLiteral("/Output")));
    ASSERT_TRUE(writeAll(home.parent() + QStringLiteral("/Output/RepGeurBelast.dat"), "oud"));
    shell::Glo glo;
    glo.homeDir = home.bin();
    platform::RecordingSink sink;
    shell::prepareWorkDirs(glo, sink);
    // No message is shown even though the existing Input is a file, not a folder.
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(readAll(home.parent() + QStringLiteral("/Input")), QByteArray("geen map"));
    EXPECT_EQ(readAll(home.parent() + QStringLiteral("/Output/RepGeurBelast.dat")),
              QByteArray("oud"));
    // inputDir is set all the same, from the derived path.
    EXPECT_EQ(glo.inputDir, home.parent() + QStringLiteral("/Input/"));
}

// A home directory whose parent is a regular file: neither working directory can be made. Each
// gets its own message.
TEST(WorkDirs, EachDirectoryThatCannotBeMadeIsReportedOnce) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString blocker = root.filePath(QStringLiteral("Model"));
    ASSERT_TRUE(writeAll(blocker, "bestand"));

    shell::Glo glo;
    platform::RecordingSink sink;
    shell::Shell sh(
        glo, sink,
        {root.filePath(QStringLiteral("settings.ini")), blocker + QStringLiteral("/Bin")});
    shell::startUp(sh);
    shell::frameStartUp(sh);

    // Exactly two messages are recorded, Input first and then Output.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(str(sink.messages[0].text),
              "Kan de werkdirectory (" + str(blocker) + "/Input) niet aanmaken!");
    EXPECT_EQ(str(sink.messages[1].text),
              "Kan de werkdirectory (" + str(blocker) + "/Output) niet aanmaken!");
    for (const platform::Message& m : sink.messages) {
        EXPECT_TRUE(m.title.isEmpty());
        EXPECT_EQ(m.buttons, platform::Ok);
        EXPECT_EQ(m.icon, platform::Icon::None);
    }
    // Glo still gets both paths, although neither folder exists.
    EXPECT_EQ(glo.inputDir, blocker + QStringLiteral("/Input/"));
    EXPECT_EQ(glo.outputDir, blocker + QStringLiteral("/Output/"));
    EXPECT_EQ(readAll(blocker), QByteArray("bestand"));
}

TEST(HomeDir, IsTheResolvedCurrentDirectory) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // canonicalFilePath resolves any symlink in the temporary root itself, so the comparisons
    // below also hold where the temporary folder is reached through a link.
    const QString real = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/echt");
    const QString link = root.filePath(QStringLiteral("koppeling"));
    ASSERT_TRUE(QDir().mkdir(real));
    ASSERT_TRUE(QFile::link(real, link));
    const QString saved = QDir::currentPath();
    // The current directory is entered through the link; currentHomeDir must return the link's
    // target, not the link.
    ASSERT_TRUE(QDir::setCurrent(link));
    const QString home = shell::currentHomeDir();
    // Frame start-up without a home directory given takes the current one.
    shell::Glo glo;
    platform::RecordingSink sink;
    // An empty home directory in the configuration makes frameStartUp take currentHomeDir.
    shell::Shell sh(glo, sink, {root.filePath(QStringLiteral("settings.ini")), {}});
    shell::startUp(sh);
    shell::frameStartUp(sh);
    // The current directory is restored before the checks, so a failing check does not leave the
    // process in the link.
    ASSERT_TRUE(QDir::setCurrent(saved));
    EXPECT_EQ(home, real);
    EXPECT_EQ(glo.homeDir, real);
    // Input lies beside the real folder, under the resolved root, not beside the link.
    EXPECT_EQ(glo.inputDir, QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Input/"));
    EXPECT_TRUE(QFileInfo(glo.inputDir).isDir());
    EXPECT_TRUE(sink.messages.empty());

    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    const QString rootHome = shell::currentHomeDir();
    ASSERT_TRUE(QDir::setCurrent(saved));
    // At the file system root there is no parent left, and currentHomeDir returns "/" itself.
    EXPECT_EQ(str(rootHome), "/");
}

TEST(Startup, RunProgramSetsEverythingUpAndAlwaysShutsDown) {
    Home home;
    ASSERT_TRUE(home.make());
    const QString settingsPath = home.root.filePath(QStringLiteral("cfg/settings.ini"));
    shell::Glo glo;
    platform::RecordingSink sink;
    shell::Shell sh(glo, sink, {settingsPath, home.bin()});

    // runProgram finishes start-up before calling the body and returns the body's result.
    const int result = shell::runProgram(sh, [&](shell::Shell& s) {
        // Everything is in place before the body runs.
        EXPECT_EQ(str(s.helpFile), "V-Wolkan-Vaduvevedu.hlp");
        EXPECT_EQ(s.glo.homeDir, home.bin());
        EXPECT_TRUE(s.glo.inputDir.endsWith(QStringLiteral("/Model/Input/")));
        EXPECT_EQ(str(s.glo.resultsFile), "RepGeurBelast.dat");
        // Start-up alone creates no settings file; the file appears only when shutdown writes it.
        EXPECT_FALSE(QFile::exists(settingsPath));
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(sink.messages.empty());
    // Shutdown writes Sectors=0 and creates the cfg folder on the way.
    EXPECT_EQ(readAll(settingsPath), QByteArray("[__Dont_Touch_Me__]\r\nSectors=0\r\n"));

    // A body that ends the program with a fatal error still gets its shutdown.
    ASSERT_TRUE(writeAll(settingsPath, "[__Dont_Touch_Me__]\r\nSectors=5\r\n"));
    shell::Shell again(glo, sink, {settingsPath, home.bin()});
    EXPECT_THROW(shell::runProgram(again,
                                   [](shell::Shell& s) -> int {
                                       // Start-up read the preset value 5 before the body runs.
                                       EXPECT_EQ(str(s.bookkeepingSectors), "5");
                                       s.errors.fatal(QStringLiteral("Fout"),
                                                      QStringLiteral("Afgebroken"));
                                   }),
                 platform::FatalError);
    // Sectors is back to 0 although runProgram left by throwing FatalError, so shutdown also runs
    // on that exit path.
    EXPECT_EQ(readAll(settingsPath), QByteArray("[__Dont_Touch_Me__]\r\nSectors=0\r\n"));
}

TEST(WindowIds, TitleGetsIdentifierInFrontOnce) {
    struct Case {
        const char16_t* id;
        const char16_t* title;
        const char* expected;
    };
    // The identifier and " - " go in front of the title. A title that already begins with "SV03 -
    // ", or equals "SV03", is left as it is. An empty title gives "SV06 - ", and an empty
    // identifier leaves the title unchanged.
    const Case cases[] = {
        {u"SV0", u"V-Wolkan-Dazevovirovu V-2010.1", "SV0 - V-Wolkan-Dazevovirovu V-2010.1"},
        {u"SV04", u"Toevoegen van een Bron", "SV04 - Toevoegen van een Bron"},
        {u"SV03", u"SV03 - Wijzigen van een bedrijf", "SV03 - Wijzigen van een bedrijf"},
        {u"SV03", u"SV03", "SV03"},
        {u"SV06", u"", "SV06 - "},
        {u"", u"Kopieer bedrijf", "Kopieer bedrijf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(shell::windowTitle(QStringView(c.id), QStringView(c.title))), c.expected);
    }
}

TEST(WindowIds, EveryWindowHasItsOwnSectionAndIdentifier) {
    QSet<QString> sections;
    QSet<QString> ids;
    // kAll has ten windows, each with its own section; nine identifiers, because one window has an
    // empty one.
    for (const shell::WindowInfo& w : shell::windows::kAll) {
        EXPECT_FALSE(sections.contains(w.section.toString())) << str(w.section.toString());
        sections.insert(w.section.toString());
        if (!w.id.isEmpty()) {
            EXPECT_FALSE(ids.contains(w.id.toString())) << str(w.id.toString());
            ids.insert(w.id.toString());
        }
    }
    EXPECT_EQ(sections.size(), 10);
    EXPECT_EQ(ids.size(), 9);  // the copy window has none
}

}  // namespace
