/*
 * Tests the INI settings layer at three levels: IniDocument parsing and editing bytes in memory,
 * SettingsFile reading and rewriting a file on disk, and the shell calls (startUp, savePlacement,
 * the sort header, shutDown, tellSettingsNotKept) that go through it. Session tests run the shell
 * against a temporary folder and compare the final file byte for byte with data files through the
 * readAll and dataFile helpers. Table tests feed raw bytes to IniDocument::fromBytes and look up
 * one key each. Failure tests put a folder where the file should be, put a regular file where the
 * folder should be, or inject a FaultyFileSystem that fails after a set number of calls or bytes.
 * They check that the old file survives and that failure() holds the reason. A forked process and
 * three threads writing to one path check that concurrent setValue calls lose no key.
 */
#include "platform/settings_file.h"
#include "shell/startup.h"
#include "shell/window_ids.h"
#include "shell/window_placement.h"
#include "test_support.h"

#include "faulty_file_system.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <thread>
#include <vector>

using platform::IniDocument;
using platform::SettingsFile;
using namespace shell_test;

namespace {

// A settings file written by another tool (LF line ends, UTF-8 with a byte-order mark, a
// comment, a section this program does not know) goes through a whole session: start-up, three
// windows closing, the header sort, shutdown. The result is a Windows INI text, byte for byte.
TEST(SettingsFile, SessionRewritesForeignFileAsWindowsIni) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is kept at its standard name inside the temporary folder, so the listing check at
    // the end can expect exactly that one entry.
    const QString path = dir.filePath(SettingsFile::kFileName);
    ASSERT_TRUE(QFile::copy(dataFile("settings_before.ini"), path));

    shell::Glo glo;
    platform::RecordingSink sink;
    // Shell gets the settings path and the home directory; here both are inside the same temporary
    // folder.
    shell::Shell sh(glo, sink, {path, dir.path()});
    shell::startUp(sh);
    // bookkeepingSectors is filled by startUp from the copied input file, so this checks that a
    // file with a byte-order mark and LF line ends was read at all.
    EXPECT_EQ(str(sh.bookkeepingSectors), "3");
    // A section the program does not know is still readable, and its non-ASCII value comes back
    // intact, so the marked input was decoded as UTF-8.
    EXPECT_EQ(str(sh.settings->value(u"eigen SECTIE", u"naam").value_or(QString())),
              "Café de Zwaan");

    // Each savePlacement call rewrites the file and returns true only if that rewrite succeeded.
    EXPECT_TRUE(shell::savePlacement(*sh.settings, shell::windows::kMain.section,
                                     {30, 40, 800, 500, false, false, true}));
    EXPECT_TRUE(shell::savePlacement(*sh.settings, shell::windows::kDefinities.section,
                                     {0, 0, 0, 0, true, false, true}));
    EXPECT_TRUE(shell::savePlacement(*sh.settings, shell::windows::kBerekenen.section,
                                     {1, 2, 300, 300, false, false, false}));
    // The sort header read here still comes from the input file; the write on the next line
    // replaces it before shutDown.
    EXPECT_EQ(str(shell::readSortHeader(*sh.settings)), "BED:NAAM");
    EXPECT_TRUE(shell::writeSortHeader(*sh.settings, u"-BED:AANMAAKDATUM,BED:NAAM"));
    shell::shutDown(sh);

    // Byte equality covers everything at once: line ends, encoding, section order, and the foreign
    // comment and section that the program never touched.
    EXPECT_EQ(readAll(path), readAll(dataFile("settings_after.ini")));
    // Nothing else is left beside the file: no temporary file, no lock file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{SettingsFile::kFileName});
}

