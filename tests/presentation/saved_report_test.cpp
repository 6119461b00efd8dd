// A saved calculation read back from the record files: its rows as the viewer loads them, the
// facts of the Calculation window's report, and the command line's report of it.

#include "presentation/ui/saved_report.h"
#include "calculation/roughness_grid.h"
#include "calculation/saved.h"
#include "docx_reader.h"
#include "platform/calendar.h"
#include "presentation/report.h"
#include "store/dictionary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace presentation::ui;
using namespace presentation;
using store::Status;

// Fixture: a temporary directory whose record files the dictionary opens. The constructor stores
// one company, a second calculation with a single point, and the calculation under test with two
// sources and two points.
struct SavedHome {
    QTemporaryDir dir;
    platform::RecordingSink sink;
    // Members are initialised in declaration order, so sink must stay above errors, which reports
    // into it.
    platform::ErrorManager errors{sink};
    // Built from dir.path(), so dir must be declared before dict; moving it below would hand the
    // dictionary an empty path.
    std::unique_ptr<store::Dictionary> dict =
        std::make_unique<store::Dictionary>(dir.path(), errors);
    int32_t berId = 0;
    int32_t otherBerId = 0;

    // Clears the buffer first so no field of the previous insert carries over. It returns void
    // because gtest's ASSERT_EQ only compiles in void functions.
    void addBron(int32_t ber, const QString& label, int x) {
        auto& bb = dict->berbron();
        bb.clear();
        bb.record().fkBerekening = ber;
        store::setText(bb.record().userId, label);
        bb.record().xCoord = x;
        bb.record().yCoord = 463000;
        bb.record().gemgebhoogte = 4;
        bb.record().stHoogte = 6;
        bb.record().stBinnendiam = 0.5;
        bb.record().stUittree = 4;
        bb.record().eVergund = 12000;
        ASSERT_EQ(bb.insert(), Status::Ok);
    }
    // In the tested calculation W-boven carries a load of 3.5 over a norm of 3, while W-op's load
    // of 3 equals its norm; the colour checks rest on this difference.
    void addGgl(int32_t ber, const QString& label, double norm, double load) {
        auto& bg = dict->berggl();
        bg.clear();
        bg.record().fkBerekening = ber;
        store::setText(bg.record().userId, label);
        bg.record().xCoor = 155800;
        bg.record().yCoor = 463600;
        bg.record().geurnorm = norm;
        bg.record().geurbelasting = load;
        ASSERT_EQ(bg.insert(), Status::Ok);
    }
    // Returns the id read back from the record after insert. It uses EXPECT_EQ rather than
    // ASSERT_EQ because it returns a value. The fixed date, time and own roughness of 0.25 make
    // the report's "Eigen ruwheid: 0,25 m" line predictable.
    int32_t addCalculation(int32_t company, const QString& naam) {
        auto& ber = dict->berekeningen();
        ber.clear();
        ber.record().fk = company;
        store::setText(ber.record().naam, naam);
        ber.record().eigenruwheid = 1;
        ber.record().ruwheid = 0.25;
        ber.record().berDatum = platform::dayNumber(QDate(2010, 3, 5));
        ber.record().berTijd = platform::timeNumber(QTime(9, 5, 7));
        ber.record().rekentijd = 1234;
        store::setText(ber.record().wolkanversienr, QStringLiteral("V-Wolkan versie 1.4"));
        EXPECT_EQ(ber.insert(), Status::Ok);
        return ber.record().id;
    }

