/*
 * Builds the point list of a result grid from one column table. gridqColumns gives each column's
 * title, field name, width, alignment and picture; gridqValue reads a row's value for a column
 * through a field lookup made once; gridqColors gives only the load cell its row's colours.
 * pointList formats every row through the same pictures, and pointListText lays those cells out as
 * text under a fixed header. Columns are shared by index, so the table's order, the indices used
 * in pointList and kLoadColumn must stay in step.
 */
#include "calculation/point_list.h"

#include "platform/text.h"

#include <string_view>

namespace calculation {

platform::ui::core::Columns gridqColumns(int normWidth, int decimals) {
    // Both the norm and the load column use this picture. For example, decimals 3 gives
    // "@N10_`3B".
    const QString load = QStringLiteral("@N10_`%1B").arg(decimals);
    using platform::ui::core::Align;
    return {
        {QStringLiteral("Nr."), QStringLiteral("GQ:VOLGNUMMER"), 14, Align::Center, u"@N_3"},
        {QStringLiteral("ID"), QStringLiteral("GQ:USERID"), 54, Align::Left, u"@s20"},
        {QStringLiteral("X-Coord."), QStringLiteral("GQ:XPOS"), 32, Align::Decimal, u"@N7_"},
        {QStringLiteral("Y-Coord."), QStringLiteral("GQ:YPOS"), 32, Align::Decimal, u"@N7_"},
        {QStringLiteral("Type"), QStringLiteral("GQ:TYPE"), 19, Align::Center, u"@s1"},
        {QStringLiteral("Geur norm"), QStringLiteral("GQ:LIMIT"), normWidth, Align::Decimal, load},
        {QStringLiteral("Geur belasting"), QStringLiteral("GQ:VALUE"), 0, Align::Decimal, load},
    };
}

QVariant gridqValue(const GridqRow& row, int column) {
    // The row's field that each column names, found once.
    static const std::vector<const GridqField*> fields = [] {
        // Widths and decimals do not change the field names, so gridqColumns(0, 0) serves for
        // every caller. The static vector is built on the first call, in column order, so entry i
        // belongs to column i.
        std::vector<const GridqField*> found;
        for (const platform::ui::core::ColumnInfo& c : gridqColumns(0, 0)) {
            // A null entry means no field was found for that column, and the column then reads as
            // an empty QVariant below.
            found.push_back(findGridqField(c.field.toStdString()));
        }
        return found;
    }();
    const GridqField* field = column >= 0 && column < static_cast<int>(fields.size())
                                  ? fields[static_cast<std::size_t>(column)]
                                  : nullptr;
    if (field == nullptr) {
        return {};
    }
    // The label is shown without its padding, so that a short one is not cut off with an
    // ellipsis.
    const QVariant value = field->get(row);
    return std::string_view(field->name) == "USERID"
               ? QVariant(platform::trimRight(value.toString()))
               : value;
}

platform::ui::core::CellColors gridqColors(const GridqRow& row, int column, bool highlighted) {
    // Any other column gets default-constructed colours, which are the list's own.
    if (column != kLoadColumn) {
        return {};
    }
    return highlighted ? platform::ui::core::CellColors{row.colorSfg, row.colorSbg}
                       : platform::ui::core::CellColors{row.colorNfg, row.colorNbg};
}

std::vector<PointListLine> pointList(const Gridq& gridq, int decimals) {
    const platform::ui::core::Columns columns = gridqColumns(0, decimals);
    // Each cell goes through its column's picture, so the text matches what the table shows.
    const auto cell = [&columns](const GridqRow& row, int column) {
        return columns[static_cast<std::size_t>(column)].picture.show(gridqValue(row, column));
    };
    std::vector<PointListLine> lines;
    lines.reserve(gridq.size());
    for (const GridqRow& row : gridq) {
        PointListLine line;
        line.nr = cell(row, 0);
        // The ID does not go through gridqValue, which trims it, but through padUserId, which
        // keeps its 20-character width.
        line.id = padUserId(row.userId);
        line.x = cell(row, 2);
        line.y = cell(row, 3);
        line.type = cell(row, 4);
        line.norm = cell(row, 5);
        line.belasting = cell(row, kLoadColumn);
        // The exceedance is read from the row's normal foreground colour, so only a row already
        // coloured red is marked.
        line.overschreden = row.colorNfg == kRed;
        lines.push_back(std::move(line));
    }
    return lines;
}

QString pointListText(const Gridq& gridq, int decimals) {
    // The header widths match the cells below: the ID is left-justified to kUserIdLength, the
    // coordinates are right-justified to 8, and the norm title is right-justified to 10.
    // rightJustified does not cut longer text, so a wider value widens its line.
    QString text =
        QStringLiteral("Nr. %1 %2 %3 Type %4 %5\n")
            .arg(QStringLiteral("ID").leftJustified(kUserIdLength),
                 QStringLiteral("X-Coord.").rightJustified(8),
                 QStringLiteral("Y-Coord.").rightJustified(8),
                 QStringLiteral("Geur norm").rightJustified(10), QStringLiteral("Geur belasting"));
    for (const PointListLine& line : pointList(gridq, decimals)) {
        text += line.nr + QLatin1Char(' ') + line.id + QLatin1Char(' ') + line.x.rightJustified(8) +
                QLatin1Char(' ') + line.y.rightJustified(8) + QStringLiteral("  ") + line.type +
                QStringLiteral("   ") + line.norm + QLatin1Char(' ') + line.belasting;
        if (line.overschreden) {
            text += QStringLiteral(" overschreden");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace calculation
