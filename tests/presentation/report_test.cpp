// The report: its lines and tables in their pictures, and the .docx package read back.

#include "presentation/report.h"
#include "docx_reader.h"
#include "platform/busy_cursor.h"
#include "platform/calendar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "faulty_file_system.h"

namespace {

using calculation::Gridq;
using calculation::GridqRow;
using namespace presentation;

// Builds expected cells from UTF-8 literals, so "Woning é" compares equal to the report's text.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) {
        out << QString::fromUtf8(t);
    }
    return out;
}

// 5 March 2010, 9:05:07.
const QDateTime kMoment(QDate(2010, 3, 5), QTime(9, 5, 7));
// 11 December 2026, 14:30:00.
const QDateTime kLater(QDate(2026, 12, 11), QTime(14, 30, 0));

// A kTypeBron row with fixed values; in the source table 155000 shows as "155 000", 6.25 as "
// 6,3", 0.5 as " 0,50", 4.125 as "  4,13" and 1234 as "  1 234".
GridqRow bron(int nr, const char* label) {
    GridqRow r;
    r.volgnummer = nr;
    r.type = calculation::kTypeBron;
    r.userId = calculation::padUserId(QString::fromUtf8(label));
    r.xPos = 155000;
    r.yPos = 463250;
    r.stHoogte = 6.25;
    r.gebHoogte = 4;
    r.stBinnen = 0.5;
    r.stUittree = 4.125;
    r.eVergund = 1234;
    return r;
}

// A kTypeGgl row; its x of 1234 shows as "  1 234", and limit against value decides whether the
// load is marked as above its standard.
GridqRow ggl(int nr, const char* label, double limit, double value) {
    GridqRow r;
    r.volgnummer = nr;
    r.type = calculation::kTypeGgl;
    r.userId = calculation::padUserId(QString::fromUtf8(label));
    r.xPos = 1234;
    r.yPos = 463999;
    r.limit = limit;
    r.value = value;
    return r;
}

// Stored facts of a saved calculation: the trailing blanks of naam and the blanks around the
// version must be trimmed, and berDatum and berTijd hold the same moment as kMoment.
ReportFacts savedFacts() {
    ReportFacts f;
    f.naam = QStringLiteral("Uitbreiding 2010   ");
    f.eigenRuwheid = false;
    f.ruwheid = 0.1234;
    f.berDatum = platform::dayNumber(QDate(2010, 3, 5));
    f.berTijd = platform::timeNumber(QTime(9, 5, 7));
    f.rekentijd = 1234;
    f.wolkanVersieNr = QStringLiteral("  V-Wolkan versie 1.4  ");
    return f;
}

// bedNaam and bedMeteo end in a blank, which the fact lines must not show.
ReportInput input(ReportVariant variant, const QDateTime& moment) {
    ReportInput in;
    in.variant = variant;
    in.facts = savedFacts();
    in.bedNaam = QStringLiteral("Maatschap Jansen ");
    in.bedMeteo = QStringLiteral("Eindhoven ");
    in.moment = moment;
    return in;
}

TEST(ReportText, DayNumbersAndTimes) {
    EXPECT_EQ(platform::dayNumber(QDate(1801, 1, 1)), 4);
    EXPECT_EQ(platform::timeNumber(QTime(0, 0, 0)), 1);
    EXPECT_EQ(platform::timeNumber(QTime(9, 5, 7)), 3270701);
    EXPECT_EQ(kCopyrightNotice.size(), 25);
    EXPECT_TRUE(kCopyrightNotice.startsWith(u' ') && kCopyrightNotice.endsWith(u' '));
    EXPECT_NE(kCopyrightNotice.at(1), u' ');
    EXPECT_NE(kCopyrightNotice.at(23), u' ');
}

TEST(ReportText, HeaderHasTheDateWithItsBlankAndTheTrimmedVersion) {
    const ReportInput in = input(ReportVariant::Bekijken, kMoment);
    // The day 5 is padded to " 5", leaving two blanks after "op:"; the version is trimmed and the
    // notice follows straight after.
    EXPECT_EQ(headerText(in), QStringLiteral("Gegenereerd op:  5-03-2010 met V-Wolkan versie 1.4") +
                                  kCopyrightNotice);
}

