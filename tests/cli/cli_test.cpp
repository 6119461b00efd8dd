// vaduvevedu-cli driven as a user would: in a fresh home directory, reading what it prints.

#include "docx_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <string_view>

#include <sqlite3.h>

namespace {

// Result of one run of the command-line program: its exit code, and its stdout and stderr each
// decoded as UTF-8 once the process has finished.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary root with an empty "home" subdirectory inside it. The program
// runs with home as its working directory, while the settings file and every input file made by
// write sit in the root beside it. The tests also expect the program's Input and Output
// directories in the root rather than in home.
class Cli : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no test runs without its
    // temporary root and home directory.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_home = m_root.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(m_home));
    }

    // Starts the built program at VV_CLI_PATH with the given arguments, then writes input to its
    // stdin and closes the channel. With no input, a command that asks for confirmation reads end
    // of input and gets no answer; the delete tests rely on that refusal.
    Outcome run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess p;
        p.setWorkingDirectory(m_home);
        auto env = QProcessEnvironment::systemEnvironment();
        // Every run in a test shares one settings path inside the root.
        // MeteoOptionSettingAndWarnings writes s.ini there to change what the program chooses.
        env.insert(QStringLiteral("VADUVEVEDU_SETTINGS"), m_root.path() + QStringLiteral("/s.ini"));
        // As on a server or in a terminal without a desktop session.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) {
            // With these variables gone, nothing in the child's environment points to a display.
            // WindRosePicture still expects a PNG and an empty stderr.
            env.remove(QString::fromLatin1(name));
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VV_CLI_PATH), arguments);
        p.write(input);
        p.closeWriteChannel();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. After a 60-second timeout the test goes on with whatever exit code the
        // process reports.
        EXPECT_TRUE(p.waitForFinished(60000));
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    }

    // Writes content to a file directly under the root, not in home, and returns its full path. A
    // name used again is overwritten, because WriteOnly truncates. The QFile closes when the
    // function returns, so the data is on disk before run hands the path to the program.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = m_root.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // With QTemporaryDir's default auto-removal, the root and everything under it are deleted when
    // the fixture is destroyed, so tests cannot see each other's data files.
    QTemporaryDir m_root;
    QString m_home;
};

// Two companies. The first has a name with an ampersand, quotes and angle brackets, two sources
// with fractional values and a GGL label with a non-ASCII letter. The second has no meteo, no
// creation date and empty lists, so the program has to fill in those defaults.
const QByteArray kCompanies = R"({"bedrijven":[
 {"naam":"Jansen & Zn <\"de Hoeve\">","meteo":"Eindhoven","aanmaakdatum":"20240102",
  "bronnen":[{"id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5.0,
              "ep_diameter":0.5,"ep_uittreesnelheid":4.0,"e_aanvraag":12000},
             {"id":"Stal 2","x":155010,"y":463020,"ep_hoogte":7.25,"gem_gebouwhoogte":6.0,
              "ep_diameter":0.75,"ep_uittreesnelheid":3.3,"e_aanvraag":800.5}],
  "ggl":[{"id":"Woning é","x":155300,"y":463000,"geurnorm":2.0}]},
 {"naam":"Boerderij","bronnen":[],"ggl":[]}]})";

// Import prints one new record ID per line. Export with no IDs writes every company, and that
// export is fed back in as an import.
TEST_F(Cli, ImportExportRoundTripGivesEqualCompanies) {
    const Outcome imported =
        run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("1\n2\n"));

    const Outcome list = run({QStringLiteral("list")});
    // The list rows are ID, name, meteo and creation date, separated by tabs. The second company
    // had no date in the file, so the expected text borrows it from the actual output. Splitting
    // on tabs puts the sections at 0 "1", 1 the name, 2 "Eindhoven", 3 "20240102\n2", 4
    // "Boerderij", 5 "Schiphol" and 6 the filled-in date with its newline.
    EXPECT_EQ(list.out, QStringLiteral("1\tJansen & Zn <\"de Hoeve\">\tEindhoven\t20240102\n"
                                       "2\tBoerderij\tSchiphol\t") +
                            list.out.section(QLatin1Char('\t'), 6, 6));

    const Outcome exported = run({QStringLiteral("export")});
    ASSERT_EQ(exported.code, 0);
    // Importing the export again into a second home gives the same export.
    const Outcome again =
        run({QStringLiteral("import"), write(QStringLiteral("b.json"), exported.out.toUtf8())});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    // The import runs in the same home, so the IDs go on at 3 and 4 after the 1 and 2 of the first
    // import instead of starting again.
    EXPECT_EQ(again.out, QStringLiteral("3\n4\n"));
    const Outcome second =
        run({QStringLiteral("export"), QStringLiteral("3"), QStringLiteral("4")});
    // The copies hold IDs 3 and 4, yet their export matches the first export exactly. So the
    // exported text does not depend on the stored IDs, and names, the é and every number pass
    // through a round trip unchanged.
    EXPECT_EQ(second.out, exported.out);

    const auto doc = QJsonDocument::fromJson(exported.out.toUtf8());
    const auto bron = doc[QStringLiteral("bedrijven")][0][QStringLiteral("bronnen")][1];
    // An exact comparison: the fractional emission 800.5 keeps its value through import, storage
    // and export.
    EXPECT_EQ(bron[QStringLiteral("e_aanvraag")].toDouble(), 800.5);
    EXPECT_EQ(doc[QStringLiteral("bedrijven")][0][QStringLiteral("ggl")][0][QStringLiteral("id")]
                  .toString(),
              QStringLiteral("Woning é"));
}

