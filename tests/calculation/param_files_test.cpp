/*
 * Tests makeParamFile, which writes the model's three input files, by comparing their bytes with
 * golden files; it also tests the helpers that sort, number and format the rows. Rows are passed
 * through numbered() before each write, so sources get the low numbers; after the write the grid
 * is left with the locations first and each row keeps its number. Other tests cover control
 * characters in labels, matching the station name, the synthetic or measured weather in Param.dat,
 * replacing old files, and a failure injected at each file system call.
 */
#include "calculation/param_files.h"

#include "faulty_file_system.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

namespace {

using calctest::bron;
using calctest::ggl;
using calculation::Gridq;

// Writes the three files for `input` and compares each with data/<golden>_<file>. In the golden
// Param.dat "@INPUTDIR@" stands for the full path of the input directory.
void expectGolden(calculation::ParamFileInput input, Gridq gridq, const char* golden,
                  Gridq* after = nullptr) {
    // Each call gets its own temporary directory, so no file from another case can be read as
    // output.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // inputDir ends in a slash because file names are appended to it directly.
    input.inputDir = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(calculation::makeParamFile(input, gridq).ok);
    for (const QString& file :
         {calculation::kParamFile, calculation::kBronnenFile, calculation::kGglFile}) {
        // The golden path joins the case name and the file name, for example example_Param.dat for
        // the case "example".
        QByteArray expected = calctest::readBytes(
            calctest::dataPath(QLatin1String(golden) + QLatin1Char('_') + file));
        // An empty or missing golden file would otherwise let an empty output pass.
        ASSERT_FALSE(expected.isEmpty()) << file.toStdString();
        // The placeholder becomes the absolute directory path with a trailing slash, encoded for
        // the file system, which is the form the writer puts in the file.
        expected.replace("@INPUTDIR@",
                         QFile::encodeName(QDir(dir.path()).absolutePath() + QLatin1Char('/')));
        // Both sides are turned into std::string so that a failure prints the two contents.
        EXPECT_EQ(calctest::readBytes(input.inputDir + file).toStdString(), expected.toStdString())
            << golden << " " << file.toStdString();
    }
    // The grid is copied out after the write so that callers can check the order makeParamFile
    // left it in.
    if (after != nullptr) {
        *after = gridq;
    }
}

// Sorting by type then id puts the sources before the locations, and numbering then gives the
// sources 1 up. Taking rows by value leaves the caller's list as it was.
Gridq numbered(Gridq rows) {
    calculation::sortByTypeThenId(rows);
    calculation::numberRows(rows);
    return rows;
}

// One source with every field set and one location: the smallest complete case.
TEST(MakeParamFile, WorkedExample) {
    calculation::ParamFileInput input;
    input.bedNaam = QStringLiteral("Jansen");
    input.bedMeteo = QStringLiteral("EINDHOVEN");
    input.locRuwheid = 0.18;
    input.today = QDate(2010, 5, 17);
    auto ep = bron(1, QStringLiteral("EP1"), 155000, 463000);
    ep.stHoogte = 6.5;
    ep.gebHoogte = 5;
    ep.stBinnen = 0.5;
    ep.stUittree = 4;
    ep.eVergund = 12000;
    expectGolden(input, numbered({ep, ggl(1, QStringLiteral("Woning 1"), 155300, 463000, 2.0)}),
                 "example");
}

TEST(MakeParamFile, AccentsBlanksLongLabelAndRounding) {
    calculation::ParamFileInput input;
    // Doubled and trailing blanks with accented letters in the name, and a lower-case station with
    // a trailing blank; the golden file fixes how each is written and matched.
    input.bedNaam = QStringLiteral("Hoeve  \u00c9lise de Bo\u00ebr   ");
    input.bedMeteo = QStringLiteral("schiphol ");
    // The values sit on rounding halves (0.125 here; 6.55, 0.555, 0.545 and 4.005 below) and only
    // 0.125 is exact in binary, so the golden output fixes the rounding.
    input.locRuwheid = 0.125;
    input.today = QDate(2026, 1, 9);
    // The label fills the 20 characters of the label field exactly.
    auto b2 = bron(2, QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 123456, 456789);
    b2.stHoogte = 6.55;
    b2.gebHoogte = 6.54;
    b2.stBinnen = 0.555;
    b2.stUittree = 10;
    b2.eVergund = 1500000;
    auto b4 = bron(4, QStringLiteral("Stal \u00eb"), 100000, 300000);
    b4.stHoogte = 12.0;
    b4.stBinnen = 0.545;
    b4.stUittree = 4.005;
    b4.eVergund = 1234.5;
    Gridq after;
    // The rows are given in mixed order. numbered() gives sources 2 and 4 the numbers 1 and 2, and
    // locations 3 and 9 the numbers 3 and 4.
    expectGolden(input,
                 numbered({ggl(9, QStringLiteral("  ingesprongen"), 0, 650000, 0.05), b4,
                           ggl(3, QStringLiteral("Woning \u00e9"), 123000, 456000, 2.25), b2}),
                 "mixed", &after);
    // The grid is left with the locations first; every row keeps its number.
    ASSERT_EQ(after.size(), 4u);
    // Trace: locations 3 and 9 now lead with numbers 3 and 4, and sources 2 and 4 follow with 1
    // and 2.
    EXPECT_EQ(after[0].id, 3);
    EXPECT_EQ(after[0].volgnummer, 3);
    EXPECT_EQ(after[1].id, 9);
    EXPECT_EQ(after[1].volgnummer, 4);
    EXPECT_EQ(after[2].id, 2);
    EXPECT_EQ(after[2].volgnummer, 1);
    EXPECT_EQ(after[3].id, 4);
    EXPECT_EQ(after[3].volgnummer, 2);
}

TEST(MakeParamFile, ControlCharactersBecomeBlanks) {
    // A line break or tab in a name or label would split or shift a line of the model's files.
    calculation::ParamFileInput input;
    // The expected header below shows the line feed written as a single blank between the two
    // words.
    input.bedNaam = QStringLiteral("Jansen\nBV\t");
    input.today = QDate(2010, 5, 17);
    struct Case {
        const char* name;
        QString label;
        const char* field;  // the label as written, 20 characters
    };
    // Each control character becomes exactly one blank, so the width and position of the field
    // stay: CR LF gives two blanks, NUL gives a leading blank, and a trailing tab becomes padding.
    const Case cases[] = {
        {"tab", QStringLiteral("EP\t1"), "EP 1                "},
        {"line_feed_and_return", QStringLiteral("W\r\n2"), "W  2                "},
        {"next_line_and_delete", QStringLiteral("W\u0085\u007f3"), "W  3                "},
        {"nul", QString(QChar(0)) + QStringLiteral("4"), " 4                  "},
        {"trailing_tab_is_trailing_blank", QStringLiteral("Stal\t"), "Stal                "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same label goes on a source and on a location, so both files are checked in each
        // case.
        Gridq gridq =
            numbered({bron(1, c.label, 155000, 463000), ggl(1, c.label, 155300, 463000, 2.0)});
        // The source lines are a header, a second line, and then one line per source; index 2 is
        // the only source. Its unset numeric fields are written as 0.
        const auto bronnen = calculation::bronnenLines(input, gridq);
        ASSERT_EQ(bronnen.size(), 3u);
        EXPECT_EQ(bronnen[0],
                  "Dit is een bronneninvoer bestand voor bedrijf:Jansen BV gemaakt op:2010-05-17");
        EXPECT_EQ(bronnen[2], std::string("1 ") + c.field + " 155000 463000 0 0 0 0 0");
        // The grid is put in the order makeParamFile leaves it, locations first, before gglLines
        // formats it. Index 1 is the only location, which has number 2.
        calculation::sortByTypeDescThenId(gridq);
        const auto ggls = calculation::gglLines(gridq);
        ASSERT_EQ(ggls.size(), 2u);
        EXPECT_EQ(ggls[1], std::string("2 ") + c.field + " 155300 463000 2");
    }
}

TEST(MakeParamFile, BlankOrUnknownStationNoPointsNoLocations) {
    // An empty name, an unknown station and a name with a leading blank all give exactly the files
    // of the empty golden case.
    for (const QString& station :
         {QString(), QStringLiteral("De Bilt"), QStringLiteral(" Eindhoven")}) {
        calculation::ParamFileInput input;
        input.bedMeteo = station;
        input.locRuwheid = 1.0;
        input.today = QDate(2010, 5, 17);
        SCOPED_TRACE(station.toStdString());
        expectGolden(input, {}, "empty");
    }
}

// "Param.dat" for each weather and station against its golden file: the synthetic years write
// exactly the files they always did, the measured years name the KNMI file and 2011-2020, and a
// station the model does not know writes the 11 lines of the synthetic period in either case.
TEST(MakeParamFile, WeatherChoicePerStation) {
    using calculation::MeteoChoice;
    // Station names are matched without regard to case, so EINDHOVEN and eindhoven share one
    // golden file. An unmatched or blank station gives the empty golden file under either weather
    // choice.
    const struct {
        MeteoChoice meteo;
        const char* station;
        double ruwheid;
        const char* golden;
    } cases[] = {
        {MeteoChoice::Synthetic1995, "EINDHOVEN", 0.18, "example_Param.dat"},
        {MeteoChoice::Synthetic1995, "schiphol ", 0.125, "mixed_Param.dat"},
        {MeteoChoice::Synthetic1995, "De Bilt", 1.0, "empty_Param.dat"},
        {MeteoChoice::Knmi2011, "EINDHOVEN", 0.18, "knmi_eindhoven_Param.dat"},
        {MeteoChoice::Knmi2011, "eindhoven", 0.18, "knmi_eindhoven_Param.dat"},
        {MeteoChoice::Knmi2011, "schiphol ", 0.125, "knmi_schiphol_Param.dat"},
        {MeteoChoice::Knmi2011, "De Bilt", 1.0, "empty_Param.dat"},
        {MeteoChoice::Knmi2011, "", 1.0, "empty_Param.dat"},
        {MeteoChoice::Knmi2011, " Eindhoven", 1.0, "empty_Param.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.golden) + " <- " + c.station);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        calculation::ParamFileInput input;
        input.inputDir = dir.path() + QLatin1Char('/');
        input.bedMeteo = QLatin1String(c.station);
        input.locRuwheid = c.ruwheid;
        input.today = QDate(2010, 5, 17);
        input.meteo = c.meteo;
        Gridq gridq;
        // The grid is empty; only Param.dat is compared, since the other two files do not depend
        // on the weather.
        ASSERT_TRUE(calculation::makeParamFile(input, gridq).ok);
        QByteArray expected = calctest::readBytes(calctest::dataPath(QLatin1String(c.golden)));
        ASSERT_FALSE(expected.isEmpty());
        expected.replace("@INPUTDIR@",
                         QFile::encodeName(QDir(dir.path()).absolutePath() + QLatin1Char('/')));
        EXPECT_EQ(calctest::readBytes(input.inputDir + calculation::kParamFile).toStdString(),
                  expected.toStdString());
    }
}

TEST(MakeParamFile, StationMatchIgnoresCaseAndTrailingBlanksOnly) {
    // Case and trailing blanks are ignored, so all three spellings map to the same file.
    EXPECT_EQ(calculation::meteoFileFor(QStringLiteral("Eindhoven")), calculation::kMeteoEindhoven);
    EXPECT_EQ(calculation::meteoFileFor(QStringLiteral("EINDHOVEN ")),
              calculation::kMeteoEindhoven);
    EXPECT_EQ(calculation::meteoFileFor(QStringLiteral("eindhoven")), calculation::kMeteoEindhoven);
    EXPECT_EQ(calculation::meteoFileFor(QStringLiteral("Schiphol")), calculation::kMeteoSchiphol);
    // A leading blank or any extra text gives no match, and then the name is empty.
    EXPECT_TRUE(calculation::meteoFileFor(QStringLiteral(" Eindhoven")).isEmpty());
    EXPECT_TRUE(calculation::meteoFileFor(QStringLiteral("Eindhoven-Noord")).isEmpty());
}

TEST(MakeParamFile, ReplacesOldFilesAndIsSilentWhenTheDirectoryIsMissing) {
    QTemporaryDir dir;
    calculation::ParamFileInput input;
    input.inputDir = dir.path() + QLatin1Char('/');
    input.today = QDate(2010, 5, 17);
    // A long stale file must be replaced, not overwritten in place, where its tail would remain
    // after the short new content.
    calctest::writeBytes(input.inputDir + calculation::kGglFile, QByteArray(2000, 'x'));
    Gridq gridq;
    ASSERT_TRUE(calculation::makeParamFile(input, gridq).ok);
    // With no rows the file holds only its header line and a CRLF.
    EXPECT_EQ(calctest::readBytes(input.inputDir + calculation::kGglFile),
              QByteArray(calculation::kGglHeader) + "\r\n");

    // With a directory that does not exist, the result names Param.dat and the reason text, and no
    // Param.dat is created.
    input.inputDir = dir.filePath(QStringLiteral("missing/"));
    Gridq rows =
        numbered({bron(1, QStringLiteral("a"), 1, 2), ggl(2, QStringLiteral("b"), 3, 4, 1)});
    const calculation::InputFilesResult written = calculation::makeParamFile(input, rows);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.file.endsWith(QStringLiteral("Param.dat"))) << written.file.toStdString();
    EXPECT_EQ(written.reason, QStringLiteral("Path Not Found"));
    EXPECT_FALSE(QFile::exists(input.inputDir + calculation::kParamFile));
}

// The files of an earlier run are gone before anything is written, and a file that cannot be
// written completely is not left behind: the failure is put at every call in turn, and each time
// the result names the file and the reason while the files on disk are complete or absent.
TEST(ParamFiles, AFailedWriteIsNamedAndLeavesNoStaleOrPartFile) {
    QTemporaryDir dir;
    calculation::ParamFileInput input;
    input.inputDir = dir.path() + QLatin1Char('/');
    input.bedNaam = QStringLiteral("Jansen");
    input.bedMeteo = QStringLiteral("Eindhoven");
    input.locRuwheid = 0.18;
    input.today = QDate(2010, 5, 17);
    Gridq company;
    // 400 sources and 400 locations give the writes enough data that an injected failure can fall
    // within a file, not only at its creation or its close.
    for (int i = 1; i <= 400; ++i) {
        company.push_back(bron(i, QStringLiteral("EP%1").arg(i), 155000 + i, 463000));
        company.push_back(ggl(1000 + i, QStringLiteral("W%1").arg(i), 156000 + i, 463000, 2.0));
    }
    company = numbered(company);
    const QStringList names = {calculation::kParamFile, calculation::kBronnenFile,
                               calculation::kGglFile};
    // The bytes of a run without any failure are the reference that every failed run is compared
    // with.
    std::map<QString, QByteArray> complete;
    {
        Gridq rows = company;
        ASSERT_TRUE(calculation::makeParamFile(input, rows).ok);
        for (const QString& name : names) {
            complete[name] = calctest::readBytes(input.inputDir + name);
        }
    }
    test::FaultyFileSystem fs;
    // Each round moves the failure one call later, until a run finishes before the fault fires;
    // that run must succeed, and it ends the loop.
    for (int64_t calls = 0;; ++calls) {
        for (const QString& name : names) {
            // Stale content is put in place before each round, so a file the writer did not remove
            // shows up as a mismatch.
            calctest::writeBytes(input.inputDir + name, "van de vorige berekening");
        }
        fs.failAfterCalls(calls);
        Gridq rows = company;
        const calculation::InputFilesResult written = calculation::makeParamFile(input, rows, fs);
        if (!fs.failed()) {
            EXPECT_TRUE(written.ok);
            EXPECT_GE(calls, 6) << "create and close of each file at least";
            break;
        }
        SCOPED_TRACE(calls);
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.reason, QStringLiteral("Disk Full"));
        // The reported path must end in one of the three file names.
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return written.file.endsWith(name);
        })) << written.file.toStdString();
        for (const QString& name : names) {
            const QString path = input.inputDir + name;
            // A file may be absent, but a file that is present must equal the complete output;
            // stale or partial content fails this check.
            if (QFile::exists(path)) {
                EXPECT_EQ(calctest::readBytes(path), complete[name]) << name.toStdString();
            }
        }
    }
}

}  // namespace
