// The tools as consultants run them, checked against published and peer figures.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support.h"

namespace {

using model_test::runTool;

// One data line of the screening tool's output, its five whitespace-separated columns in the order
// they are read; the tests compare he with effective height, sy and sz with the dispersion widths,
// and c, scaled, with concentration per unit emission.
struct Row {
    double x, he, sy, sz, c;
};

// Runs the screening tool and returns its data rows, skipping empty lines and lines that start
// with '#'. A nonzero exit status or an unreadable line is recorded as a failure but does not stop
// parsing, so callers get whatever rows were read and check the count themselves.
std::vector<Row> screen(const std::string& arguments) {
    const auto result = runTool(std::string(ZIVIRARE_SCREEN_PATH) + " " + arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    std::vector<Row> rows;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        // Value-initialised, so a line with too few numbers leaves the remaining fields at zero
        // rather than indeterminate.
        Row r{};
        fields >> r.x >> r.he >> r.sy >> r.sz >> r.c;
        EXPECT_FALSE(fields.fail()) << line;
        rows.push_back(r);
    }
    return rows;
}

// A regulatory screening model for a 6.5 m stack, d 0.5 m, v 4 m/s, no building: effective
// height and concentration in ug/m3 per g/s at 100, 300 and 1000 m.
struct PeerCase {
    const char* klasse;
    const char* u10;
    double he;
    // Expected concentrations in the same order as the --afstanden list 100,300,1000, so row i is
    // matched with c[i].
    double c[3];
};
const PeerCase kPeerCases[] = {{"B", "2", 9.50, {520.7, 96.19, 9.412}},
                               {"D", "3", 8.33, {566.6, 305.8, 46.91}},
                               {"F", "2", 9.50, {9.962, 616.0, 266.6}}};

TEST(Screen, PeerScreeningFigures) {
    for (const auto& c : kPeerCases) {
        const auto rows = screen(std::string("--klasse ") + c.klasse + " --u10 " + c.u10 +
                                 " --hoogte 6.5 --diameter 0.5 --uittree 4 --afstanden "
                                 "100,300,1000");
        // ASSERT so that a short output ends this case before rows[i] is indexed.
        ASSERT_EQ(rows.size(), 3u) << c.klasse;
        for (std::size_t i = 0; i < 3; ++i) {
            // The same effective height is expected at every distance; the peer figures carry two
            // decimals, hence the 0.005 window.
            EXPECT_NEAR(rows[i].he, c.he, 0.005) << c.klasse;
            // Multiplying c by 1e6 turns it into ug/m3 per g/s, and it must lie within 1 % of the
            // peer value; for class D at 300 m that is 305.8 ± 3.058.
            EXPECT_NEAR(rows[i].c * 1e6, c.c[i], 0.01 * c.c[i]) << c.klasse << " " << rows[i].x;
        }
    }
}

// Plain sigma-z from the rural tables (no rise, no building).
struct SigmaCase {
    const char* klasse;
    const char* x;
    double sz;
};
// Distances are kept as text because they are pasted straight into --afstanden; each case asks for
// one distance and so yields one row.
const SigmaCase kSigmaCases[] = {{"D", "500", 18.2969},  {"D", "2000", 50.1514},
                                 {"E", "1500", 27.9312}, {"F", "800", 11.9762},
                                 {"A", "350", 58.9556},  {"B", "300", 30.1442}};

TEST(Screen, PublishedSigmaZ) {
    for (const auto& c : kSigmaCases) {
        // With diameter and uittree at zero and no --gebouw, the compared figure is the table
        // sigma-z alone; u10 is 3 in every case.
        const auto rows =
            screen(std::string("--klasse ") + c.klasse +
                   " --u10 3 --hoogte 10 --diameter 0 --uittree 0 --afstanden " + c.x);
        ASSERT_EQ(rows.size(), 1u);
        // Relative window of 1e-4: for D at 500 m that is 18.2969 ± 0.0018, so the tables must
        // agree to about four significant digits.
        EXPECT_NEAR(rows[0].sz, c.sz, 1e-4 * c.sz) << c.klasse << " " << c.x;
    }
}

// The worked example of a standard textbook: class B, u = 2 m/s at the stack, He = 40 m,
// Q = 0.37 g/s. The stack is 40 m high, so u10 is chosen to give 2 m/s there.
TEST(Screen, TextbookWorkedExample) {
    // Scaling u10 by (40/10)^0.07 must give 2 m/s at the 40 m stack, so 2 is divided by 4^0.07 ≈
    // 1.1019, giving u10 ≈ 1.815 m/s.
    const double u10 = 2.0 / std::pow(4.0, 0.07);
    std::ostringstream args;
    // Seventeen significant digits carry the double through the command line without loss, so the
    // tool sees the u10 computed above.
    args.precision(17);
    args << "--klasse B --u10 " << u10 << " --hoogte 40 --diameter 0 --uittree 0"
         << " --afstanden 260,280,300";
    const auto rows = screen(args.str());
    ASSERT_EQ(rows.size(), 3u);
    const double sz[] = {26.2, 28.2, 30.1}, sy[] = {45.9, 49.0, 52.2},
                 chi[] = {1.53e-5, 1.56e-5, 1.55e-5};
    for (std::size_t i = 0; i < 3; ++i) {
        // With no diameter and no exit velocity the effective height must equal the 40 m stack to
        // within rounding.
        EXPECT_NEAR(rows[i].he, 40.0, 1e-9);
        EXPECT_NEAR(rows[i].sz, sz[i], 0.05) << rows[i].x;  // three digits in the book
        EXPECT_NEAR(rows[i].sy, sy[i], 0.05) << rows[i].x;
        // Rows hold concentration per g/s, so multiplying by Q = 0.37 g/s gives the book's chi; at
        // 260 m the window is 1.53e-5 ± 1.53e-7.
        EXPECT_NEAR(rows[i].c * 0.37, chi[i], 0.01 * chi[i]) << rows[i].x;
    }
}

// The help text must exit 0 and show the usage line; each malformed call must exit 2: class G, no
// --afstanden, a u10 of 0, a negative distance, and an unknown option.
TEST(Screen, OptionsAndMistakes) {
    const auto help = runTool(std::string(ZIVIRARE_SCREEN_PATH) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Gebruik: zivirare-screen"), std::string::npos);
    for (const char* bad : {"--klasse G --u10 2 --hoogte 6 --diameter 0 --uittree 0 --afstanden 1",
                            "--klasse D --u10 2 --hoogte 6 --diameter 0 --uittree 0",
                            "--klasse D --u10 0 --hoogte 6 --diameter 0 --uittree 0 --afstanden 1",
                            "--klasse D --u10 2 --hoogte 6 --diameter 0 --uittree 0 --afstanden "
                            "100,-5",
                            "--klasse D --u10 2 --hoogte 6 --diameter 0 --uittree 0 --afstanden "
                            "100 --onbekend 3"}) {
        // runTool is called directly because screen would record the nonzero status as a failure.
        EXPECT_EQ(runTool(std::string(ZIVIRARE_SCREEN_PATH) + " " + bad).status, 2) << bad;
    }
    // A lid, a crosswind offset and a building all change the figures as they should.
    const std::string base =
        "--klasse C --u10 3 --hoogte 6.5 --diameter 0.5 --uittree 4 "
        "--afstanden 400";
    // Reference concentration at 400 m; each run below adds one option to the same base arguments.
    const double free = screen(base)[0].c;
    // A --menghoogte of 40 m must raise the concentration above the free value.
    EXPECT_GT(screen(base + " --menghoogte 40")[0].c, free);
    // Thirty metres off the plume axis the concentration must fall.
    EXPECT_LT(screen(base + " --y 30")[0].c, free);
    // The building is checked on sz rather than on concentration: it must make the plume taller.
    EXPECT_GT(screen(base + " --gebouw 5")[0].sz, screen(base)[0].sz);
}

// The synthesised file must equal the shipped synthetic file byte for byte, so synthesis gives the
// same output on every run, and it must carry the SYNTHETISCH mark.
TEST(MeteoTool, SynthesisIsDeterministicAndPlausible) {
    const model_test::TempRoot root;
    const auto out = root.root() / "eindhoven.dat";
    ASSERT_EQ(
        runTool(std::string(ZIVIRARE_METEO_PATH) + " synth --station 370 --out " + out.string())
            .status,
        0);
    const std::string made = model_test::readFile(out);
    EXPECT_EQ(made,
              model_test::readFile(std::string(ZIVIRARE_BUILT_DATA) + "/mixeindhoven9599.dat"));
    EXPECT_NE(made.find("SYNTHETISCH"), std::string::npos);

    const auto stats = runTool(std::string(ZIVIRARE_METEO_PATH) + " stats " + out.string());
    ASSERT_EQ(stats.status, 0);
    // 43824 is 1826 days of 24 hours; every hour must be valid.
    EXPECT_NE(stats.out.find("Uren: 43824, geldig 43824"), std::string::npos) << stats.out;
    const auto at = stats.out.find("Gemiddelde wind: ");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of "Gemiddelde wind: ", so stod starts at the number and stops at the first
    // character that cannot belong to it.
    const double mean = std::stod(stats.out.substr(at + 17));
    EXPECT_NEAR(mean, 3.6, 0.2);
    // The south-west (210 and 240 degrees) is the most frequent wind.
    std::istringstream lines(stats.out);
    std::string line, best;
    // Starts below any share, so the first direction line always becomes the best.
    double bestShare = -1.0;
    while (std::getline(lines, line)) {
        // A line containing " graden: " is a direction line: the text before the marker names the
        // direction and the number after it (offset 9, the marker's length) is its share.
        const auto g = line.find(" graden: ");
        if (g != std::string::npos) {
            const double share = std::stod(line.substr(g + 9));
            // Strictly greater, so when shares tie the direction listed first is kept.
            if (share > bestShare) {
                bestShare = share;
                best = line.substr(0, g);
            }
        }
    }
    EXPECT_TRUE(best.find("210") != std::string::npos || best.find("240") != std::string::npos)
        << best;

    // A second shipped file read with --ruwheid 0.03; only its mean wind is checked, which must
    // lie within 4.75 to 5.25 m/s.
    const auto schiphol = runTool(std::string(ZIVIRARE_METEO_PATH) + " stats " +
                                  ZIVIRARE_BUILT_DATA + "/mixschiphol9599.dat --ruwheid 0.03");
    const auto s = schiphol.out.find("Gemiddelde wind: ");
    ASSERT_NE(s, std::string::npos);
    EXPECT_NEAR(std::stod(schiphol.out.substr(s + 17)), 5.0, 0.25);
}

// A hand-written CRLF file is imported limited to 1995–1999, then over its own span, then with
// invalid periods; importing synthetic data must keep its mark.
TEST(MeteoTool, ImportKeepsThePeriodAndReportsGaps) {
    const model_test::TempRoot root;
    const auto in = root.root() / "uurgeg_370.txt";
    // Three hours: hour 24 of the last day of 1994, then hours 1 and 2 of 1995, the latter with an
    // empty DD.
    model_test::writeFile(in, model_test::crlf({
                                  "BRON: weerdienst",
                                  "STN,YYYYMMDD,   HH,   DD,   FH,   FF,    T,    N,    Q",
                                  "  370,19941231,   24,  240,   50,   50,   10,    8,    0",
                                  "  370,19950101,    1,  240,   50,   50,   10,    8,    0",
                                  "  370,19950101,    2,     ,   50,   50,   10,    8,    0",
                              }));
    const auto out = root.root() / "kopie.dat";
    const auto result = runTool(std::string(ZIVIRARE_METEO_PATH) + " import " + in.string() +
                                " --out " + out.string() + " --van 1995 --tot 1999");
    ASSERT_EQ(result.status, 0);
    // Of the 43824 hours in 1995–1999 only the two 1995 hours are present, so 43824 − 2 = 43822
    // are missing; the hour with an empty DD is taken over but counted as lacking direction or
    // speed.
    EXPECT_NE(result.out.find("Overgenomen: 2 uren; ontbrekend: 43822 uren; zonder windrichting "
                              "of windsnelheid: 1 uren"),
              std::string::npos)
        << result.out;
    const std::string copy = model_test::readFile(out);
    // The copied line keeps CRLF and the column widths but has eight fields where the input has
    // nine: one of the two 50 columns is not written.
    EXPECT_NE(copy.find("  370,19950101,    1,  240,   50,   10,    8,    0\r\n"),
              std::string::npos);
    EXPECT_EQ(copy.find("19941231"), std::string::npos);
    EXPECT_EQ(copy.find("SYNTHETISCH"), std::string::npos);
    // rfind at position 0 tests a prefix: the copy must start with the source's BRON line followed
    // by a generated line naming the period and the station.
    EXPECT_EQ(copy.rfind("BRON: weerdienst\r\n# Uurgegevens 1995-1999 van station Eindhoven", 0),
              0u)
        << copy.substr(0, 200);
    // Without --van and --tot: every hour from the first to the last in the file.
    const auto all = runTool(std::string(ZIVIRARE_METEO_PATH) + " import " + in.string() +
                             " --out " + out.string());
    ASSERT_EQ(all.status, 0);
    // Without limits the period runs from the 1994 hour to hour 2 of 1995, three consecutive
    // hours, so none is missing and the 1994 hour is now copied.
    EXPECT_NE(all.out.find("Overgenomen: 3 uren; ontbrekend: 0 uren; zonder windrichting "
                           "of windsnelheid: 1 uren"),
              std::string::npos)
        << all.out;
    EXPECT_NE(
        model_test::readFile(out).find("  370,19941231,   24,  240,   50,   10,    8,    0\r\n"),
        std::string::npos);
    // Years that are no years, or a period that ends before it starts.
    for (const char* period :
         {"--van 19x5", "--tot 1995.5", "--van 1996 --tot 1995", "--van 1996"}) {
        // Each invalid period must end the run with status 2.
        EXPECT_EQ(runTool(std::string(ZIVIRARE_METEO_PATH) + " import " + in.string() + " --out " +
                          out.string() + " " + period)
                      .status,
                  2)
            << period;
    }
    // A copy of generated data keeps its mark.
    const auto synthetic = root.root() / "kopie-synthetisch.dat";
    ASSERT_EQ(runTool(std::string(ZIVIRARE_METEO_PATH) + " import " + ZIVIRARE_BUILT_DATA +
                      "/mixschiphol9599.dat --out " + synthetic.string())
                  .status,
              0);
    // The mark must follow a CRLF, so it stands on its own line in the copy.
    EXPECT_NE(model_test::readFile(synthetic).find("\r\n# SYNTHETISCH"), std::string::npos);
    EXPECT_EQ(runTool(std::string(ZIVIRARE_METEO_PATH) + " --help").status, 0);
    // An unknown station number is refused with status 2.
    EXPECT_EQ(runTool(std::string(ZIVIRARE_METEO_PATH) + " synth --station 999 --out x").status, 2);
}

// The service's decade files as shipped: every hour read, the gaps in N counted, and an import
// that keeps the service's header (source and licence) byte for byte.
TEST(MeteoTool, ShippedDecadeFiles) {
    // Each shipped file with the number of hours lacking cloud cover N that stats must report.
    const struct {
        const char* file;
        const char* missingN;
    } cases[] = {{"uurgeg_370_2011-2020.txt", "59 uren"}, {"uurgeg_240_2011-2020.txt", "42 uren"}};
    for (const auto& c : cases) {
        const std::string path = std::string(ZIVIRARE_BUILT_DATA) + "/" + c.file;
        const auto stats = runTool(std::string(ZIVIRARE_METEO_PATH) + " stats " + path);
        ASSERT_EQ(stats.status, 0) << c.file;
        // 87672 is 3653 days of 24 hours, 2011 to 2020 with leap days in 2012, 2016 and 2020;
        // every hour must be read and valid.
        EXPECT_NE(stats.out.find("2011-2020\nUren: 87672, geldig 87672, ongeldig 0\n"),
                  std::string::npos)
            << stats.out;
        EXPECT_NE(stats.out.find("Bewolking (N) ontbrekend, aangevuld met de vorige waarde: " +
                                 std::string(c.missingN)),
                  std::string::npos)
            << stats.out;
        // The lower-case word must not occur anywhere in the stats output for these files.
        EXPECT_EQ(stats.out.find("synthetisch"), std::string::npos) << stats.out;
    }

    const model_test::TempRoot root;
    const auto out = root.root() / "eindhoven-2011-2015.txt";
    const std::string source =
        model_test::readFile(std::string(ZIVIRARE_BUILT_DATA) + "/uurgeg_370_2011-2020.txt");
    const auto result =
        runTool(std::string(ZIVIRARE_METEO_PATH) + " import " + ZIVIRARE_BUILT_DATA +
                "/uurgeg_370_2011-2020.txt --van 2011 --tot 2015 --out " + out.string());
    ASSERT_EQ(result.status, 0);
    // 2011 to 2015 is 1826 days with the 2012 leap day, 43824 hours, all present.
    EXPECT_NE(result.out.find("Overgenomen: 43824 uren; ontbrekend: 0 uren"), std::string::npos)
        << result.out;
    const std::string copy = model_test::readFile(out);
    // Everything before the "# STN," column line is the service's own header, which the copy must
    // repeat byte for byte.
    const auto columns = source.find("# STN,");
    ASSERT_NE(columns, std::string::npos);
    EXPECT_EQ(copy.substr(0, columns), source.substr(0, columns));
    // No hour of 2016 may follow the end of the period.
    EXPECT_EQ(copy.find("20160101"), std::string::npos);
    const auto back = runTool(std::string(ZIVIRARE_METEO_PATH) + " stats " + out.string());
    // Reading the copy back must show the station and the narrowed period with every hour valid.
    EXPECT_NE(back.out.find("Station Eindhoven, 2011-2015\nUren: 43824, geldig 43824"),
              std::string::npos)
        << back.out;
}

}  // namespace