// Each bad file must give exit code 1 and a message on stderr, and it must leave the company list
// empty. In the first case only company B is wrong, so company A being absent shows that a file is
// refused as a whole.
TEST_F(Cli, RefusedFileStoresNothingAndNamesTheItem) {
    struct Case {
        const char* name;
        QByteArray json;
        const char* message;
    };
    const Case cases[] = {
        {"x_out_of_range",
         R"({"bedrijven":[{"naam":"A"},{"naam":"B","bronnen":[{"id":"EP9","x":300000,"y":463000,"ep_hoogte":6,"gem_gebouwhoogte":5,"e_aanvraag":100}]}]})",
         "Fout in invoerbereik"},
        {"building_before_stack",
         R"({"bedrijven":[{"naam":"A","bronnen":[{"id":"EP1","x":1,"y":400000,"ep_hoogte":101,"gem_gebouwhoogte":101,"e_aanvraag":100}]}]})",
         "Gem. Gebouwhoogte niet tussen 0 en 100"},
        {"ggl_y", R"({"bedrijven":[{"naam":"A","ggl":[{"id":"W","x":1,"y":1,"geurnorm":2}]}]})",
         "Y Coord. niet tussen 300000 en 625000"},
        {"not_json", "{bedrijven", "geen geldige JSON"},
        {"fraction",
         R"({"bedrijven":[{"naam":"A","ggl":[{"id":"W","x":1.5,"y":400000,"geurnorm":2}]}]})",
         "geheel getal"},
        {"label_too_long",
         R"({"bedrijven":[{"naam":"A","ggl":[{"id":"123456789012345678901","x":1,"y":400000,"geurnorm":2}]}]})",
         "langer dan 20 tekens"},
        // A misspelt key used to be ignored and its field stored as 0.
        {"misspelt_emission",
         R"({"bedrijven":[{"naam":"A","bronnen":[{"id":"EP1","x":155000,"y":463000,"ep_hoogte":6,"gem_gebouwhoogte":5,"E_aanvraag":12000}]}]})",
         "Bedrijf 1 (A), bron 1 (EP1): onbekende sleutel \"E_aanvraag\""},
        {"missing_standard",
         R"({"bedrijven":[{"naam":"A","ggl":[{"id":"W","x":155000,"y":463000}]}]})",
         "Bedrijf 1 (A), GGL 1 (W): \"geurnorm\" ontbreekt."},
        {"line_break_in_name", "{\"bedrijven\":[{\"naam\":\"Jansen\\nBV\"}]}",
         "Bedrijf 1: \"naam\" bevat een stuurteken"},
        // Not finite: refused even with --unchecked (see below).
        {"emission_not_finite",
         R"({"bedrijven":[{"naam":"A","bronnen":[{"id":"EP1","x":155000,"y":463000,"ep_hoogte":6,"gem_gebouwhoogte":5,"e_aanvraag":1e999}]}]})",
         "geen geldige JSON"},
    };
    // The home persists across iterations. An empty list after each case therefore also shows that
    // no earlier case left anything behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r =
            run({QStringLiteral("import"), write(QStringLiteral("bad.json"), c.json)});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_EQ(run({QStringLiteral("list")}).out, QString());
    }
    // The range message names the company and the emission point.
    const Outcome r =
        run({QStringLiteral("import"), write(QStringLiteral("bad.json"), cases[0].json)});
    // The range message locates the fault by company position and name and by source position and
    // id, here the second company and its first source, and it gives the allowed X range.
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Bedrijf 2 (B), bron 1 (EP9): X Coord. niet tussen 0 en 281800")))
        << r.err.toStdString();

    // --unchecked stores what the checks refuse.
    const Outcome unchecked =
        run({QStringLiteral("import"), write(QStringLiteral("bad.json"), cases[0].json),
             QStringLiteral("--unchecked")});
    // With nothing stored before, the two companies that --unchecked lets through get IDs 1 and 2.
    EXPECT_EQ(unchecked.code, 0);
    EXPECT_EQ(unchecked.out, QStringLiteral("1\n2\n"));
    // --unchecked leaves out the range checks, not the others.
    for (const char* name : {"misspelt_emission", "line_break_in_name", "emission_not_finite"}) {
        SCOPED_TRACE(name);
        // Each case is looked up by its name in the table above, so its JSON and expected message
        // are reused as they are.
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) {
            return std::string_view(k.name) == name;
        });
        const Outcome refused =
            run({QStringLiteral("import"), write(QStringLiteral("bad.json"), c->json),
                 QStringLiteral("--unchecked")});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c->message)))
            << refused.err.toStdString();
    }
    // Still only the two companies from the --unchecked import: the three refused imports stored
    // nothing, even with --unchecked.
    EXPECT_EQ(run({QStringLiteral("list")}).out.count(QLatin1Char('\n')), 2);
}