    // The company name holds quotes, <, & and > so the report's escaping is exercised.
    SavedHome() {
        dict->bedrijvenRelations().open();
        auto& bed = dict->bedrijven();
        bed.clear();
        store::setText(bed.record().naam, QStringLiteral("Maatschap \"De Eik\" <&> Zn"));
        store::setText(bed.record().meteo, QStringLiteral("Schiphol"));
        EXPECT_EQ(bed.insert(), Status::Ok);
        const int32_t company = bed.record().id;
        // The other calculation is stored first with point "X", so a load that ignored the
        // calculation key would yield five rows instead of four.
        otherBerId = addCalculation(company, QStringLiteral("Andere"));
        addGgl(otherBerId, QStringLiteral("X"), 1, 1);
        berId = addCalculation(company, QStringLiteral("Plan \"Oost\" & <fase 2>"));
        // Stored locations before points, so the load has to sort them.
        addGgl(berId, QStringLiteral("W-boven"), 3, 3.5);
        addBron(berId, QStringLiteral("S1"), 155000);
        addGgl(berId, QStringLiteral("W-op"), 3, 3);
        addBron(berId, QStringLiteral("S2"), 155400);
        // Relations are closed again, so each test starts with the files shut; the report test
        // checks writeSavedReport leaves them that way.
        dict->bedrijvenRelations().close();
    }
};

TEST(SavedCalculation, RowsOfTheCalculationInTheBufferNumberedPointsFirst) {
    SavedHome h;
    h.dict->bedrijvenRelations().open();
    // Fetching by id makes this calculation the current record, which getDataForQ reads from.
    ASSERT_EQ(h.dict->berekeningen().fetch(store::Key::BER_By_ID, h.berId), Status::Ok);
    calculation::Gridq gridq(3);  // whatever was loaded before goes
    calculation::getDataForQ(*h.dict, gridq);
    // Four rows: S1, S2, W-boven and W-op, with "X" of the other calculation left out.
    ASSERT_EQ(gridq.size(), 4u);
    // Stored order was W-boven, S1, W-op, S2; expected is sources first, then points, each in
    // label order.
    const char* labels[] = {"S1", "S2", "W-boven", "W-op"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Numbering starts at 1 and follows the sorted order.
        EXPECT_EQ(gridq[i].volgnummer, static_cast<int>(i) + 1);
        EXPECT_EQ(gridq[i].userId, calculation::padUserId(QString::fromLatin1(labels[i])));
        EXPECT_EQ(gridq[i].type, i < 2 ? calculation::kTypeBron : calculation::kTypeGgl);
    }
    EXPECT_EQ(gridq[0].eVergund, 12000);
    // Row 2 is W-boven (3.5 over norm 3), expected in red; row 3 is W-op (at its norm), expected
    // black on white.
    EXPECT_EQ(gridq[2].value, 3.5);
    EXPECT_EQ(gridq[2].colorNfg, calculation::kRed);
    EXPECT_EQ(gridq[2].colorSfg, calculation::kRed);
    EXPECT_EQ(gridq[3].colorNfg, calculation::kBlack);
    EXPECT_EQ(gridq[3].colorSfg, calculation::kWhite);
    EXPECT_EQ(gridq[3].colorNbg, calculation::kDefaultColor);

    // The Calculation window's facts: saved, not saved, or gone.
    const QDateTime now(QDate(2026, 12, 11), QTime(14, 30));
    // A saved id gives the stored name, own-roughness flag and date.
    const ReportFacts saved =
        calculationWindowFacts(*h.dict, h.berId, false, 0.1, 50, QStringLiteral("v"), now);
    EXPECT_EQ(saved.naam, QStringLiteral("Plan \"Oost\" & <fase 2>"));
    EXPECT_TRUE(saved.eigenRuwheid);
    EXPECT_EQ(saved.berDatum, platform::dayNumber(QDate(2010, 3, 5)));
    // Id 0 means not yet saved: the name is kNogNietBekend and rekentijd comes from the argument
    // 50.
    const ReportFacts unsaved =
        calculationWindowFacts(*h.dict, 0, false, 0.1, 50, QStringLiteral("v"), now);
    EXPECT_EQ(unsaved.naam, kNogNietBekend);
    EXPECT_EQ(unsaved.rekentijd, 50);
    // An id absent from the store gives an empty name and a zero date.
    const ReportFacts gone =
        calculationWindowFacts(*h.dict, 999, false, 0.1, 50, QStringLiteral("v"), now);
    EXPECT_EQ(gone.naam, QString());
    EXPECT_EQ(gone.berDatum, 0);
    h.dict->bedrijvenRelations().close();
}

