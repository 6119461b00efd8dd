/*
 * Builds the calculation report as an in-memory .docx document and writes it to disk.
 * buildReport() stacks its parts in a fixed order: page header, the fact lines, the weather
 * attribution and red warnings, the sources' table, the locations' table with its count line, then
 * the chart, the wind rose and the contour page when their pictures can be read. saveReport()
 * builds that document, picks a file name that no existing file holds and saves it. writeReport()
 * then opens it in a word processor. The facts come from unsavedFacts() or
 * calculationWindowFacts().
 */
#include "presentation/report.h"

#include "calculation/meteo_choice.h"
#include "platform/busy_cursor.h"
#include "platform/calendar.h"
#include "platform/pictures.h"
#include "platform/text.h"
#include "presentation/contour_page.h"
#include "presentation/messages.h"
#include "store/dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace presentation {

namespace pic = platform::pictures;
using platform::docx::Alignment;
using platform::docx::Paragraph;
using platform::docx::RunFormat;
using platform::docx::textParagraph;

namespace {

// The fonts of the report.
const RunFormat kCourier12{QStringLiteral("Courier New"), 12, false, false, false, {}};
const RunFormat kCourier12Bold{QStringLiteral("Courier New"), 12, true, false, false, {}};
const RunFormat kCourier10{QStringLiteral("Courier New"), 10, false, false, false, {}};
// The warnings of synthetic weather or a synthetic grid.
const RunFormat kCourier10Red{QStringLiteral("Courier New"), 10, false, false, false,
                              QStringLiteral("FF0000")};
// kArial8 is the header row of the sources' table and kArial10 its body; kArial10 also serves both
// header and body of the locations' table.
const RunFormat kArial8{QStringLiteral("Arial"), 8, false, false, false, {}};
const RunFormat kArial10{QStringLiteral("Arial"), 10, false, false, false, {}};
// A load above its standard, as the point lists show it.
const RunFormat kArial10RedBold{QStringLiteral("Arial"), 10, true, false, false,
                                QStringLiteral("FF0000")};
// Used only for the centred page header.
const RunFormat kHeaderFont{QStringLiteral("Arial"), 10, false, false, true, {}};
// The column of the load in the locations' table.
constexpr size_t kGglLoadColumn = 5;

// Row 0 of the sources' table; the order must match the nine cells bronTableRows() builds for each
// source.
const QStringList kBronHeader = {QStringLiteral("Volgnr."),   QStringLiteral("BronID"),
                                 QStringLiteral("X-coord."),  QStringLiteral("Y-coord."),
                                 QStringLiteral("EP Hoogte"), QStringLiteral("Gem.geb. hoogte"),
                                 QStringLiteral("EP Diam."),  QStringLiteral("EP Uittr. snelh."),
                                 QStringLiteral("E-Aanvraag")};
// Row 0 of the locations' table; index 5, "Geurbelasting", is the column kGglLoadColumn colours.
const QStringList kGglHeader = {QStringLiteral("Volgnummer"),  QStringLiteral("GGLID"),
                                QStringLiteral("Xcoordinaat"), QStringLiteral("Ycoordinaat"),
                                QStringLiteral("Geurnorm"),    QStringLiteral("Geurbelasting")};

// A number in its picture, trailing blanks removed and leading ones kept.
QString number(double value, QStringView picture) {
    return platform::trimRight(pic::format(value, picture), platform::Trailing::WhiteSpace);
}

// Rounded to 0.01, half up, the way the pictures round.
double roundedToHundredths(double value) {
    QString text = pic::format(value, u"@N20`2").trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double rounded = text.toDouble(&ok);
    return ok ? rounded : value;
}

// Three cases. In the viewer the value is rounded to hundredths, then formatted. An own roughness
// is rounded the same way before a picture with more decimals, so 0.1234 becomes 0.12 and any
// further digits are zeros. A computed roughness goes into its picture unrounded.
QString roughnessText(const ReportInput& input) {
    const double r = input.facts.ruwheid;
    if (input.variant == ReportVariant::Bekijken) {
        return pic::format(roundedToHundredths(r), u"@N10.`2").trimmed();
    }
    if (input.facts.eigenRuwheid) {
        return pic::format(roundedToHundredths(r), u"@N6_`3").trimmed();
    }
    return pic::format(r, u"@N6_`2").trimmed();
}

// A date with @D6-, left-justified within its 10 characters.
QString leftJustifiedDate(int32_t day) {
    // Leading blanks are moved to the end, so the text keeps its width and the time after it
    // starts at the same place.
    const QString text = pic::formatDate(day, u"@D6-");
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ') {
        ++start;
    }
    return text.mid(start).leftJustified(text.size(), u' ');
}