TEST(ReportText, FactsOfTheVariants) {
    struct Case {
        const char* name;
        ReportInput in;
        QString gemaaktOp;
        QString ruwheid;
    };
    // The window with its own roughness; roundedOwn checks that 0.256 shows as "0,260", and
    // ownViewer that the viewer shows own roughness with two decimals.
    ReportInput own = input(ReportVariant::Berekenen, kLater);
    own.facts.eigenRuwheid = true;
    own.facts.ruwheid = 0.25;
    ReportInput ownViewer = own;
    ownViewer.variant = ReportVariant::Bekijken;
    ownViewer.moment = kMoment;
    ReportInput roundedOwn = own;
    roundedOwn.facts.ruwheid = 0.256;
    const Case cases[] = {
        // The window shows the stored moment, with the blank of the one-digit day moved to the
        // end; the viewer the moment of the report.
        {"window_saved", input(ReportVariant::Berekenen, kLater),
         QStringLiteral("Gemaakt op: 5-03-2010    9:05:07"),
         QStringLiteral("Berekende ruwheid: 0,12 m")},
        {"viewer", input(ReportVariant::Bekijken, kLater),
         QStringLiteral("Gemaakt op: 11-12-2026  14:30:00"),
         QStringLiteral("Berekende ruwheid: 0,12 m")},
        {"window_own_roughness", own, QStringLiteral("Gemaakt op: 5-03-2010    9:05:07"),
         QStringLiteral("Eigen ruwheid: 0,250 m")},
        {"window_own_roughness_rounded", roundedOwn,
         QStringLiteral("Gemaakt op: 5-03-2010    9:05:07"),
         QStringLiteral("Eigen ruwheid: 0,260 m")},
        {"viewer_own_roughness", ownViewer, QStringLiteral("Gemaakt op: 5-03-2010    9:05:07"),
         QStringLiteral("Eigen ruwheid: 0,25 m")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = factLines(c.in);
        // Nine lines whatever the variant, empty at 0, 5 and 8.
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[0], QString());
        EXPECT_EQ(lines[1], QStringLiteral("Naam van de berekening: Uitbreiding 2010"));
        EXPECT_EQ(lines[2], c.gemaaktOp);
        // A rekentijd of 1234 shows as " 0:00:12".
        EXPECT_EQ(lines[3], QStringLiteral("Rekentijd:  0:00:12"));
        EXPECT_EQ(lines[4], QStringLiteral("Naam van het bedrijf: Maatschap Jansen"));
        EXPECT_EQ(lines[5], QString());
        EXPECT_EQ(lines[6], c.ruwheid);
        EXPECT_EQ(lines[7], QStringLiteral("Meteo station: Eindhoven"));
        EXPECT_EQ(lines[8], QString());
    }
}

TEST(ReportText, UnsavedCalculationIsNotYetKnown) {
    ReportInput in = input(ReportVariant::Berekenen, kLater);
    // Without a saved calculation the name is "Nog niet bekend", the moment is the one passed in
    // and the rekentijd 0.
    in.facts = unsavedFacts(false, 0.1, 0, QStringLiteral("V-Wolkan versie 1.4"), kLater);
    const QStringList lines = factLines(in);
    EXPECT_EQ(lines[1], QStringLiteral("Naam van de berekening: Nog niet bekend"));
    EXPECT_EQ(lines[2], QStringLiteral("Gemaakt op: 11-12-2026  14:30:00"));
    EXPECT_EQ(lines[3], QStringLiteral("Rekentijd:  0:00:00"));
    EXPECT_EQ(lines[6], QStringLiteral("Berekende ruwheid: 0,10 m"));
}

TEST(ReportTables, CellsInTheirPictures) {
    GridqRow big = bron(3, "Stal \"N\" <2> & Zn");
    big.eVergund = 1000000;  // does not fit
    big.xPos = 12345678;
    // Sources and locations are mixed and out of number order; each table takes only its own type,
    // in the order of gridq.
    const Gridq gridq = {ggl(4, "Woning é", 3, 1234.5), bron(1, "S1"), ggl(5, "W2", 0, 12.3), big};
    const auto bronRows = bronTableRows(gridq);
    ASSERT_EQ(bronRows.size(), 3u);
    EXPECT_EQ(bronRows[0].join(u'\t'),
              QStringLiteral("Volgnr.\tBronID\tX-coord.\tY-coord.\tEP Hoogte\tGem.geb. hoogte\t"
                             "EP Diam.\tEP Uittr. snelh.\tE-Aanvraag"));
    EXPECT_EQ(bronRows[1], strings({"1", "S1", "155 000", "463 250", "  6,3", "  4,0", " 0,50",
                                    "  4,13", "  1 234"}));
    EXPECT_EQ(bronRows[2][1], QStringLiteral("Stal \"N\" <2> & Zn"));
    // A value too wide for its column shows as "#######", as for the x of 12345678 and the
    // eVergund of 1000000.
    EXPECT_EQ(bronRows[2][2], QStringLiteral("#######"));
    EXPECT_EQ(bronRows[2][8], QStringLiteral("#######"));

    const auto gglRows = gglTableRows(gridq);
    ASSERT_EQ(gglRows.size(), 3u);
    EXPECT_EQ(
        gglRows[0].join(u'\t'),
        QStringLiteral("Volgnummer\tGGLID\tXcoordinaat\tYcoordinaat\tGeurnorm\tGeurbelasting"));
    // The load uses a dot for thousands, "1.234,5", where coordinates use a blank, "  1 234"; a
    // limit of 0 still shows as "   0,0".
    EXPECT_EQ(gglRows[1], strings({"4", "Woning é", "  1 234", "463 999", "   3,0", "1.234,5"}));
    EXPECT_EQ(gglRows[2], strings({"5", "W2", "  1 234", "463 999", "   0,0", "   12,3"}));

    // With no rows both tables still have their header row.
    EXPECT_EQ(bronTableRows({}).size(), 1u);
    EXPECT_EQ(gglTableRows({}).size(), 1u);
}