TEST(SettingsFile, FirstWriteCreatesFolderAndFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is two folders below the temporary folder, neither of which exists yet.
    const QString path =
        dir.filePath(QStringLiteral("config/vaduvevedu/") + SettingsFile::kFileName);
    shell::Glo glo;
    platform::RecordingSink sink;
    shell::Shell sh(glo, sink, {path, dir.path()});
    shell::startUp(sh);
    // With no file on disk, startUp leaves bookkeepingSectors empty instead of failing.
    EXPECT_TRUE(sh.bookkeepingSectors.isEmpty());
    EXPECT_FALSE(QFile::exists(path));  // reading alone creates nothing
    EXPECT_TRUE(
        shell::savePlacement(*sh.settings, u"Main", {12, 34, 640, 480, false, false, true}));
    shell::shutDown(sh);
    shell::shutDown(sh);  // a second shutdown changes nothing
    // The first successful write has created both missing folders and a file matching
    // settings_fresh.ini.
    EXPECT_EQ(readAll(path), readAll(dataFile("settings_fresh.ini")));
    // No message reaches the sink because every write succeeded.
    EXPECT_TRUE(sink.messages.empty());
}

// One table row: the gtest name, the raw file bytes, the section and key looked up, and the
// expected result, where std::nullopt means the key is not found.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    const char16_t* section;
    const char16_t* key;
    std::optional<QString> expected;
};

class IniReading : public testing::TestWithParam<ReadCase> {};

// gtest calls PrintTo to show a parameter in failure output; printing only the name keeps the raw
// bytes out of test logs.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(IniReading, FindsValue) {
    const ReadCase& c = GetParam();
    const IniDocument doc = IniDocument::fromBytes(c.bytes);
    // value returns an optional, so a missing key (std::nullopt) and a present key with an empty
    // value (an empty QString, as in the empty_value row) are told apart.
    EXPECT_EQ(doc.value(QStringView(c.section), QStringView(c.key)), c.expected);
}

// The utf16_bom and garbage rows give an explicit length because their bytes contain zeros that
// would otherwise end the literal early. key_before_any_section shows that a key above every
// header belongs to no section, not even one with an empty name. unclosed_header shows that a
// "[Main" line without a closing bracket still opens section Main.
const ReadCase kReadCases[] = {
    {"crlf", "[Main]\r\nXPos=10\r\n", u"Main", u"XPos", QStringLiteral("10")},
    {"lf_only", "[Main]\nXPos=10\n", u"Main", u"XPos", QStringLiteral("10")},
    {"no_final_line_end", "[Main]\nXPos=10", u"Main", u"XPos", QStringLiteral("10")},
    {"utf8_bom", "\xEF\xBB\xBF[Main]\nNaam=Caf\xC3\xA9\n", u"Main", u"Naam",
     QStringLiteral("Café")},
    {"utf16_bom", QByteArray("\xFF\xFE[\0M\0]\0\n\0K\0=\0\xE9\0", 16), u"M", u"K",
     QStringLiteral("é")},
    {"windows_1252", "[Main]\r\nNaam=Caf\xE9\x80\r\n", u"Main", u"Naam", QStringLiteral("Café€")},
    {"names_ignore_case", "[MAIN]\r\nxpos=10\r\n", u"main", u"XPOS", QStringLiteral("10")},
    {"blanks_around", "  [ Main ]  \r\n  XPos =  10  \r\n", u"Main", u"XPos", QStringLiteral("10")},
    {"quotes_taken_off", "[Main]\r\nTitel=\" a b \"\r\n", u"Main", u"Titel",
     QStringLiteral(" a b ")},
    {"first_of_two_sections", "[Main]\r\nXPos=1\r\n[Main]\r\nXPos=2\r\n", u"Main", u"XPos",
     QStringLiteral("1")},
    {"first_of_two_keys", "[Main]\r\nXPos=1\r\nXPos=2\r\n", u"Main", u"XPos", QStringLiteral("1")},
    {"empty_value", "[Main]\r\nXPos=\r\n", u"Main", u"XPos", QString()},
    {"value_with_equals", "[Main]\r\nA=b=c\r\n", u"Main", u"A", QStringLiteral("b=c")},
    {"key_before_any_section", "XPos=10\r\n[Main]\r\n", u"", u"XPos", std::nullopt},
    {"comment_is_no_key", "[Main]\r\n;XPos=10\r\n", u"Main", u";XPos", std::nullopt},
    {"missing_key", "[Main]\r\nXPos=10\r\n", u"Main", u"YPos", std::nullopt},
    {"missing_section", "[Main]\r\nXPos=10\r\n", u"Other", u"XPos", std::nullopt},
    {"key_in_other_section", "[A]\r\nK=1\r\n[B]\r\n", u"B", u"K", std::nullopt},
    {"unclosed_header", "[Main\r\nXPos=10\r\n", u"Main", u"XPos", QStringLiteral("10")},
    {"garbage", QByteArray("\x00\x01\xFF=[", 5), u"Main", u"XPos", std::nullopt},
};