// The first row becomes the header row in headerFormat and every later row uses bodyFormat. A
// source list with no matching rows gives a table that has only its header.
platform::docx::Table table(const std::vector<QStringList>& rows, const RunFormat& headerFormat,
                            const RunFormat& bodyFormat) {
    platform::docx::Table t;
    for (size_t i = 0; i < rows.size(); ++i) {
        platform::docx::TableRow row;
        row.cells.assign(rows[i].begin(), rows[i].end());
        row.header = i == 0;
        row.format = i == 0 ? headerFormat : bodyFormat;
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace

ReportFacts unsavedFacts(bool eigenRuwheid, double ruwheid, int32_t runtime,
                         const QString& versieRegel, const QDateTime& now) {
    // Any field not set here keeps the default of SavedCalculation.
    ReportFacts f;
    f.naam = kNogNietBekend;
    f.eigenRuwheid = eigenRuwheid;
    f.ruwheid = ruwheid;
    f.berDatum = platform::dayNumber(now.date());
    f.berTijd = platform::timeNumber(now.time());
    f.rekentijd = runtime;
    f.wolkanVersieNr = versieRegel;
    return f;
}

ReportFacts calculationWindowFacts(store::Dictionary& dict, int32_t saveResult, bool eigenRuwheid,
                                   double locRuwheid, int32_t runtime, const QString& versieRegel,
                                   const QDateTime& now) {
    // 0 means nothing was saved in the window yet.
    if (saveResult == 0) {
        return unsavedFacts(eigenRuwheid, locRuwheid, runtime, versieRegel, now);
    }
    store::BerekeningenFile& ber = dict.berekeningen();
    if (ber.fetch(store::Key::BER_By_ID, saveResult) != store::Status::Ok) {
        // A failed fetch clears the buffer, so savedCalculation() reads blanks and zeros rather
        // than whatever record the buffer held before.
        ber.clear();
    }
    return calculation::savedCalculation(ber.record());
}

QString headerText(const ReportInput& input) {
    // The version line is trimmed because kCopyrightNotice brings its own leading blank.
    return text::kGegenereerdOp +
           pic::formatDate(platform::dayNumber(input.moment.date()), u"@D6-") + text::kMet +
           input.facts.wolkanVersieNr.trimmed() + kCopyrightNotice;
}

QStringList factLines(const ReportInput& input) {
    const ReportFacts& f = input.facts;
    // The Calculation window dates the report by the stored calculation moment, the viewer by the
    // report's own moment.
    int32_t day = f.berDatum;
    int32_t time = f.berTijd;
    if (input.variant == ReportVariant::Bekijken) {
        day = platform::dayNumber(input.moment.date());
        time = platform::timeNumber(input.moment.time());
    }
    // Nine lines, the first and last empty. buildReport() takes the last one off so that the
    // attribution and the warnings come before it.
    QStringList lines;
    lines << QString();
    lines << text::kNaamBerekening + platform::trimRight(f.naam, platform::Trailing::WhiteSpace);
    lines << text::kGemaaktOp + leftJustifiedDate(day) + QStringLiteral("  ") +
                 pic::formatTime(time, u"@T4");
    lines << text::kRekentijd + pic::formatTime(f.rekentijd, u"@T4");
    lines << text::kNaamBedrijf +
                 platform::trimRight(input.bedNaam, platform::Trailing::WhiteSpace);
    lines << QString();
    lines << (f.eigenRuwheid ? text::kEigenRuwheid : text::kBerekendeRuwheid) +
                 roughnessText(input) + text::kMeter;
    lines << text::kMeteoStation +
                 platform::trimRight(input.bedMeteo, platform::Trailing::WhiteSpace);
    lines << QString();
    return lines;
}

QString attributionLine(const ReportInput& input) {
    // An empty attribution is left out of the document by buildReport().
    return calculation::knmiAttribution(input.facts.wolkanVersieNr);
}

QStringList warningLines(const ReportInput& input) {
    // The second argument is true when the roughness was calculated rather than entered.
    return calculation::resultWarnings(input.facts.wolkanVersieNr, !input.facts.eigenRuwheid,
                                       input.gridSynthetic);
}

std::vector<QStringList> bronTableRows(const calculation::Gridq& gridq) {
    std::vector<QStringList> rows{kBronHeader};
    // Only rows of type kTypeBron, kept in gridq's order.
    for (const calculation::GridqRow& r : gridq) {
        if (r.type != calculation::kTypeBron) {
            continue;
        }
        rows.push_back({QString::number(r.volgnummer),
                        platform::trimRight(r.userId, platform::Trailing::WhiteSpace),
                        number(r.xPos, u"@N7_`0"), number(r.yPos, u"@N7_`0"),
                        number(r.stHoogte, u"@N5_`1"), number(r.gebHoogte, u"@N5_`1"),
                        number(r.stBinnen, u"@N5_`2"), number(r.stUittree, u"@N6_`2"),
                        number(r.eVergund, u"@N7_`0")});
    }
    return rows;
}

std::vector<QStringList> gglTableRows(const calculation::Gridq& gridq) {
    std::vector<QStringList> rows{kGglHeader};
    // Kept in gridq's order; buildReport() relies on that order to find a location's row when it
    // colours a load.
    for (const calculation::GridqRow& r : gridq) {
        if (r.type != calculation::kTypeGgl) {
            continue;
        }
        rows.push_back({QString::number(r.volgnummer),
                        platform::trimRight(r.userId, platform::Trailing::WhiteSpace),
                        number(r.xPos, u"@N7_`0"), number(r.yPos, u"@N7_`0"),
                        number(r.limit, u"@N6_`1"), number(r.value, u"@N7`1")});
    }
    return rows;
}

bool exceedsStandard(const calculation::GridqRow& row) {
    // Strictly above: a load equal to its standard is not counted. With limit 3.0 and value 3.0
    // this gives false.
    return row.isGgl() && row.limit < row.value;
}

QString exceedanceLine(const calculation::Gridq& gridq) {
    int locations = 0;
    int above = 0;
    // Every location counts toward %2; only those above their standard count toward %1. Two of
    // five gives "2 van 5".
    for (const calculation::GridqRow& r : gridq) {
        locations += r.isGgl() ? 1 : 0;
        above += exceedsStandard(r) ? 1 : 0;
    }
    return text::kLocatiesBovenNorm.arg(above).arg(locations);
}

platform::docx::Document buildReport(const ReportInput& input) {
    platform::docx::Document doc;
    platform::docx::PageSetup page;  // A4 portrait
    // Margins are in points.
    page.topMarginPoints = 50;
    page.bottomMarginPoints = 50;
    page.leftMarginPoints = 30;
    page.rightMarginPoints = 30;
    doc.setPageSetup(page);
    doc.setTitle(platform::trimRight(input.facts.naam, platform::Trailing::WhiteSpace));

    Paragraph header = textParagraph(headerText(input), kHeaderFont);
    header.alignment = Alignment::Centre;
    doc.setHeader(header);

    QStringList facts = factLines(input);
    // The empty closing line is held back so that the attribution and warnings sit between the
    // station line and it.
    const QString closing = facts.takeLast();
    for (const QString& text : facts) {
        doc.addParagraph(textParagraph(text, kCourier12));
    }
    if (const QString attribution = attributionLine(input); !attribution.isEmpty()) {
        doc.addParagraph(textParagraph(attribution, kCourier10));
    }
    for (const QString& warning : warningLines(input)) {
        doc.addParagraph(textParagraph(warning, kCourier10Red));
    }
    doc.addParagraph(textParagraph(closing, kCourier12));
    doc.addParagraph(textParagraph(text::kBrongegevens, kCourier12Bold));
    doc.addTable(table(bronTableRows(input.gridq), kArial8, kArial10));
    doc.addParagraph(textParagraph(QString(), kArial10));
    doc.addParagraph(textParagraph(QString(), kCourier12));
    doc.addParagraph(textParagraph(text::kGeurGevoeligeLocaties, kCourier12Bold));
    platform::docx::Table locations = table(gglTableRows(input.gridq), kArial10, kArial10);
    // Starts at 1 to skip the header row. It moves on for every location, above its standard or
    // not, so it stays on that location's table row.
    size_t row = 1;
    for (const calculation::GridqRow& r : input.gridq) {
        if (r.isGgl()) {
            if (exceedsStandard(r)) {
                locations.rows[row].cellFormats[kGglLoadColumn] = kArial10RedBold;
            }
            ++row;
        }
    }
    doc.addTable(std::move(locations));
    doc.addParagraph(textParagraph(exceedanceLine(input.gridq), kArial10));
    doc.addParagraph(textParagraph(QString(), kArial10));

    // A path that cannot be opened, or bytes that give no picture, leave the chart out without a
    // message.
    if (!input.picturePath.isEmpty()) {
        QFile file(input.picturePath);
        if (file.open(QIODevice::ReadOnly)) {
            if (auto picture = platform::docx::pictureFromBytes(
                    file.readAll(), QFileInfo(input.picturePath).fileName())) {
                doc.addPicture(std::move(*picture));
            }
        }
    }
    if (!input.windRosePath.isEmpty()) {
        QFile file(input.windRosePath);
        if (file.open(QIODevice::ReadOnly)) {
            if (auto picture = platform::docx::pictureFromBytes(
                    file.readAll(), QFileInfo(input.windRosePath).fileName())) {
                // The blank line and the title are added only together with a readable picture, so
                // a title never stands without its rose.
                doc.addParagraph(textParagraph(QString(), kCourier12));
                doc.addParagraph(textParagraph(input.windRoseTitle, kCourier12Bold));
                doc.addPicture(std::move(*picture));
            }
        }
    }
    // Last, because it is a page of its own at the end.
    if (input.contours) {
        addContourPage(doc, *input.contours, input.contourPicturePath);
    }
    return doc;
}

QString reportFileName(const QString& naam, const QDateTime& moment) {
    // Control characters, DEL and these nine characters each become "_". Example: "Stal: 1/2. "
    // loses its trailing blank, gets "_" for ":" and "/", then loses its final dot, giving "Stal_
    // 1_2".
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    QString base;
    for (const QChar c : platform::trimRight(naam, platform::Trailing::WhiteSpace)) {
        base.append(c.unicode() < 0x20 || c.unicode() == 0x7F || kForbidden.contains(c) ? u'_' : c);
    }
    base = base.trimmed();
    while (base.endsWith(u'.')) {
        base.chop(1);
    }
    // Cut at 100 characters, then trimmed again so the cut does not leave a trailing blank.
    if (base.size() > 100) {
        base = base.left(100).trimmed();
    }
    // A name made only of blanks or dots ends empty here.
    if (base.isEmpty()) {
        base = text::kRapport;
    }
    return base + u' ' + moment.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) +
           QStringLiteral(".docx");
}

QString notSavedText(const QString& path, const QString& reason) {
    // The path is shown with the platform's separators.
    return text::kRapportNietOpgeslagen.arg(QDir::toNativeSeparators(path), reason);
}

QString unbreakable(QString text) {
    // U+00A0 is the non-breaking space.
    text.replace(u' ', QChar(0x00A0));
    return text;
}

QString notOpenedText(const QString& path) {
    const QFileInfo file(path);
    return text::kRapportNietGeopend.arg(unbreakable(QDir::toNativeSeparators(file.absolutePath())),
                                         unbreakable(file.fileName()));
}

ReportResult saveReport(const ReportInput& input, const QString& outputDir,
                        platform::MessageSink& messages, platform::BusyCursor* busy,
                        platform::FileSystem& fs) {
    // The cursor turns busy only when a BusyCursor is given.
    std::optional<platform::BusyScope> scope;
    if (busy != nullptr) {
        scope.emplace(*busy);
    }
    const platform::docx::Document doc = buildReport(input);
    const QDir dir(outputDir);
    const QString name = reportFileName(input.facts.naam, input.moment);
    const QString stem = name.chopped(5);  // without ".docx"
    QString path = dir.filePath(name);
    QString reason;
    bool saved = false;
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(outputDir)) {
        reason = text::kMapNietGemaakt;
    } else {
        // The first pass tries the plain name, later passes " (2)" and on, up to " (998)".
        for (int n = 2; n < 1000; ++n) {
            if (!QFileInfo::exists(path)) {
                if (doc.saveNew(path, &reason, fs)) {
                    saved = true;
                    break;
                }
                // When the file exists after a failed save, another writer took the name in the
                // meantime and the next number is tried; otherwise the save really failed and its
                // reason is kept.
                if (!QFileInfo::exists(path)) {
                    break;  // a real failure, not a name taken meanwhile
                }
            }
            path = dir.filePath(stem + QStringLiteral(" (%1).docx").arg(n));
        }
    }
    // The cursor is restored before any message is shown; the scope itself ends only when the
    // function returns.
    if (scope) {
        scope->restore();
    }

    ReportResult result;
    if (!saved) {
        // The message names the last path tried.
        messages.show(platform::Message{QString(), notSavedText(path, reason)});
        return result;
    }
    result.status = ReportStatus::Saved;
    result.path = path;
    return result;
}

ReportResult writeReport(const ReportInput& input, const QString& outputDir,
                         platform::MessageSink& messages, DocumentOpener& opener,
                         platform::BusyCursor* busy) {
    ReportResult result = saveReport(input, outputDir, messages, busy);
    // An empty path means nothing was saved, and saveReport() has already shown why.
    if (result.path.isEmpty()) {
        return result;
    }
    // Set to Opened first, then lowered to SavedNotOpened when no word processor could open the
    // file.
    result.status = ReportStatus::Opened;
    if (!opener.open(result.path)) {
        result.status = ReportStatus::SavedNotOpened;
        messages.show(platform::Message{QString(), notOpenedText(result.path)});
    }
    return result;
}

}  // namespace presentation