TEST(SavedReport, CommandLineReportOfASavedCalculation) {
    SavedHome h;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("rapport.docx"));
    // A fixed moment makes the "Gemaakt op" paragraph exact: day-month-year, two spaces, then the
    // time.
    const QDateTime moment(QDate(2026, 12, 11), QTime(14, 30, 5));
    const SavedReportResult r = writeSavedReport(*h.dict, h.berId, QString(), file, h.sink, moment);
    ASSERT_TRUE(r.ok) << h.sink.texts().join(u'\n').toStdString();
    EXPECT_EQ(r.path, file);
    EXPECT_TRUE(h.sink.messages.empty());
    // The berekeningen file must be closed again after the report.
    EXPECT_FALSE(h.dict->berekeningen().isOpen());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    auto parts = docx_test::unzip(bytes);
    EXPECT_TRUE(parts.count(QStringLiteral("word/media/picture1.bmp")));
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    ASSERT_EQ(doc.blocks.size(), 18u);
    EXPECT_EQ(doc.blocks[1].paragraph.text(),
              QStringLiteral("Naam van de berekening: Plan \"Oost\" & <fase 2>"));
    EXPECT_EQ(doc.blocks[2].paragraph.text(), QStringLiteral("Gemaakt op: 11-12-2026  14:30:05"));
    EXPECT_EQ(doc.blocks[4].paragraph.text(),
              QStringLiteral("Naam van het bedrijf: Maatschap \"De Eik\" <&> Zn"));
    // Numbers in the report use a decimal comma.
    EXPECT_EQ(doc.blocks[6].paragraph.text(), QStringLiteral("Eigen ruwheid: 0,25 m"));
    EXPECT_EQ(doc.blocks[7].paragraph.text(), QStringLiteral("Meteo station: Schiphol"));
    EXPECT_EQ(doc.blocks[10].table.rows.size(), 3u);
    ASSERT_EQ(doc.blocks[14].table.rows.size(), 3u);
    // W-boven's load of 3.5 appears right-aligned as "    3,5", seven characters wide.
    EXPECT_EQ(doc.blocks[14].table.rows[1].texts().at(5), QStringLiteral("    3,5"));

    // Never over an existing file; an unknown calculation is named.
    const SavedReportResult again =
        writeSavedReport(*h.dict, h.berId, QString(), file, h.sink, moment);
    // Writing to an existing path fails with one message, and the file keeps its bytes.
    EXPECT_FALSE(again.ok);
    ASSERT_EQ(h.sink.messages.size(), 1u);
    EXPECT_TRUE(h.sink.texts()[0].startsWith(QStringLiteral("Het rapport kon niet worden")));
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.readAll(), bytes);

    h.sink.clear();
    // Id 4711 is not stored; the single message must be exactly unknownCalculationText(4711).
    EXPECT_FALSE(writeSavedReport(*h.dict, 4711, QString(), QString(), h.sink, moment).ok);
    EXPECT_EQ(h.sink.texts(), QStringList{unknownCalculationText(4711)});

    // Without a file name: a new name in the output directory.
    h.sink.clear();
    // With no file name, the report goes into this directory. The name starts with the calculation
    // name, with quotes, < and > turned into underscores while & and spaces stay.
    const QString output = out.filePath(QStringLiteral("Output"));
    const SavedReportResult named =
        writeSavedReport(*h.dict, h.berId, output, QString(), h.sink, moment);
    ASSERT_TRUE(named.ok);
    EXPECT_EQ(QFileInfo(named.path).dir().path(), output);
    EXPECT_TRUE(
        QFileInfo(named.path).fileName().startsWith(QStringLiteral("Plan _Oost_ & _fase 2_")));
}