// Each instance is named after its row's name field, so every name must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, IniReading, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(IniDocument, EditsKeepEverythingElseInPlace) {
    IniDocument doc =
        IniDocument::fromBytes("; kop\n[A]\nx = 1\n\n[B]\n; alleen commentaar\n\n[C]\nk=v\n");
    doc.setValue(u"a", u"X", u"2");  // existing key: rewritten in place, its spelling kept
    doc.setValue(u"A", u"y", u"3");  // new key: after the last key, before the blank line
    doc.setValue(u"B", u"z", u"4");  // section without keys: right after its header
    doc.setValue(u"D", u"w", u"€");  // new section at the end
    doc.setValue(u"D", u"v", u"a\r\n[Main]\nXPos=1");  // stays one line
    // remove matches the key without regard to case, so "K" deletes "k"; the second call returns
    // false because the key is gone, and the third because section E does not exist.
    EXPECT_TRUE(doc.remove(u"C", u"K"));
    EXPECT_FALSE(doc.remove(u"C", u"k"));
    EXPECT_FALSE(doc.remove(u"E", u"k"));
    // Output always uses CRLF. The rewritten key loses its blanks ("x = 1" becomes "x=2"). Section
    // C keeps its header after its only key is removed. The "€" value comes out as the single byte
    // shown rather than as UTF-8. Each CR and each LF in a value becomes one space, which is how
    // "a\r\n[Main]\nXPos=1" turns into "a  [Main] XPos=1" and cannot open a new section.
    EXPECT_EQ(doc.toBytes(), QByteArray("; kop\r\n[A]\r\nx=2\r\ny=3\r\n\r\n[B]\r\nz=4\r\n"
                                        "; alleen commentaar\r\n\r\n[C]\r\n[D]\r\nw=\x80\r\n"
                                        "v=a  [Main] XPos=1\r\n"));
    // sections lists each section once, in file order, including C, which no longer has any keys.
    EXPECT_EQ(doc.sections(), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                           QStringLiteral("C"), QStringLiteral("D")}));
    // keys keeps file order and the stored spelling, so "x" is reported lower-case even though
    // setValue was called with "X".
    EXPECT_EQ(doc.keys(u"A"), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(SettingsFile, UnusableFileMeansNothingStoredAndNothingLost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the file should be: nothing can be read, nothing is written.
    const QString asFolder = dir.filePath(QStringLiteral("folder.INI"));
    ASSERT_TRUE(QDir().mkdir(asFolder));
    SettingsFile folder(asFolder);
    // Reading a folder yields an empty document instead of an error.
    EXPECT_TRUE(folder.read().isEmpty());
    EXPECT_FALSE(folder.setValue(u"Main", u"XPos", u"1"));
    const shell::WindowPlacement designed{5, 6, 7, 8, false, false, true};
    // Nothing could be read, so restorePlacement returns the designed placement unchanged: x 5 and
    // width 7 both come from designed.
    const auto restored = shell::restorePlacement(folder, u"Main", designed);
    EXPECT_EQ(restored.x, 5);
    EXPECT_EQ(restored.width, 7);

    // A regular file where the folder should be.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(writeAll(blocker, "keep"));
    // The path's parent is a regular file, so the folder for the settings file cannot be created.
    SettingsFile underFile(blocker + QStringLiteral("/") + SettingsFile::kFileName);
    EXPECT_FALSE(underFile.setValue(u"Main", u"XPos", u"1"));
    // The failed attempt must not have replaced or truncated the file that was in the way.
    EXPECT_EQ(readAll(blocker), QByteArray("keep"));
}

// Many writers at once, each adding its own keys: every key arrives, none is lost to another
// writer's read-modify-write.
// A rewrite that fails at any call or byte of the write leaves the file as it was, with no
// temporary file beside it, and says so with false.
TEST(SettingsFile, AFailedWriteLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("V-Wolkan-Vaduvevedu.INI"));
    const QByteArray before = "[SV06]\r\nXPos=10\r\n[Anders]\r\nSleutel=waarde\r\n";
    // Every file call SettingsFile makes goes through fs, which can be set to fail at a chosen
    // call or byte.
    test::FaultyFileSystem fs;
    platform::SettingsFile settings(path, fs);
    // Each attempt first restores the original bytes with a plain QFile, outside fs. It then tries
    // one rewrite, checks that no extra file is left in the folder, and checks that the content is
    // either wholly old or wholly new. It returns whether the injected fault fired.
    auto attempt = [&](const std::string& point) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
        f.close();
        // The value is 300 characters long, so the rewritten file is larger than each of the byte
        // limits tried below (0, 1 and 100).
        const bool ok = settings.setValue(u"SV06", u"XPos", QString(300, u'7'));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files, QStringList{QStringLiteral("V-Wolkan-Vaduvevedu.INI")})
            << point << " " << files.join(u' ').toStdString();
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        // Old or new, never anything between; a failure after the new file is in place (its
        // folder not synced) still counts as written.
        if (ok) {
            // A true result only requires that the new value is on disk; a fault that fires after
            // the new file is in place does not turn the result into false.
            EXPECT_TRUE(after.contains("XPos=" + QByteArray(300, '7') + "\r\n")) << point;
        } else {
            EXPECT_TRUE(fs.failed()) << point;
            EXPECT_EQ(after, before) << point;
        }
        // false means the fault point lay beyond the last call the rewrite made, which ends the
        // loop below.
        return fs.failed();
    };
    int64_t calls = 0;
    // Run 0 fails the first call, run 1 the second, and so on, until a run completes without
    // reaching its fault point. calls then holds the number of fault points tried.
    for (;; ++calls) {
        fs.failAfterCalls(calls);
        if (!attempt("after " + std::to_string(calls) + " calls")) {
            break;
        }
    }
    EXPECT_GE(calls, 4) << "create, write, sync, close, rename";
    // Each byte limit is smaller than the new file, so every one of these attempts must hit its
    // fault.
    for (const int64_t bytes : {int64_t{0}, int64_t{1}, int64_t{100}}) {
        fs.failAfterBytes(bytes);
        EXPECT_TRUE(attempt("after " + std::to_string(bytes) + " bytes"));
        // After a failed write, reading through the same SettingsFile must still give the old
        // value, not the 300 sevens.
        EXPECT_FALSE(settings.value(u"SV06", u"XPos") == QString(300, u'7'));
    }
}