TEST_F(Cli, DeleteAsksAndCopyProposesName) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);

    // Without --yes, the empty stdin from run gives no confirmation. The command exits with 1
    // after printing the question, and the record stays.
    const Outcome no = run({QStringLiteral("delete"), QStringLiteral("1")});
    EXPECT_EQ(no.code, 1);
    EXPECT_TRUE(no.err.contains(
        QStringLiteral("Confirm Delete: Are you sure you want to delete the highlighted record?")));
    EXPECT_TRUE(run({QStringLiteral("list")}).out.startsWith(QStringLiteral("1\t")));

    const Outcome copy = run({QStringLiteral("copy"), QStringLiteral("1"),
                              QStringLiteral("--meteo"), QStringLiteral("Schiphol")});
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    // The copy gets the next ID, 3, after the two imported companies.
    EXPECT_EQ(copy.out, QStringLiteral("3\n"));
    const auto doc = QJsonDocument::fromJson(
        run({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("3")}).out.toUtf8());
    const auto source = doc[QStringLiteral("bedrijven")][0].toObject();
    const auto copied = doc[QStringLiteral("bedrijven")][1].toObject();
    // The proposed name is "Kopie van " followed by the original name, special characters
    // included. Only the copy's meteo changes; its sources and GGLs equal the original's.
    EXPECT_EQ(copied[QStringLiteral("naam")].toString(),
              QStringLiteral("Kopie van Jansen & Zn <\"de Hoeve\">"));
    EXPECT_EQ(copied[QStringLiteral("meteo")].toString(), QStringLiteral("Schiphol"));
    EXPECT_EQ(source[QStringLiteral("meteo")].toString(), QStringLiteral("Eindhoven"));
    EXPECT_EQ(copied[QStringLiteral("bronnen")], source[QStringLiteral("bronnen")]);
    EXPECT_EQ(copied[QStringLiteral("ggl")], source[QStringLiteral("ggl")]);

    const Outcome yes =
        run({QStringLiteral("delete"), QStringLiteral("1"), QStringLiteral("--yes")});
    EXPECT_EQ(yes.code, 0);
    EXPECT_FALSE(run({QStringLiteral("list")}).out.contains(QStringLiteral("1\tJansen")));
    // Exporting an ID that no longer exists fails with exit code 1.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("1")}).code, 1);
}

// Runs SQL on a record file from outside the program.
bool execOn(const QString& path, const char* sql) {
    // The && stops at a failed open, so the SQL runs only on an opened database. sqlite3_close is
    // called in every case: sqlite3_open can hand back a handle even when it fails, and closing a
    // null handle does nothing.
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The data files are SQLite databases named .tps in home. A trigger that aborts every DELETE makes
// each delete attempt fail, for a company and for a saved calculation alike.
TEST_F(Cli, AScriptedYesGivesUpAfterABoundedNumberOfRetries) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);
    // A saved calculation of company 1, and deletes that keep failing in both files.
    ASSERT_TRUE(execOn(m_home + QStringLiteral("/Berekeningen.tps"),
                       "INSERT INTO BEREKENINGEN (ID, FK, NAAM) VALUES (1, 1, 'Eerste');"
                       "CREATE TRIGGER refuse BEFORE DELETE ON BEREKENINGEN "
                       "BEGIN SELECT RAISE(ABORT, 'kept by test'); END"));
    ASSERT_TRUE(execOn(m_home + QStringLiteral("/Bedrijven.tps"),
                       "CREATE TRIGGER refuse BEFORE DELETE ON BEDRIJVEN "
                       "BEGIN SELECT RAISE(ABORT, 'kept by test'); END"));
    const QStringList commands[] = {
        {QStringLiteral("delete"), QStringLiteral("2"), QStringLiteral("--yes")},
        {QStringLiteral("saved"), QStringLiteral("delete"), QStringLiteral("1"),
         QStringLiteral("--yes")},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const Outcome r = run(command);
        EXPECT_EQ(r.code, 1);
        // Four attempts, the first one and three retries, each reported with both error lines. The
        // run then ends with the give-up message and exit code 1.
        EXPECT_EQ(r.err.count(QStringLiteral("Record was not deleted: ")), 4)
            << r.err.toStdString();
        EXPECT_EQ(r.err.count(QStringLiteral("Record Delete Error: An error was experienced")), 4);
        EXPECT_TRUE(r.err.endsWith(
            QStringLiteral("Record Delete Error: Opgegeven na 3 nieuwe pogingen.\n")))
            << r.err.toStdString();
    }
    // Both companies and the saved calculation "Eerste" (ID 1, belonging to company 1) are still
    // there after all the failed deletes.
    EXPECT_EQ(run({QStringLiteral("list")}).out.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(run({QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("1")})
                    .out.startsWith(QStringLiteral("1\tEerste\t")));
}

