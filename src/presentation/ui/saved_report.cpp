/*
 * Writes the report of a saved calculation without any window. It fetches the calculation by its
 * id, fills a ReportInput with its facts, its company's name and meteo, the result grid and, when
 * a grid was saved, its contours. It then draws the chart, the wind rose and the contour map into
 * a temporary directory and saves the report either into the output directory or to a named new
 * file. Any failure is reported through the message sink and leaves the result not ok.
 */
#include "presentation/ui/saved_report.h"

#include "calculation/berekenen.h"
#include "calculation/grid_store.h"
#include "calculation/saved.h"
#include "presentation/messages.h"
#include "presentation/ui/bubble_chart_host.h"
#include "presentation/ui/contour_map_picture.h"
#include "presentation/ui/wind_rose_picture.h"
#include "store/dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace presentation::ui {

QString unknownCalculationText(int32_t berId) {
    return text::kBerekeningBestaatNiet.arg(berId);
}

SavedReportResult writeSavedReport(store::Dictionary& dict, int32_t berId, const QString& outputDir,
                                   const QString& outFile, platform::MessageSink& messages,
                                   const QDateTime& moment) {
    SavedReportResult result;
    store::OpenFiles open(dict.bedrijvenRelations());

    store::BerekeningenFile& ber = dict.berekeningen();
    // For an unknown id, the message is shown and the result is returned as it was constructed.
    if (ber.fetch(store::Key::BER_By_ID, berId) != store::Status::Ok) {
        messages.show(platform::Message{QString(), unknownCalculationText(berId)});
        return result;
    }
    ReportInput input;
    input.variant = ReportVariant::Bekijken;
    input.facts = calculation::savedCalculation(ber.record());
    input.moment = moment;
    store::BedrijvenFile& bed = dict.bedrijven();
    // When the company is not found, the name and meteo stay empty and the report is still
    // written.
    if (bed.fetch(store::Key::BED_By_Id, ber.record().fk) == store::Status::Ok) {
        input.bedNaam = store::text(bed.record().naam);
        input.bedMeteo = store::text(bed.record().meteo);
    }
    calculation::getDataForQ(dict, input.gridq);
    // The map saved with it, contoured as the viewer shows it.
    if (const auto grid = calculation::loadGrid(dict, berId)) {
        input.contours = calculation::makeContours(*grid, calculation::contourLevels(input.gridq));
    }

    input.gridSynthetic =
        calculation::gridFileRecordedSynthetic(dict.pathOf(store::FileId::RUWHEID));
    // A QTemporaryDir removes its directory when it goes out of scope, so the report must be saved
    // before this function returns. A picture that fails only leaves its path empty.
    QTemporaryDir pictureDir;
    if (pictureDir.isValid()) {
        const QString picture = pictureDir.filePath(kWordPlotFile);
        if (drawChartPicture(input.gridq, input.bedNaam, picture)) {
            input.picturePath = picture;
        }
        const QString rose = pictureDir.filePath(kWindRoseFile);
        QString roseError;
        if (writeWindRoseOfResult(input.facts.wolkanVersieNr, rose, input.windRoseTitle,
                                  roseError)) {
            input.windRosePath = rose;
        }
        (void)writeContourMapOf(input, pictureDir.path());
    }

    if (outFile.isEmpty()) {
        const ReportResult saved = saveReport(input, outputDir, messages);
        result.ok = saved.status == ReportStatus::Saved;
        result.path = saved.path;
        return result;
    }
    QString reason;
    const QString absolute = QFileInfo(outFile).absoluteFilePath();
    // An existing file is never overwritten: the reason is set and shown as a message instead.
    if (QFileInfo::exists(absolute)) {
        reason = text::kBestandBestaatAl;
    } else if (buildReport(input).saveNew(absolute, &reason)) {
        result.ok = true;
        result.path = absolute;
        return result;
    }
    messages.show(platform::Message{QString(), notSavedText(absolute, reason)});
    return result;
}

}  // namespace presentation::ui