TEST(ReportFileName, NameAndMomentWithoutForbiddenCharacters) {
    struct Case {
        const char* name;
        QString naam;
        QString expected;
    };
    // Trailing blanks go, each forbidden character including the tab becomes "_", accents stay,
    // and a name of only blanks and dots, or none, becomes "Rapport"; the moment follows as
    // yyyy-MM-dd HH.mm.ss.
    const Case cases[] = {
        {"plain", QStringLiteral("Uitbreiding   "),
         QStringLiteral("Uitbreiding 2010-03-05 09.05.07.docx")},
        {"forbidden", QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk"),
         QStringLiteral("a_b_c_d_e_f_g_h_i_j_k 2010-03-05 09.05.07.docx")},
        {"accents_kept", QStringLiteral("Café Één"),
         QStringLiteral("Café Één 2010-03-05 09.05.07.docx")},
        {"only_dots", QStringLiteral(" ... "), QStringLiteral("Rapport 2010-03-05 09.05.07.docx")},
        {"empty", QString(), QStringLiteral("Rapport 2010-03-05 09.05.07.docx")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reportFileName(c.naam, kMoment), c.expected) << c.name;
    }
    // A 300-character name is cut so the whole file name stays within 130 characters.
    EXPECT_LE(reportFileName(QString(300, u'x'), kMoment).size(), 130);
}

// A tiny 2 x 3 Windows bitmap, 24 bits, bottom-up.
QByteArray tinyBitmap() {
    QByteArray bmp("BM");
    // Little-endian writers, as the BMP header fields need.
    const auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto le16 = [&](uint16_t v) {
        bmp.append(static_cast<char>(v & 0xFF));
        bmp.append(static_cast<char>(v >> 8));
    };
    const uint32_t rowBytes = 8;  // 2 pixels * 3 bytes, padded to 4
    // File header: the total size of the 54 header bytes plus 24 pixel bytes, the reserved field,
    // then the pixel data offset of 54.
    le32(54 + rowBytes * 3);
    le32(0);
    le32(54);
    // Info header: its own size 40, width 2, a positive height of 3 so rows are stored bottom-up,
    // one plane, 24 bits per pixel and no compression.
    le32(40);
    le32(2);
    le32(3);
    le16(1);
    le16(24);
    le32(0);
    // Size of the pixel data, the two resolution fields and zero palette counts.
    le32(rowBytes * 3);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    // Every pixel byte, padding included, is 0x7f.
    bmp.append(QByteArray(static_cast<qsizetype>(rowBytes * 3), '\x7f'));
    return bmp;
}

// Writes the tiny bitmap as WordPlot.bmp for each test, for those that need a picture.
class ReportDocument : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("WordPlot.bmp"));
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tinyBitmap());
    }
    // Builds the report in memory and unzips its bytes; empty bytes are only an EXPECT failure, so
    // the part lookups that follow find nothing and fail as well.
    std::map<QString, QByteArray> package(const ReportInput& in) {
        QString error;
        const QByteArray bytes = buildReport(in).toBytes(&error);
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        return docx_test::unzip(bytes);
    }

    QTemporaryDir dir;
    QString picture;
};

