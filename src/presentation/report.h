#pragma once
// The word-processor report of a calculation: a .docx document with a page header (generation
// date, model version, copyright notice), the calculation facts, a table of the emission points,
// a table of the sensitive locations with their odour loads and the picture of the bubble chart.
// The Calculation window, the viewer and the command line each fill a ReportInput; the report
// itself reads nothing else.

#include "calculation/contours.h"
#include "calculation/gridq.h"
#include "calculation/saved.h"
#include "platform/docx/docx_writer.h"
#include "platform/file_system.h"
#include "platform/messages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
class BusyCursor;
}

namespace store {
class Dictionary;
}

namespace presentation {

// The notice at the end of the page header: 25 characters with one blank at each end.
inline const QString kCopyrightNotice = QStringLiteral(" \u00a9 2026 V-Wolkan-auteurs ");
// The calculation name of a calculation that has not been saved.
inline const QString kNogNietBekend = QStringLiteral("Nog niet bekend");
// The picture of the chart, in the home directory.
inline const QString kWordPlotFile = QStringLiteral("WordPlot.bmp");

// The facts of the calculation, as the BEREKENINGEN record holds them.
using ReportFacts = calculation::SavedCalculation;

// Which window makes the report: it decides where "Gemaakt op:" comes from and how the roughness
// is shown.
enum class ReportVariant { Berekenen, Bekijken };

struct ReportInput {
    ReportVariant variant = ReportVariant::Berekenen;
    ReportFacts facts;
    QString bedNaam;           // BED:NAAM
    QString bedMeteo;          // BED:METEO
    calculation::Gridq gridq;  // in the window's order
    // The moment of the report: the date of the page header, "Gemaakt op:" of the viewer, and
    // the document's file name.
    QDateTime moment;
    // The chart's picture (PNG or Windows bitmap); empty or unreadable: no picture.
    QString picturePath;
    // The roughness was derived from a grid recorded as synthetic (the demonstration grid).
    bool gridSynthetic = false;
    // The wind rose of the weather used, shown after the chart under its title; empty or
    // unreadable: none.
    QString windRosePath;
    QString windRoseTitle;
    // The contour map of the calculation, when it has one: a page of its own at the end, with the
    // map's picture (empty or unreadable: the page without it).
    std::optional<calculation::ContourMap> contours;
    QString contourPicturePath;
};

// The facts of a calculation made in the Calculation window that has not been saved there:
// named "Nog niet bekend", dated `now`, with the run time and version line of the last run.
[[nodiscard]] ReportFacts unsavedFacts(bool eigenRuwheid, double ruwheid, int32_t runtime,
                                       const QString& versieRegel, const QDateTime& now);

// The facts of the Calculation window's report: with `saveResult` (the BER:ID saved last in the
// window, 0 while none) the stored record, fetched into the BEREKENINGEN buffer (a record that
// cannot be fetched leaves the buffer cleared: blank texts and zero numbers); without it the
// unsaved facts of the last run. The file must be open.
[[nodiscard]] ReportFacts calculationWindowFacts(store::Dictionary& dict, int32_t saveResult,
                                                 bool eigenRuwheid, double locRuwheid,
                                                 int32_t runtime, const QString& versieRegel,
                                                 const QDateTime& now);

// The text of the page header.
[[nodiscard]] QString headerText(const ReportInput& input);
// The lines of the facts block, from the empty first line to the empty line after the station.
[[nodiscard]] QStringList factLines(const ReportInput& input);
// What the first page says of the weather and the grid after the station: the KNMI's attribution
// for measured data, then the warnings (shown in red) of synthetic weather or a synthetic grid.
[[nodiscard]] QString attributionLine(const ReportInput& input);
[[nodiscard]] QStringList warningLines(const ReportInput& input);
// The two tables, header line first, each cell in its picture.
[[nodiscard]] std::vector<QStringList> bronTableRows(const calculation::Gridq& gridq);
[[nodiscard]] std::vector<QStringList> gglTableRows(const calculation::Gridq& gridq);

// Whether a location's load lies above its standard, as the point lists colour it red.
[[nodiscard]] bool exceedsStandard(const calculation::GridqRow& row);
// The line under the locations' table: how many locations exceed their standard.
[[nodiscard]] QString exceedanceLine(const calculation::Gridq& gridq);

// The whole document, in memory. A picture that cannot be read is left out. In the locations'
// table a load above its standard is red and bold.
[[nodiscard]] platform::docx::Document buildReport(const ReportInput& input);

// The file name of a report: the calculation's name, with every character that a file name
// cannot hold replaced by "_", and the moment, "<naam> 2026-12-11 13.45.07.docx".
[[nodiscard]] QString reportFileName(const QString& naam, const QDateTime& moment);

// Opens a document in the desktop's word processor; false when none could be started.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    [[nodiscard]] virtual bool open(const QString& path) = 0;
};

enum class ReportStatus {
    Saved,           // saveReport(): written
    Opened,          // writeReport(): written and opened
    SavedNotOpened,  // writeReport(): written, no word processor could open it
    NotSaved,
};

struct ReportResult {
    ReportStatus status = ReportStatus::NotSaved;
    QString path;  // the document written, empty when none
};

// Builds the document and saves it under reportFileName() in `outputDir` (created when
// missing), adding " (2)", " (3)", ... before ".docx" while a file of that name exists: an
// existing file is never replaced, and the program never removes the document. Where it cannot
// be saved, a message says so. The busy cursor is on while the document is built and saved, and
// off for the message.
ReportResult saveReport(const ReportInput& input, const QString& outputDir,
                        platform::MessageSink& messages, platform::BusyCursor* busy = nullptr,
                        platform::FileSystem& fs = platform::localFileSystem());

// saveReport(), then the document opened with `opener`; where it cannot be opened, a message
// says where the file is.
ReportResult writeReport(const ReportInput& input, const QString& outputDir,
                         platform::MessageSink& messages, DocumentOpener& opener,
                         platform::BusyCursor* busy = nullptr);

// The messages of the report. Where the report was not opened, the folder and the file name
// each stand on a line of their own with non-breaking blanks, so that a message box never
// wraps them in the middle of a name.
[[nodiscard]] QString notSavedText(const QString& path, const QString& reason);
[[nodiscard]] QString notOpenedText(const QString& path);
// `text` with its blanks made non-breaking.
[[nodiscard]] QString unbreakable(QString text);

}  // namespace presentation