TEST(SettingsFile, ConcurrentWritersLoseNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(SettingsFile::kFileName);
    constexpr int kPerWriter = 60;

    // A child process and three threads write at the same time. Together they check locking
    // between processes and between separate SettingsFile objects in one process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsFile file(path);
        int failures = 0;
        for (int i = 0; i < kPerWriter; ++i) {
            failures += file.setValue(u"Proces", QStringLiteral("k%1").arg(i), u"1") ? 0 : 1;
        }
        // _exit leaves the child without running the parent's atexit handlers or gtest teardown;
        // the exit status is 1 if any setValue returned false.
        _exit(failures == 0 ? 0 : 1);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // Each thread creates its own SettingsFile on the same path, so no object or memory is
        // shared and any coordination has to happen through the file system.
        threads.emplace_back([&path, t] {
            SettingsFile file(path);
            for (int i = 0; i < kPerWriter; ++i) {
                (void)file.setValue(QStringLiteral("Draad%1").arg(t), QStringLiteral("k%1").arg(i),
                                    QString::number(i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const IniDocument doc = SettingsFile(path).read();
    // All 60 keys in every section mean that no writer's read-modify-write overwrote keys added by
    // another writer.
    EXPECT_EQ(doc.keys(u"Proces").size(), kPerWriter);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(doc.keys(QStringLiteral("Draad%1").arg(t)).size(), kPerWriter) << t;
    }
}

TEST(SettingsFile, DefaultPathFollowsEnvironment) {
    // Both variables are saved so the process environment can be restored afterwards for the tests
    // that follow.
    const QByteArray savedChoice = qgetenv(SettingsFile::kPathVariable);
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv(SettingsFile::kPathVariable);

    // An absolute XDG_CONFIG_HOME is used as the base, with the program's own subfolder and file
    // name appended.
    qputenv("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(str(SettingsFile::defaultPath()), "/srv/config/vaduvevedu/V-Wolkan-Vaduvevedu.INI");
    // A relative XDG_CONFIG_HOME is ignored and the path falls back to ~/.config.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(SettingsFile::defaultPath(),
              QDir::homePath() + QStringLiteral("/.config/vaduvevedu/V-Wolkan-Vaduvevedu.INI"));
    // kPathVariable takes precedence over XDG_CONFIG_HOME and is used exactly as given.
    qputenv(SettingsFile::kPathVariable, "/tmp/elders/test.ini");
    EXPECT_EQ(str(SettingsFile::defaultPath()), "/tmp/elders/test.ini");

    // isNull tells an unset variable apart from one set to an empty value, so each one is restored
    // to its exact earlier state.
    if (savedChoice.isNull()) {
        qunsetenv(SettingsFile::kPathVariable);
    } else {
        qputenv(SettingsFile::kPathVariable, savedChoice);
    }
    if (savedXdg.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedXdg);
    }
}

}  // namespace

// A change that cannot be written says why, and the user hears of it once: later failures of
// the same file are not told again.
TEST(SettingsFile, AChangeNotKeptIsToldOnceWithItsReason) {
    QTemporaryDir dir;
    // A regular file named geen-map blocks the folder that folderPath needs.
    QFile blocker(dir.filePath(QStringLiteral("geen-map")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folderPath = dir.filePath(QStringLiteral("geen-map/V-Wolkan-Vaduvevedu.INI"));
    const QString filePath = dir.filePath(QStringLiteral("V-Wolkan-Vaduvevedu.INI"));
    test::FaultyFileSystem full;
    // full fails every call from the first onward with ENOSPC, so its reason text is
    // fileErrorText(ENOSPC).
    full.failAfterCalls(0, ENOSPC);
    const QString unreadablePath = dir.filePath(QStringLiteral("map-als-bestand.INI"));
    // A folder stands where the unreadable case expects its file.
    ASSERT_TRUE(QDir().mkpath(unreadablePath));

    struct Case {
        const char* name;
        QString path;
        platform::FileSystem* fs;
        QString reason;
    };
    const std::vector<Case> cases{
        {"folder", folderPath, &platform::localFileSystem(),
         QStringLiteral("de map %1 kan niet worden gemaakt")
             .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("geen-map"))))},
        {"write", filePath, &full, platform::fileErrorText(ENOSPC)},
        {"unreadable", unreadablePath, &platform::localFileSystem(),
         QStringLiteral("het bestand bestaat maar kan niet worden gelezen")},
    };
    for (const Case& c : cases) {
        SettingsFile settings(c.path, *c.fs);
        // failure() stays empty until a write has been tried and has failed.
        EXPECT_TRUE(settings.failure().isEmpty()) << c.name;
        EXPECT_FALSE(shell::savePlacement(settings, u"SV06", shell::WindowPlacement{})) << c.name;
        EXPECT_EQ(settings.failure(), c.reason) << c.name;

        platform::RecordingSink messages;
        // The first call records one message. The failing writeSortHeader and the second call add
        // nothing, so a file is reported once however often it fails.
        shell::tellSettingsNotKept(settings, messages);
        EXPECT_FALSE(shell::writeSortHeader(settings, u"BED:NAAM")) << c.name;
        shell::tellSettingsNotKept(settings, messages);
        ASSERT_EQ(messages.messages.size(), 1u) << c.name;
        EXPECT_EQ(messages.messages[0].title, QStringLiteral("Instellingen"));
        EXPECT_EQ(messages.messages[0].icon, platform::Icon::Warning);
        // The expected text holds the path with native separators and, in parentheses, the same
        // reason that failure() returned.
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("De instellingen konden niet worden bewaard in|%1|(%2).|"
                                 "Vensterplaatsen en keuzes gelden nu tot het programma sluit.")
                      .arg(QDir::toNativeSeparators(c.path), c.reason))
            << c.name;
    }
}