TEST_F(ReportDocument, PageHeaderFactsTablesAndPicture) {
    ReportInput in = input(ReportVariant::Berekenen, kMoment);
    in.gridq = {bron(1, "S1"), bron(2, "S2"), ggl(3, "W1", 3, 2.5)};
    in.picturePath = picture;
    auto parts = package(in);
    // The parts a Word package needs, plus the header and the one picture.
    for (const char* name :
         {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
          "word/header1.xml", "word/styles.xml", "word/media/picture1.bmp"}) {
        EXPECT_TRUE(parts.count(QString::fromLatin1(name))) << name;
    }
    // The bitmap is stored byte for byte.
    EXPECT_EQ(parts[QStringLiteral("word/media/picture1.bmp")], tinyBitmap());

    // A4 portrait, margins 50 / 50 / 30 / 30 points in twentieths of a point.
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    ASSERT_EQ(doc.error, QString());
    EXPECT_EQ(doc.pageSize.at(QStringLiteral("w")), QStringLiteral("11906"));
    EXPECT_EQ(doc.pageSize.at(QStringLiteral("h")), QStringLiteral("16838"));
    // With no orient attribute the page is portrait.
    EXPECT_FALSE(doc.pageSize.count(QStringLiteral("orient")));
    EXPECT_EQ(doc.pageMargins.at(QStringLiteral("top")), QStringLiteral("1000"));
    EXPECT_EQ(doc.pageMargins.at(QStringLiteral("bottom")), QStringLiteral("1000"));
    EXPECT_EQ(doc.pageMargins.at(QStringLiteral("left")), QStringLiteral("600"));
    EXPECT_EQ(doc.pageMargins.at(QStringLiteral("right")), QStringLiteral("600"));
    EXPECT_TRUE(doc.hasHeaderReference);

    const auto header = docx_test::readDocument(parts[QStringLiteral("word/header1.xml")]);
    ASSERT_EQ(header.blocks.size(), 1u);
    const auto& hp = header.blocks[0].paragraph;
    EXPECT_EQ(hp.text(), headerText(in));
    // The header is one centred run of Arial 10 pt, that is 20 half points, neither bold nor
    // italic.
    EXPECT_EQ(hp.alignment, QStringLiteral("center"));
    ASSERT_EQ(hp.runs.size(), 1u);
    EXPECT_EQ(hp.runs[0].font, QStringLiteral("Arial"));
    EXPECT_EQ(hp.runs[0].halfPoints, 20);
    EXPECT_FALSE(hp.runs[0].bold);
    EXPECT_FALSE(hp.runs[0].italic);

    // Facts (9 lines), "Brongegevens: ", table, empty Arial line, empty Courier line,
    // "Geur gevoelige locaties: ", table, the count of exceedances, empty line, picture.
    ASSERT_EQ(doc.blocks.size(), 18u);
    const QStringList facts = factLines(in);
    for (int i = 0; i < 9; ++i) {
        const auto& p = doc.blocks[static_cast<size_t>(i)].paragraph;
        EXPECT_EQ(p.text(), facts[i]) << i;
        EXPECT_EQ(p.alignment, QStringLiteral("left"));
        // The paragraph mark is Courier New 12 pt too, so even an empty fact line is set in that
        // font.
        EXPECT_EQ(p.markFont, QStringLiteral("Courier New"));
        EXPECT_EQ(p.markHalfPoints, 24);
        for (const auto& r : p.runs) {
            EXPECT_EQ(r.font, QStringLiteral("Courier New"));
            EXPECT_EQ(r.halfPoints, 24);
            EXPECT_FALSE(r.bold);
        }
    }
    const auto boldLine = [&](size_t i, const QString& text) {
        const auto& p = doc.blocks[i].paragraph;
        ASSERT_FALSE(doc.blocks[i].isTable);
        ASSERT_EQ(p.runs.size(), 1u);
        EXPECT_EQ(p.runs[0].text, text);
        EXPECT_TRUE(p.runs[0].bold);
        EXPECT_EQ(p.runs[0].font, QStringLiteral("Courier New"));
    };
    boldLine(9, QStringLiteral("Brongegevens: "));
    boldLine(13, QStringLiteral("Geur gevoelige locaties: "));

    // All six borders single, each row's texts as the table functions give them, only the first
    // row marked as header, and every run Arial 10 pt except the header row's size in half points:
    // 16 for the source table, 20 for the locations.
    const auto checkTable = [&](size_t i, const std::vector<QStringList>& rows, int headerSize) {
        ASSERT_TRUE(doc.blocks[i].isTable) << i;
        const auto& t = doc.blocks[i].table;
        EXPECT_EQ(t.borders, strings({"top=single", "left=single", "bottom=single", "right=single",
                                      "insideH=single", "insideV=single"}));
        ASSERT_EQ(t.rows.size(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(t.rows[r].texts(), rows[r]) << r;
            EXPECT_EQ(t.rows[r].header, r == 0);
            for (const auto& cell : t.rows[r].cells) {
                for (const auto& run : cell.paragraph.runs) {
                    EXPECT_EQ(run.font, QStringLiteral("Arial"));
                    EXPECT_EQ(run.halfPoints, r == 0 ? headerSize : 20);
                }
            }
        }
    };
    checkTable(10, bronTableRows(in.gridq), 16);
    checkTable(14, gglTableRows(in.gridq), 20);
    // The two empty lines between the tables differ in the font of their mark: Arial right after
    // the source table, Courier New before the next title.
    EXPECT_EQ(doc.blocks[11].paragraph.markFont, QStringLiteral("Arial"));
    EXPECT_EQ(doc.blocks[12].paragraph.markFont, QStringLiteral("Courier New"));
    // W1's load of 2.5 is under its standard of 3, so none of the one location is above.
    EXPECT_EQ(doc.blocks[15].paragraph.text(),
              QStringLiteral("Locaties met een geurbelasting boven de geurnorm: 0 van 1"));
    EXPECT_EQ(doc.blocks[16].paragraph.text(), QString());

    const auto& last = doc.blocks[17].paragraph;
    EXPECT_TRUE(last.hasPicture);
    const QByteArray rels = parts[QStringLiteral("word/_rels/document.xml.rels")];
    // The picture's r:embed id must be a relationship pointing at the media part, and the package
    // must declare the bmp content type.
    EXPECT_TRUE(rels.contains("Id=\"" + last.pictureId.toUtf8() + "\"")) << rels.constData();
    EXPECT_TRUE(rels.contains("media/picture1.bmp"));
    EXPECT_TRUE(parts[QStringLiteral("[Content_Types].xml")].contains("image/bmp"));
}

// The first page after "Meteo station:": the KNMI's attribution for measured weather, then the
// warnings in red, then the empty line that closes the facts; read back from the document.
TEST_F(ReportDocument, WeatherAttributionAndWarningsOnTheFirstPage) {
    const QString synthetic = QStringLiteral(
        "V-WOLKAN rekenkern versie 1.0, meteo Eindhoven 1995-1999 SYNTHETISCHE METEO");
    const QString schiphol =
        QStringLiteral("V-WOLKAN rekenkern versie 1.0, meteo Schiphol 2011-2020");
    const QString meteo = QStringLiteral("Let op: synthetische meteo, alleen voor demonstratie");
    const QString grid =
        QStringLiteral("Let op: synthetisch ruwheidsbestand, alleen voor demonstratie");
    const QString knmi = QStringLiteral(
        "Meteorologische gegevens: KNMI, uurgegevens station 240 "
        "Schiphol, 2011\u20132020 (CC BY 4.0)");
    // A synthetic version line brings the meteo warning; the grid warning needs a synthetic grid
    // and no own roughness; the Schiphol line brings the KNMI attribution in black; an older
    // version line brings neither.
    const struct {
        const char* name;
        QString versie;
        bool eigenRuwheid;
        bool gridSynthetic;
        QStringList black;  // the lines between the station and the closing empty line
        QStringList red;
    } cases[] = {
        {"synthetic_both", synthetic, false, true, {}, {meteo, grid}},
        {"synthetic_own_roughness", synthetic, true, true, {}, {meteo}},
        {"measured_imported_grid", schiphol, false, false, {knmi}, {}},
        {"measured_demo_grid", schiphol, false, true, {knmi}, {grid}},
        {"older_version_line", QStringLiteral("V-Wolkan versie 1.4"), false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportInput in = input(ReportVariant::Bekijken, kMoment);
        in.facts.wolkanVersieNr = c.versie;
        in.facts.eigenRuwheid = c.eigenRuwheid;
        in.gridSynthetic = c.gridSynthetic;
        auto parts = package(in);
        const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
        ASSERT_EQ(doc.error, QString());
        // Eight fact lines up to the station, then the weather lines, then the empty line.
        ASSERT_EQ(doc.blocks[7].paragraph.text(), QStringLiteral("Meteo station: Eindhoven"));
        // The weather lines start right after the station line, black ones before red ones.
        size_t at = 8;
        for (const QStringList* lines : {&c.black, &c.red}) {
            for (const QString& text : *lines) {
                const auto& p = doc.blocks[at++].paragraph;
                EXPECT_EQ(p.text(), text);
                ASSERT_EQ(p.runs.size(), 1u);
                EXPECT_EQ(p.runs[0].font, QStringLiteral("Courier New"));
                // Red lines have w:color FF0000, black lines no colour at all.
                EXPECT_EQ(p.runs[0].colour, lines == &c.red ? QStringLiteral("FF0000") : QString());
            }
        }
        EXPECT_EQ(doc.blocks[at].paragraph.text(), QString());
        EXPECT_EQ(doc.blocks[at + 1].paragraph.text(), QStringLiteral("Brongegevens: "));
        // value(0) gives an empty string when there is no attribution line.
        EXPECT_EQ(attributionLine(in), c.black.value(0));
        EXPECT_EQ(warningLines(in), c.red);
    }
}

// The wind rose after the chart, under its title in bold; none without a picture.
TEST_F(ReportDocument, WindRoseAfterTheChart) {
    ReportInput in = input(ReportVariant::Berekenen, kMoment);
    in.picturePath = picture;
    in.windRosePath = dir.filePath(QStringLiteral("Windroos.bmp"));
    in.windRoseTitle = QStringLiteral("Windroos Eindhoven 2011\u20132020 (KNMI, gemeten)");
    ASSERT_TRUE(QFile::copy(picture, in.windRosePath));
    auto parts = package(in);
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    // The last four blocks are the chart, an empty line, the bold title and the wind rose.
    ASSERT_GE(doc.blocks.size(), 4u);
    const auto& chart = doc.blocks[doc.blocks.size() - 4].paragraph;
    const auto& empty = doc.blocks[doc.blocks.size() - 3].paragraph;
    const auto& title = doc.blocks[doc.blocks.size() - 2].paragraph;
    const auto& rose = doc.blocks[doc.blocks.size() - 1].paragraph;
    EXPECT_TRUE(chart.hasPicture);
    EXPECT_EQ(empty.text(), QString());
    EXPECT_EQ(title.text(), in.windRoseTitle);
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_TRUE(title.runs[0].bold);
    EXPECT_TRUE(rose.hasPicture);
    // The second picture is a part of its own, picture2.bmp, under its own relationship id.
    EXPECT_NE(rose.pictureId, chart.pictureId);
    EXPECT_TRUE(parts.count(QStringLiteral("word/media/picture2.bmp")));

    // A wind rose file that does not exist drops both title and picture, leaving the chart last.
    in.windRosePath = dir.filePath(QStringLiteral("ontbreekt.png"));
    const auto without = docx_test::readDocument(package(in)[QStringLiteral("word/document.xml")]);
    EXPECT_TRUE(without.blocks.back().paragraph.hasPicture);
    EXPECT_NE(without.blocks[without.blocks.size() - 2].paragraph.text(), in.windRoseTitle);
}

TEST_F(ReportDocument, TypedTextsReachTheDocumentUnchanged) {
    ReportInput in = input(ReportVariant::Bekijken, kMoment);
    in.facts.naam = QStringLiteral("Plan \"B\" <nieuw> & oud, café");
    in.bedNaam = QStringLiteral("Fa. <Ölçü> & \"Zn\" ' ]]>");
    // XML's special characters and "]]>" must reach the document as typed; an empty error shows
    // the escaped XML is well-formed.
    in.gridq = {bron(1, "<S&1\">")};
    auto parts = package(in);
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    ASSERT_EQ(doc.error, QString());
    EXPECT_EQ(doc.blocks[1].paragraph.text(),
              QStringLiteral("Naam van de berekening: Plan \"B\" <nieuw> & oud, café"));
    EXPECT_EQ(doc.blocks[4].paragraph.text(),
              QStringLiteral("Naam van het bedrijf: Fa. <Ölçü> & \"Zn\" ' ]]>"));
    // Block 10 is the source table, row 1 its first data row and cell 1 the label.
    EXPECT_EQ(doc.blocks[10].table.rows[1].texts()[1], QStringLiteral("<S&1\">"));
}

TEST_F(ReportDocument, NoPointsGivesTwoHeaderOnlyTables) {
    ReportInput in = input(ReportVariant::Bekijken, kMoment);
    // No points but a picture: still 18 blocks, each table holding only its header row.
    in.picturePath = picture;
    auto parts = package(in);
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    ASSERT_EQ(doc.blocks.size(), 18u);
    EXPECT_EQ(doc.blocks[10].table.rows.size(), 1u);
    EXPECT_EQ(doc.blocks[14].table.rows.size(), 1u);
    EXPECT_EQ(doc.blocks[15].paragraph.text(),
              QStringLiteral("Locaties met een geurbelasting boven de geurnorm: 0 van 0"));
    EXPECT_TRUE(doc.blocks[17].paragraph.hasPicture);
}

TEST_F(ReportDocument, LoadsAboveTheirStandardAreRedAndBoldAndCounted) {
    ReportInput in = input(ReportVariant::Berekenen, kMoment);
    struct Case {
        const char* label;
        double limit;
        double value;
        bool above;
    };
    // Marked only when the value is strictly above the limit: 3.0 against 3.0 is not, 3.04 is; a
    // location not calculated has a value of 0, under its standard.
    const Case cases[] = {{"below", 3.0, 2.9, false},
                          {"equal", 3.0, 3.0, false},
                          {"just_above", 3.0, 3.04, true},
                          {"far_above", 2.0, 14.5, true},
                          {"not_calculated", 8.0, 0.0, false}};
    in.gridq = {bron(1, "S1")};
    int nr = 2;
    for (const Case& c : cases) {
        in.gridq.push_back(ggl(nr++, c.label, c.limit, c.value));
    }
    auto parts = package(in);
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    ASSERT_TRUE(doc.blocks[14].isTable);
    const auto& rows = doc.blocks[14].table.rows;
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& cells = rows[i + 1].cells;
        ASSERT_EQ(cells.size(), 6u);
        for (size_t column = 0; column < cells.size(); ++column) {
            // Only the load column, index 5, is bold and red.
            const bool marked = cases[i].above && column == 5;
            for (const auto& run : cells[column].paragraph.runs) {
                EXPECT_EQ(run.bold, marked) << cases[i].label << " column " << column;
                EXPECT_EQ(run.colour, marked ? QStringLiteral("FF0000") : QString())
                    << cases[i].label << " column " << column;
                EXPECT_EQ(run.font, QStringLiteral("Arial"));
                EXPECT_EQ(run.halfPoints, 20);
            }
        }
    }
    // Two of the five locations are above; the count line itself stays plain Arial.
    EXPECT_EQ(doc.blocks[15].paragraph.text(),
              QStringLiteral("Locaties met een geurbelasting boven de geurnorm: 2 van 5"));
    ASSERT_EQ(doc.blocks[15].paragraph.runs.size(), 1u);
    EXPECT_EQ(doc.blocks[15].paragraph.runs[0].font, QStringLiteral("Arial"));
    EXPECT_FALSE(doc.blocks[15].paragraph.runs[0].bold);
}

TEST_F(ReportDocument, MissingOrBrokenPictureIsLeftOut) {
    // A missing file and an empty path both drop the picture paragraph, giving 17 blocks, and add
    // no media part.
    for (const QString& path : {dir.filePath(QStringLiteral("none.bmp")), QString()}) {
        ReportInput in = input(ReportVariant::Bekijken, kMoment);
        in.picturePath = path;
        auto parts = package(in);
        const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
        EXPECT_EQ(doc.blocks.size(), 17u);
        EXPECT_FALSE(parts.count(QStringLiteral("word/media/picture1.bmp")));
    }
    QFile broken(dir.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file that begins like a bitmap but is none is left out in the same way.
    broken.write("BM not a bitmap");
    broken.close();
    ReportInput in = input(ReportVariant::Bekijken, kMoment);
    in.picturePath = broken.fileName();
    auto parts = package(in);
    EXPECT_EQ(docx_test::readDocument(parts[QStringLiteral("word/document.xml")]).blocks.size(),
              17u);
}

// Opener that notes each path it is given and answers with a fixed result.
class ScriptedOpener : public DocumentOpener {
public:
    explicit ScriptedOpener(bool result) : m_result(result) {}
    bool open(const QString& path) override {
        opened << path;
        return m_result;
    }
    QStringList opened;

private:
    bool m_result;
};

TEST_F(ReportDocument, SavedUnderANewNameAndOpened) {
    const QString out = dir.filePath(QStringLiteral("Output"));  // made when missing
    ReportInput in = input(ReportVariant::Bekijken, kMoment);
    platform::RecordingSink messages;
    ScriptedOpener opener(true);
    platform::RecordingBusyCursor busy;

    // writeReport makes the folder, names the file after the trimmed naam and the moment, hands it
    // to the opener and turns the busy cursor on and back off.
    const ReportResult first = writeReport(in, out, messages, opener, &busy);
    EXPECT_EQ(first.status, ReportStatus::Opened);
    EXPECT_EQ(first.path,
              QDir(out).filePath(QStringLiteral("Uitbreiding 2010 2010-03-05 09.05.07.docx")));
    EXPECT_EQ(opener.opened, QStringList{first.path});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(busy.changes, (std::vector<bool>{true, false}));

    // Same name and moment: the first file stays as it is, the second gets a number.
    QFile f(first.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = f.readAll();
    f.close();
    // The content changes, so the comparison below shows the first file was not overwritten.
    in.bedNaam = QStringLiteral("Ander bedrijf");
    // A null busy cursor is accepted.
    const ReportResult second = writeReport(in, out, messages, opener, nullptr);
    EXPECT_EQ(second.path,
              QDir(out).filePath(QStringLiteral("Uitbreiding 2010 2010-03-05 09.05.07 (2).docx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    EXPECT_TRUE(QFileInfo::exists(second.path));
}

TEST_F(ReportDocument, MessagesWhenNotOpenedOrNotSaved) {
    ReportInput in = input(ReportVariant::Bekijken, kMoment);
    platform::RecordingSink messages;
    ScriptedOpener noWordProcessor(false);
    platform::RecordingBusyCursor busy;
    // An opener that fails leaves the report saved, with one message without a title.
    const ReportResult r = writeReport(in, dir.path(), messages, noWordProcessor, &busy);
    EXPECT_EQ(r.status, ReportStatus::SavedNotOpened);
    EXPECT_TRUE(QFileInfo::exists(r.path));
    ASSERT_EQ(messages.texts(), QStringList{notOpenedText(r.path)});
    // The folder and the file name (which has blanks) each on a line of their own that a message
    // box cannot wrap, and read back they are the path.
    const QStringList lines = messages.texts()[0].split(u'|');
    const QFileInfo file(r.path);
    ASSERT_TRUE(file.fileName().contains(u' '));
    ASSERT_GE(lines.size(), 2);
    // unbreakable leaves no plain blank in the name; the folder line, three from the end, gives
    // the absolute folder once its no-break spaces are blanks again and its separators Qt's.
    EXPECT_EQ(lines.at(lines.size() - 1), unbreakable(file.fileName()));
    EXPECT_FALSE(lines.last().contains(u' '));
    QString folder = lines.at(lines.size() - 3);
    folder.replace(QChar(0x00A0), u' ');
    EXPECT_EQ(QDir::fromNativeSeparators(folder), file.absolutePath());
    EXPECT_EQ(messages.titles(), QStringList{QString()});
    EXPECT_FALSE(busy.busy());

    // An output directory that cannot be made (a file stands in its way).
    messages.clear();
    ScriptedOpener opener(true);
    // Output would lie under WordPlot.bmp, a file, so the folder cannot be made: nothing is saved,
    // the path is empty, the opener is never called and one message says so.
    const QString blocked =
        dir.filePath(QStringLiteral("WordPlot.bmp")) + QStringLiteral("/Output");
    const ReportResult failed = writeReport(in, blocked, messages, opener, &busy);
    EXPECT_EQ(failed.status, ReportStatus::NotSaved);
    EXPECT_TRUE(failed.path.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(
        QStringLiteral("Het rapport kon niet worden opgeslagen als|")));
    // The busy cursor is off again after a failure too.
    EXPECT_FALSE(busy.busy());
}

// A report that cannot be written completely leaves no file behind and says so: the failure is
// put at every call of the writer and at byte counts through the document.
TEST_F(ReportDocument, AFailedWriteLeavesNoDocumentAndSaysSo) {
    const QString out = dir.filePath(QStringLiteral("Rapporten"));
    const ReportInput in = input(ReportVariant::Bekijken, kMoment);
    test::FaultyFileSystem fs;
    // One save through the faulty file system into a fresh folder; after a failure no file may
    // remain, hidden ones included, and one message must say so, otherwise exactly one file and no
    // message. Returns whether the fault fired.
    auto attempt = [&](const std::string& point) {
        QDir(out).removeRecursively();
        platform::RecordingSink messages;
        const ReportResult r = saveReport(in, out, messages, nullptr, fs);
        const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
        if (fs.failed()) {
            EXPECT_EQ(r.status, ReportStatus::NotSaved) << point;
            EXPECT_TRUE(files.isEmpty()) << point << " " << files.join(u' ').toStdString();
            EXPECT_EQ(messages.messages.size(), 1u) << point;
            EXPECT_TRUE(messages.texts().value(0).startsWith(
                QStringLiteral("Het rapport kon niet worden opgeslagen als|")))
                << point;
        } else {
            EXPECT_EQ(r.status, ReportStatus::Saved) << point;
            EXPECT_EQ(files.size(), 1) << point;
            EXPECT_TRUE(messages.messages.empty()) << point;
        }
        return fs.failed();
    };
    int64_t calls = 0;
    // Moves the failure one call later each round until a save completes; calls is then the number
    // of file system calls a whole save makes, each earlier one having been made to fail once.
    for (;; ++calls) {
        fs.failAfterCalls(calls);
        if (!attempt("after " + std::to_string(calls) + " calls")) {
            break;
        }
    }
    EXPECT_GE(calls, 3) << "create, write, close at least";
    // The byte count the file system gives after that complete save serves as the document's size.
    const int64_t size = fs.bytes();
    ASSERT_GT(size, 0);
    // A failure before the first byte, after one byte, a third of the way and one byte short of
    // the end must each make the save fail.
    for (const int64_t bytes : {int64_t{0}, int64_t{1}, size / 3, size - 1}) {
        fs.failAfterBytes(bytes);
        EXPECT_TRUE(attempt("after " + std::to_string(bytes) + " bytes"));
    }
}

}  // namespace