// A saved calculation on the measured weather with its roughness derived from the demonstration
// grid: the report names the KNMI as the source, warns of the grid in red, and shows the wind rose
// of the weather after the chart.
TEST(SavedReport, MeasuredWeatherAttributionWarningAndWindRose) {
    SavedHome h;
    // Points the data directory at the model data so the weather and wind rose can be found.
    qputenv("ZIVIRARE_DATA", VV_MODEL_DATA);
    auto& ber = h.dict->berekeningen();
    h.dict->bedrijvenRelations().open();
    ASSERT_EQ(ber.fetch(store::Key::BER_By_ID, h.berId), Status::Ok);
    // Own roughness is turned off, so the roughness comes from the grid file written below.
    ber.record().eigenruwheid = 0;
    // The version text names measured Schiphol weather for 2011–2020, the case where the KNMI line
    // and wind rose title are expected.
    store::setText(ber.record().wolkanversienr,
                   QStringLiteral("V-WOLKAN rekenkern versie 1.0, meteo Schiphol 2011-2020"));
    ASSERT_EQ(ber.update(), Status::Ok);
    h.dict->bedrijvenRelations().close();
    QString error;
    // The lambda fills each requested row with ten cells of 0.2 and returns true only for row 0.
    // The metadata bron=synthetisch marks the file the red warning is about.
    ASSERT_TRUE(calculation::writeRoughnessFile(
        h.dict->pathOf(store::FileId::RUWHEID),
        [](int32_t row, std::vector<float>& cells) {
            cells.assign(10, 0.2f);
            return row == 0;
        },
        {{QStringLiteral("bron"), QStringLiteral("synthetisch")}}, error))
        << error.toStdString();

    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("rapport.docx"));
    // No moment is passed, so the creation time is not checked here.
    const SavedReportResult r = writeSavedReport(*h.dict, h.berId, QString(), file, h.sink);
    ASSERT_TRUE(r.ok) << h.sink.texts().join(u'\n').toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto parts = docx_test::unzip(f.readAll());
    const auto doc = docx_test::readDocument(parts[QStringLiteral("word/document.xml")]);
    // At least 11 blocks are required before blocks[10] is indexed.
    ASSERT_GE(doc.blocks.size(), 11u);
    EXPECT_EQ(doc.blocks[7].paragraph.text(), QStringLiteral("Meteo station: Schiphol"));
    EXPECT_EQ(doc.blocks[8].paragraph.text(),
              QStringLiteral("Meteorologische gegevens: KNMI, uurgegevens station 240 Schiphol, "
                             "2011\u20132020 (CC BY 4.0)"));
    EXPECT_EQ(doc.blocks[9].paragraph.text(),
              QStringLiteral("Let op: synthetisch ruwheidsbestand, alleen voor demonstratie"));
    ASSERT_FALSE(doc.blocks[9].paragraph.runs.empty());
    EXPECT_EQ(doc.blocks[9].paragraph.runs[0].colour, QStringLiteral("FF0000"));
    EXPECT_EQ(doc.blocks[10].paragraph.text(), QString());
    // The wind rose title is the second-to-last block and its picture the last, stored as the
    // second media part after the chart.
    const auto& title = doc.blocks[doc.blocks.size() - 2].paragraph;
    EXPECT_EQ(title.text(), QStringLiteral("Windroos Schiphol 2011\u20132020 (KNMI, gemeten)"));
    EXPECT_TRUE(doc.blocks.back().paragraph.hasPicture);
    ASSERT_TRUE(parts.count(QStringLiteral("word/media/picture2.png")));
    // A PNG file begins with this signature.
    EXPECT_TRUE(parts[QStringLiteral("word/media/picture2.png")].startsWith("\x89PNG"));
    qunsetenv("ZIVIRARE_DATA");
}

}  // namespace
