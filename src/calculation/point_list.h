#pragma once
// The point list of a result grid, as the Calculation window, the viewer and the command line show
// it: one table of columns ("Nr.", "ID", "X-Coord.", "Y-Coord.", "Type", "Geur norm", "Geur
// belasting") with their pictures, the value and colours of each cell, and the same cells as text
// lines.

#include "calculation/gridq.h"
#include "platform/ui/core/columns.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace calculation {

// Point-list columns of a result grid, the two loads with `decimals` decimals and blank when zero.
[[nodiscard]] platform::ui::core::Columns gridqColumns(int normWidth, int decimals);
// The value of a point-list cell.
[[nodiscard]] QVariant gridqValue(const GridqRow& row, int column);
// Colours of a point-list cell: the load in the row's colours, the rest in the list's default.
// `highlighted`: the colours of a highlighted row.
[[nodiscard]] platform::ui::core::CellColors gridqColors(const GridqRow& row, int column,
                                                         bool highlighted = false);
inline constexpr int kLoadColumn = 6;

// One line of the point list, each cell in its column's picture ("ID" padded to its 20
// characters): the loads @N10_`1B in the Calculation window (decimals 1), @N10_`3B in the viewer
// (decimals 3).
struct PointListLine {
    QString nr, id, x, y, type, norm, belasting;
    bool overschreden = false;  // the row is shown red: its load exceeds its standard
};

[[nodiscard]] std::vector<PointListLine> pointList(const Gridq& gridq, int decimals);
// The header and one line per row, the columns separated by one blank, "overschreden" after a
// red row.
[[nodiscard]] QString pointListText(const Gridq& gridq, int decimals);

}  // namespace calculation
