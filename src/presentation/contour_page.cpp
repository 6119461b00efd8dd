/*
 * Writes the contour-map page of the report. contourAreaRows reuses the legend texts of
 * legendRows, with their units removed, so the table gives the same numbers as the window.
 * addContourPage appends its parts to the document in a fixed order: title, picture, grid line,
 * then the table, with empty paragraphs between them as spacing.
 */
#include "presentation/contour_page.h"

#include "platform/pictures.h"
#include "presentation/contour_layer.h"
#include "presentation/messages.h"

#include <QFile>
#include <QFileInfo>

namespace presentation {

namespace {

using platform::docx::Paragraph;
using platform::docx::RunFormat;
using platform::docx::textParagraph;

const RunFormat kTitle{QStringLiteral("Courier New"), 12, true, false, false, {}};
const RunFormat kText{QStringLiteral("Arial"), 10, false, false, false, {}};

QString withoutUnit(QString text, QStringView unit) {
    // The unit is removed only at the end of the text, so "2 ouE/m3" becomes "2". A text that does
    // not end in the unit is only trimmed.
    if (text.endsWith(unit)) {
        text.chop(unit.size());
    }
    return text.trimmed();
}

}  // namespace

std::vector<QStringList> contourAreaRows(const calculation::ContourMap& map) {
    std::vector<QStringList> rows{{QStringLiteral("Geurniveau (ouE/m3)"),
                                   QStringLiteral("Oppervlak binnen de contour (ha)")}};
    // The texts of the legend, so that the report says what the window says.
    for (const LegendRow& legend : legendRows(map)) {
        // The header row comes first, then one row per level in the legend's order.
        rows.push_back({withoutUnit(legend.level, u"ouE/m3"), withoutUnit(legend.area, u"ha")});
    }
    return rows;
}

void addContourPage(platform::docx::Document& doc, const calculation::ContourMap& map,
                    const QString& picturePath) {
    // An empty map adds nothing at all, not even the title or the page break.
    if (map.empty()) {
        return;
    }
    Paragraph title = textParagraph(kContourPageTitle, kTitle);
    title.pageBreakBefore = true;
    doc.addParagraph(std::move(title));
    doc.addParagraph(textParagraph(QString(), kText));
    // A picture that is absent, cannot be opened or is not accepted by pictureFromBytes is left
    // out without an error, and the rest of the page is still written.
    if (!picturePath.isEmpty()) {
        QFile file(picturePath);
        if (file.open(QIODevice::ReadOnly)) {
            if (auto picture = platform::docx::pictureFromBytes(
                    file.readAll(), QFileInfo(picturePath).fileName())) {
                doc.addPicture(std::move(*picture));
            }
        }
    }
    doc.addParagraph(textParagraph(QString(), kText));
    doc.addParagraph(textParagraph(
        gridLine(map.geometry) + QStringLiteral(", ") + extentLine(map.geometry) + text::kMeterRd,
        kText));
    doc.addParagraph(textParagraph(QString(), kText));
    platform::docx::Table table;
    const std::vector<QStringList> rows = contourAreaRows(map);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        platform::docx::TableRow row;
        row.cells.assign(rows[i].begin(), rows[i].end());
        // Only the first row is marked as a header and set in bold; the level rows use the plain
        // text format.
        row.header = i == 0;
        row.format = kText;
        row.format.bold = i == 0;
        table.rows.push_back(std::move(row));
    }
    doc.addTable(std::move(table));
}

}  // namespace presentation