TEST_F(Cli, CalcSavesAndReportsExitCodes) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);

    // An own roughness outside 0.03 ... 1 is refused before anything runs.
    const Outcome refused = run({QStringLiteral("calc"), QStringLiteral("1"),
                                 QStringLiteral("--ruwheid"), QStringLiteral("1.5")});
    // An out-of-range roughness gives exit code 3, which tells it apart from the usage refusals
    // with code 1.
    EXPECT_EQ(refused.code, 3);
    EXPECT_TRUE(refused.err.contains(QStringLiteral(
        "Ruwheid niet tussen 0.03 en 1, kontroleer uw instellingen en begin opnieuw!")));

    // With the real model: loads for the locations, saved under a name.
    const Outcome calc =
        run({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--ruwheid"),
             QStringLiteral("0,3"), QStringLiteral("--save"), QStringLiteral("Eerste")});
    ASSERT_EQ(calc.code, 0) << calc.err.toStdString();
    EXPECT_TRUE(calc.out.contains(QStringLiteral("Ruwheid: 0,30 (eigen)")))
        << calc.out.toStdString();
    EXPECT_TRUE(calc.out.endsWith(QStringLiteral("BER:ID 1\n"))) << calc.out.toStdString();
    const QStringList lines = calc.out.split(QLatin1Char('\n'));
    const auto woning = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(QStringLiteral("Woning é"));
    });
    ASSERT_NE(woning, lines.end());
    // In the row of the GGL, the text from column 57 on must not be blank, which shows a load was
    // printed for that location.
    EXPECT_FALSE(woning->mid(57).trimmed().isEmpty()) << woning->toStdString();

    const Outcome list =
        run({QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("1")});
    EXPECT_TRUE(list.out.startsWith(QStringLiteral("1\tEerste\t"))) << list.out.toStdString();
    const Outcome show =
        run({QStringLiteral("saved"), QStringLiteral("show"), QStringLiteral("1")});
    EXPECT_TRUE(show.out.contains(QStringLiteral("Woning é")));
    // Deleting a saved calculation asks for confirmation like deleting a company: refused without
    // --yes, done with it, and afterwards the list for company 1 is empty.
    EXPECT_EQ(run({QStringLiteral("saved"), QStringLiteral("delete"), QStringLiteral("1")}).code,
              1);
    EXPECT_EQ(run({QStringLiteral("saved"), QStringLiteral("delete"), QStringLiteral("1"),
                   QStringLiteral("--yes")})
                  .code,
              0);
    EXPECT_EQ(run({QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("1")}).out,
              QString());

    // Without a roughness grid the derived roughness falls back to 0.1 after its message.
    const Outcome derived = run({QStringLiteral("calc"), QStringLiteral("2")});
    EXPECT_EQ(derived.code, 0) << derived.err.toStdString();
    EXPECT_TRUE(derived.out.contains(QStringLiteral("Ruwheid: 0,10 (berekend)")))
        << derived.out.toStdString();
}

TEST_F(Cli, ContourMapComputedExportedSavedAndShown) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);

    const QString geojson = m_root.path() + QStringLiteral("/kaart.geojson");
    const Outcome grid =
        run({QStringLiteral("grid"), QStringLiteral("1"), QStringLiteral("--stap"),
             QStringLiteral("50"), QStringLiteral("--marge"), QStringLiteral("200"),
             QStringLiteral("--ruwheid"), QStringLiteral("0.3"), QStringLiteral("--uit"), geojson});
    // With margin 200, the sources and GGL box 155000..155300 by 463000..463020 becomes X
    // 154800..155500, which is 700/50 + 1 = 15 nodes. Y runs from 462800 to 463220, and 420 m is
    // 8.4 steps of 50, so the top is raised to 463250: 9 steps and 10 nodes. Thousands are printed
    // with a space.
    ASSERT_EQ(grid.code, 0) << grid.err.toStdString();
    // Box 155000..155300 x 463000..463020 widened by 200 m: 15 x 10 nodes 50 m apart.
    EXPECT_TRUE(grid.out.startsWith(QStringLiteral(
        "Rooster: 15 x 10 punten, stap 50 m, van X 154 800 Y 462 800 tot X 155 500 Y 463 250\n")))
        << grid.out.toStdString();
    EXPECT_TRUE(grid.out.contains(QStringLiteral("Maximum: ")));
    // The output has a contour level of 2,00 ouE/m3, the same value as the GGL's geurnorm in
    // kCompanies.
    EXPECT_TRUE(grid.out.contains(QStringLiteral("      2,00 ouE/m3: ")));
    EXPECT_TRUE(grid.out.endsWith(QStringLiteral("Geschreven: %1\n").arg(geojson)));
    QFile file(geojson);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject collection = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(collection.value(QStringLiteral("type")).toString(),
              QStringLiteral("FeatureCollection"));

    struct Refusal {
        const char* arguments;
        const char* message;
    };
    // Each refusal needs exit code 1 and names its limit. Step 10 with margin 5000 gives roughly a
    // thousand nodes along each axis, far above the 40 000-point limit. Contour options on calc
    // are refused without --contouren.
    const Refusal refusals[] = {
        {"grid 1 --uit kaart.dwg", ".gpkg, .geojson, .shp, .kml, .tif of .asc"},
        {"grid 1 --uit kaart.gpkg --stap 5", "tussen 10 en 100 m"},
        {"grid 1 --uit kaart.gpkg --stap 10 --marge 5000", "de grens van 40 000 punten"},
        {"grid 1 --uit kaart.gpkg --niveaus 1,nul", "\"nul\" is geen getal"},
        {"calc 1 --stap 50", "horen bij --contouren"},
    };
    for (const Refusal& r : refusals) {
        const Outcome refused = run(QString::fromUtf8(r.arguments).split(QLatin1Char(' ')));
        EXPECT_EQ(refused.code, 1) << r.arguments;
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(r.message)))
            << r.arguments << ": " << refused.err.toStdString();
    }

    // Saved first, this calculation gets BER ID 1 and "Zonder kaart" gets 2. "saved show" then
    // reports whether each one has contours.
    const Outcome with =
        run({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--save"),
             QStringLiteral("Met kaart"), QStringLiteral("--contouren"), QStringLiteral("--stap"),
             QStringLiteral("50"), QStringLiteral("--marge"), QStringLiteral("200")});
    ASSERT_EQ(with.code, 0) << with.err.toStdString();
    EXPECT_TRUE(with.out.contains(QStringLiteral("Rooster: 15 x 10 punten")));
    const Outcome without = run({QStringLiteral("calc"), QStringLiteral("1"),
                                 QStringLiteral("--save"), QStringLiteral("Zonder kaart")});
    ASSERT_EQ(without.code, 0) << without.err.toStdString();
    EXPECT_TRUE(run({QStringLiteral("saved"), QStringLiteral("show"), QStringLiteral("1")})
                    .out.contains(QStringLiteral("\nContouren: ja\n")));
    EXPECT_TRUE(run({QStringLiteral("saved"), QStringLiteral("show"), QStringLiteral("2")})
                    .out.contains(QStringLiteral("\nContouren: nee\n")));

    // The report of the calculation saved with its map has the map's page; the other has none.
    for (const auto& [berId, page] : {std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(berId);
        const QString docx = m_root.path() + QStringLiteral("/rapport%1.docx").arg(berId);
        const Outcome report =
            run({QStringLiteral("report"), QString::number(berId), QStringLiteral("--out"), docx});
        ASSERT_EQ(report.code, 0) << report.err.toStdString();
        QFile written(docx);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        auto parts = docx_test::unzip(written.readAll());
        const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
        bool title = false;
        int pictures = 0;
        for (const docx_test::Block& block : doc.blocks) {
            title = title || block.paragraph.text() == QStringLiteral("Geurcontouren");
            pictures += block.paragraph.hasPicture ? 1 : 0;
        }
        EXPECT_EQ(title, page);
        // The chart and the wind rose, and the map where there is one.
        EXPECT_EQ(pictures, page ? 3 : 2);
    }
}

TEST_F(Cli, OptionsAndArgumentsAreChecked) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);
    // Each of these would otherwise run with something the user did not ask for; the refusal
    // names what was wrong and shows how the command is used.
    struct Case {
        const char* name;
        const char* arguments;  // split at spaces
        const char* names;
    };
    // Each argument string is split on spaces. Each case must give exit code 1, empty stdout, the
    // offending option, argument or command named on stderr, and the usage text.
    const Case cases[] = {
        {"misspelled_option", "calc 1 --ruwhied 0.5", "--ruwhied"},
        {"unknown_flag", "list --all", "--all"},
        {"single_dash_unknown", "list -x", "-x"},
        {"option_of_another_command", "calc 1 --naam Jansen", "--naam"},
        {"extra_argument", "calc 1 2", "2"},
        {"extra_argument_init", "init nu", "nu"},
        {"missing_argument", "roughness 1 2 3", "roughness"},
        {"missing_value", "calc 1 --ruwheid", "--ruwheid"},
        {"flag_with_value", "calc 1 --json=ja", "--json"},
        {"repeated_option", "calc 1 --ruwheid 0.3 --ruwheid 0.5", "--ruwheid"},
        {"unknown_subcommand", "saved lijst 1", "lijst"},
        {"unknown_command", "frobnicate", "frobnicate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r =
            run(QString::fromUtf8(c.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.names))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Gebruik: vaduvevedu-cli")))
            << r.err.toStdString();
        // The refusal must not contain the English word "Unknown".
        EXPECT_FALSE(r.err.contains(QStringLiteral("Unknown"))) << r.err.toStdString();
    }
    // The usage shown belongs to the command that was meant.
    const Outcome calc = run({QStringLiteral("calc"), QStringLiteral("1"),
                              QStringLiteral("--ruwheid=0.5"), QStringLiteral("--frob")});
    // Even with an unknown option present, the usage shown is the one for calc, the command that
    // was given.
    EXPECT_TRUE(calc.err.contains(QStringLiteral("Gebruik: vaduvevedu-cli calc ID")))
        << calc.err.toStdString();
    // Nothing ran: no input files were written for the model.
    EXPECT_FALSE(QDir(m_root.path() + QStringLiteral("/Input")).exists() &&
                 !QDir(m_root.path() + QStringLiteral("/Input")).isEmpty(QDir::Files));

    // --optie=waarde is the same as --optie waarde, in either place on the line.
    for (const char* spelling :
         {"calc 1 --ruwheid=1.5", "calc --ruwheid 1.5 1", "--ruwheid=1.5 calc 1"}) {
        SCOPED_TRACE(spelling);
        const Outcome r = run(QString::fromUtf8(spelling).split(QLatin1Char(' ')));
        // All three spellings reach the roughness check and fail with code 3. The value is read
        // whether it is written with "=" or as the next word, and whether the option stands before
        // or after the command.
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Ruwheid niet tussen 0.03 en 1")))
            << r.err.toStdString();
    }
    // "--naam=Kopie A" is one list element, so its space belongs to the value. Both options use
    // the "=" form.
    const Outcome copy =
        run({QStringLiteral("copy"), QStringLiteral("1"), QStringLiteral("--naam=Kopie A"),
             QStringLiteral("--meteo=Schiphol")});
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    // The expected list row is built from the ID that copy printed, with its newline trimmed.
    EXPECT_TRUE(
        run({QStringLiteral("list")})
            .out.contains(QStringLiteral("%1\tKopie A\tSchiphol\t").arg(copy.out.trimmed())));
    // The export takes any number of IDs.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("2"),
                   QStringLiteral("3")})
                  .code,
              0);
    // The help lists every command with its options and goes to stdout.
    const Outcome help = run({QStringLiteral("--help")});
    // --help exits with 0 and writes to stdout, unlike the usage shown after a refusal, which goes
    // to stderr.
    EXPECT_EQ(help.code, 0);
    for (const char* text : {"calc ID", "--ruwheid R", "--save NAAM", "copy ID", "--naam TEKST",
                             "saved delete BER_ID", "roughness XBOTTUM YBOTTUM XTOP YTOP"}) {
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(text))) << text;
    }
}

TEST_F(Cli, InitCreatesEveryDataFile) {
    // init in an empty home creates the seven data files listed below in home, and the Input and
    // Output directories in the root.
    const Outcome r = run({QStringLiteral("init")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* name : {"Bedrijven.tps", "Bronnen.tps", "GeurGevLoc.tps", "Berekeningen.tps",
                             "BerBron.tps", "BerGGL.tps", "Roughness.tps"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFileInfo::exists(m_home + QLatin1Char('/') + QString::fromUtf8(name)));
    }
    EXPECT_TRUE(QFileInfo(m_root.path() + QStringLiteral("/Input")).isDir());
    EXPECT_TRUE(QFileInfo(m_root.path() + QStringLiteral("/Output")).isDir());
    // A second init keeps what is there.
    EXPECT_EQ(run({QStringLiteral("init")}).code, 0);
    // The roughness file made is an empty grid: the mean falls back after its message.
    const Outcome mean =
        run({QStringLiteral("roughness"), QStringLiteral("155000"), QStringLiteral("463000"),
             QStringLiteral("156000"), QStringLiteral("464000")});
    EXPECT_EQ(mean.code, 0) << mean.err.toStdString();
    // The roughness file made by init holds no grid, so the mean over any box falls back to 0.1,
    // printed with a dot rather than the decimal comma that calc uses.
    EXPECT_EQ(mean.out, QStringLiteral("0.1\n"));
}

TEST_F(Cli, UsageErrors) {
    // No arguments at all counts as a usage error, with code 1.
    EXPECT_EQ(run({}).code, 1);
    EXPECT_EQ(run({QStringLiteral("--help")}).code, 0);
    EXPECT_EQ(run({QStringLiteral("frobnicate")}).code, 1);
    // The ID must be numeric. "copy --naam" lacks both the ID and the option's value. An import of
    // a file that does not exist is also refused.
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("abc")}).code, 1);
    EXPECT_EQ(run({QStringLiteral("copy"), QStringLiteral("--naam")}).code, 1);
    EXPECT_EQ(run({QStringLiteral("import"), m_root.path() + QStringLiteral("/missing.json")}).code,
              1);
}

// The loads of a results file of the model: columns 70-83 of each line from the fourth on.
std::vector<double> resultLoads(const QString& path) {
    // If the file cannot be opened the test goes on, with nothing read and an empty vector
    // returned.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    std::vector<double> loads;
    // The first three lines are skipped, from index 3 on. Blank lines, such as the empty piece
    // after the final newline, are left out.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        // The 1-based columns 70 to 83 are the 0-based bytes 69 to 82. Text that is not a number
        // becomes 0.
        loads.push_back(lines[i].mid(69, 14).trimmed().toDouble());
    }
    return loads;
}

// A whole calculation on the measured weather, with the real model library: the version line
// names the station and years without "SYNTHETISCHE METEO", and the loads are those of a direct
// call of the model on the input files the calculation wrote.
TEST_F(Cli, CalcOnMeasuredWeatherEqualsTheModelItself) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);
    // --json prints one JSON object: "versie" with the station and years, "meteo",
    // "waarschuwingen" and the result rows under "rijen".
    const Outcome calc =
        run({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--meteo"),
             QStringLiteral("2011-2020"), QStringLiteral("--ruwheid"), QStringLiteral("0.3"),
             QStringLiteral("--json")});
    ASSERT_EQ(calc.code, 0) << calc.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(calc.out.toUtf8()).object();
    const QString versie = json.value(QStringLiteral("versie")).toString();
    EXPECT_TRUE(versie.contains(QStringLiteral("Eindhoven 2011-2020"))) << versie.toStdString();
    EXPECT_FALSE(versie.contains(QStringLiteral("SYNTHETISCHE METEO"))) << versie.toStdString();
    EXPECT_EQ(json.value(QStringLiteral("meteo")).toString(), QStringLiteral("2011-2020"));
    EXPECT_TRUE(json.value(QStringLiteral("waarschuwingen")).toArray().isEmpty());
    EXPECT_FALSE(calc.err.contains(QStringLiteral("Let op"))) << calc.err.toStdString();
    std::vector<double> loads;
    for (const auto row : json.value(QStringLiteral("rijen")).toArray()) {
        // Only rows of type "G" carry a load. kCompanies has one GGL, so exactly one load is
        // expected.
        if (row.toObject().value(QStringLiteral("type")).toString() == QStringLiteral("G")) {
            loads.push_back(row.toObject().value(QStringLiteral("geurBelasting")).toDouble());
        }
    }
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_GT(loads[0], 0.0);

    // The model called directly on the same input files, from the same home directory.
    const QString results = m_root.path() + QStringLiteral("/Output/RepGeurBelast.dat");
    // The calculation must have left its results file in the root's Output directory. Removing it
    // means the file read below can only come from the direct call of the model.
    ASSERT_TRUE(QFile::remove(results));
    // The model library is loaded from the directory of the CLI binary, and its "ping" entry point
    // is resolved by name.
    QLibrary model(QFileInfo(QStringLiteral(VV_CLI_PATH)).absolutePath() +
                   QStringLiteral("/libzivirare.so"));
    ASSERT_TRUE(model.load()) << model.errorString().toStdString();
    using Ping = int32_t (*)(int32_t*);
    const auto ping = reinterpret_cast<Ping>(model.resolve("ping"));
    ASSERT_NE(ping, nullptr);
    const QString here = QDir::currentPath();
    // The model is called with home as the current directory, as the CLI runs. The old directory
    // is restored before the result is checked, so a failed ASSERT does not leave the test process
    // inside the temporary root.
    ASSERT_TRUE(QDir::setCurrent(m_home));
    int32_t pingIn = 3;
    const int32_t code = ping(&pingIn);
    QDir::setCurrent(here);
    ASSERT_EQ(code, 0);
    // An exact comparison of doubles: the JSON loads must be equal to the numbers parsed from the
    // model's own results file.
    EXPECT_EQ(resultLoads(results), loads);

    // Kept with a saved calculation, and shown by "saved show".
    ASSERT_EQ(run({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--meteo"),
                   QStringLiteral("2011-2020"), QStringLiteral("--ruwheid"), QStringLiteral("0.3"),
                   QStringLiteral("--save"), QStringLiteral("Gemeten")})
                  .code,
              0);
    // The calculation saved as "Gemeten" is the first saved one in this home, so it has ID 1. Its
    // show output names the measured source and its licence.
    const Outcome show =
        run({QStringLiteral("saved"), QStringLiteral("show"), QStringLiteral("1")});
    EXPECT_TRUE(
        show.out.contains(QStringLiteral("Meteo: Eindhoven 2011-2020, gemeten (KNMI)\n"
                                         "Meteorologische gegevens: KNMI, uurgegevens "
                                         "station 370 Eindhoven, 2011\u20132020 (CC BY 4.0)\n")))
        << show.out.toStdString();
    EXPECT_FALSE(show.out.contains(QStringLiteral("Let op"))) << show.out.toStdString();
}

// Which weather a calculation takes: --meteo, else the choice kept in the settings file, else
// 1995-1999; any other value is refused before anything runs. The warnings go to stderr.
TEST_F(Cli, MeteoOptionSettingAndWarnings) {
    ASSERT_EQ(run({QStringLiteral("import"), write(QStringLiteral("a.json"), kCompanies)}).code, 0);
    // Refused values include a single year, the years with an en dash, a word and an empty string.
    // None may write Input/Param.dat, which shows the refusal comes before any model input is
    // made.
    for (const char* wrong : {"2011", "1995–1999", "gemeten", ""}) {
        SCOPED_TRACE(wrong);
        const Outcome r = run({QStringLiteral("calc"), QStringLiteral("1"),
                               QStringLiteral("--meteo"), QString::fromUtf8(wrong)});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.contains(QStringLiteral("--meteo"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_root.path() + QStringLiteral("/Input/Param.dat")));
    }
    const QString meteoWarning =
        QStringLiteral("Let op: synthetische meteo, alleen voor demonstratie");
    const QString gridWarning =
        QStringLiteral("Let op: synthetisch ruwheidsbestand, alleen voor demonstratie");
    // A small demonstration grid around the company, recorded as synthetic.
    ASSERT_EQ(run({QStringLiteral("demo-roughness")}).code, 0);
    // One run each: what s.ini holds or whether it exists, the extra calc options, the years
    // expected in the output, and whether each warning must appear.
    const struct {
        const char* settings;  // the settings file, nullptr: none
        QStringList options;
        const char* years;
        bool syntheticMeteo;
        bool syntheticGrid;
    } cases[] = {
        {nullptr, {}, "1995-1999", true, true},
        {"[Berekenen]\r\nMeteo=2011-2020\r\n", {}, "2011-2020", false, true},
        {"[Berekenen]\r\nMeteo=2011-2020\r\n",
         {QStringLiteral("--meteo"), QStringLiteral("1995-1999")},
         "1995-1999",
         true,
         true},
        {"[Berekenen]\r\nMeteo=onzin\r\n", {}, "1995-1999", true, true},
        {nullptr,
         {QStringLiteral("--meteo"), QStringLiteral("2011-2020"), QStringLiteral("--ruwheid"),
          QStringLiteral("0.2")},
         "2011-2020",
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.years) + " " + c.options.join(QLatin1Char(' ')).toStdString());
        // s.ini is removed before every case, so no case inherits the setting of the one before.
        // write puts it at the path the settings variable points to.
        QFile::remove(m_root.path() + QStringLiteral("/s.ini"));
        if (c.settings != nullptr) {
            write(QStringLiteral("s.ini"), c.settings);
        }
        const Outcome r = run(QStringList{QStringLiteral("calc"), QStringLiteral("1")} + c.options);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("meteo Eindhoven %1").arg(QLatin1String(c.years))))
            << r.out.toStdString();
        // Each warning must appear exactly when the case expects it. Case four keeps the default
        // 1995-1999 because its setting "onzin" is not a known period, and case five has its own
        // roughness of 0.2, so no grid warning is printed.
        EXPECT_EQ(r.err.contains(meteoWarning), c.syntheticMeteo) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(gridWarning), c.syntheticGrid) << r.err.toStdString();
        // The CC BY 4.0 attribution is printed only for measured weather.
        EXPECT_EQ(r.out.contains(QStringLiteral("(CC BY 4.0)")), !c.syntheticMeteo)
            << r.out.toStdString();
    }
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("--meteo 1995-1999|2011-2020")))
        << help.out.toStdString();
}

// The wind rose of a station's weather as a picture, with its figures on stdout; synthetic weather
// said on stderr; a station, weather or file that is not there refused.
TEST_F(Cli, WindRosePicture) {
    const QString png = m_root.path() + QStringLiteral("/roos.png");
    const Outcome measured =
        run({QStringLiteral("windroos"), QStringLiteral("--station"), QStringLiteral("Eindhoven"),
             QStringLiteral("--meteo"), QStringLiteral("2011-2020"), QStringLiteral("--png"), png});
    ASSERT_EQ(measured.code, 0) << measured.err.toStdString();
    const QStringList lines = measured.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Windroos Eindhoven 2011\u20132020 (KNMI, gemeten)"));
    // 87672 hours is 24 times the 3653 days of 2011 to 2020, three of those years being leap
    // years.
    EXPECT_TRUE(lines.contains(QStringLiteral("Geldige uren\t87672")))
        << measured.out.toStdString();
    // Measured weather: nothing to warn about, and nothing of the window libraries on stderr.
    EXPECT_EQ(measured.err, QString());
    // The shares of the sectors, the calm and the variable hours make up the whole.
    double total = 0;
    for (const QString& line : lines) {
        // Sector rows are counted when their first cell is an integer and there are five cells,
        // the sector and four speed classes. The calm and variable rows are added as well.
        // value(0) returns an empty string on a line without cells, so toInt fails there.
        const QStringList cells = line.split(QLatin1Char('\t'));
        bool number = false;
        cells.value(0).toInt(&number);
        if ((number && cells.size() == 5) || cells.value(0) == QStringLiteral("Windstil") ||
            cells.value(0) == QStringLiteral("Veranderlijk")) {
            for (qsizetype i = 1; i < cells.size(); ++i) {
                total += cells[i].toDouble();
            }
        }
    }
    // The shares are printed rounded, so the sum only has to be within 0.1 of 100.
    EXPECT_NEAR(total, 100.0, 0.1);
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // A PNG file starts with byte 0x89 followed by "PNG".
    EXPECT_TRUE(picture.read(8).startsWith("\x89PNG"));

    // The station is given in lower case and is still accepted; the title prints it as "Schiphol".
    const Outcome synthetic =
        run({QStringLiteral("windroos"), QStringLiteral("--station"), QStringLiteral("schiphol"),
             QStringLiteral("--meteo"), QStringLiteral("1995-1999"), QStringLiteral("--png"), png});
    ASSERT_EQ(synthetic.code, 0) << synthetic.err.toStdString();
    EXPECT_TRUE(
        synthetic.out.startsWith(QStringLiteral("Windroos Schiphol 1995\u20131999 (synthetisch)")));
    EXPECT_TRUE(synthetic.err.contains(
        QStringLiteral("Let op: synthetische meteo, alleen voor demonstratie")));

    // Refused: a station that is not there, a period that is not offered, a call without --png,
    // and a PNG path in a directory that does not exist. Each gives code 1, empty stdout and a
    // message on stderr.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("--station"), QStringLiteral("Utrecht"),
                      QStringLiteral("--png"), png},
          QStringList{QStringLiteral("--station"), QStringLiteral("Eindhoven"),
                      QStringLiteral("--meteo"), QStringLiteral("2000-2010"),
                      QStringLiteral("--png"), png},
          QStringList{QStringLiteral("--station"), QStringLiteral("Eindhoven")},
          QStringList{QStringLiteral("--station"), QStringLiteral("Eindhoven"),
                      QStringLiteral("--png"),
                      m_root.path() + QStringLiteral("/geen/map/roos.png")}}) {
        SCOPED_TRACE(wrong.join(QLatin1Char(' ')).toStdString());
        const Outcome r = run(QStringList{QStringLiteral("windroos")} + wrong);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

}  // namespace
