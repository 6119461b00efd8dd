/*
 * Shows a result grid in a table. gridqModel builds a FunctionTableModel whose count, value and
 * colour callbacks call the grid getter on every request, so they always follow whatever grid it
 * returns at that moment. GridqListDelegate recolours the load cell of a selected row. Both reach
 * rows through rowOf, which gives null when there is no grid or the row is out of range. A null
 * row gives an empty value, default colours or no recolouring.
 */
#include "calculation/ui/gridq_list.h"

#include "calculation/point_list.h"
#include "platform/ui/column_model.h"
#include "platform/ui/record_list.h"

#include <QStyle>

namespace calculation::ui {

namespace {

const calculation::GridqRow* rowOf(const calculation::Gridq* grid, int row) {
    // The negative check comes before the cast to size_t, and the grid pointer is checked before
    // size is read.
    if (grid == nullptr || row < 0 || static_cast<std::size_t>(row) >= grid->size()) {
        return nullptr;
    }
    return &(*grid)[static_cast<std::size_t>(row)];
}

}  // namespace

platform::ui::FunctionTableModel* gridqModel(platform::ui::core::Columns columns,
                                             std::function<const calculation::Gridq*()> grid,
                                             QObject* parent) {
    platform::ui::FunctionTableModel::Source source;
    // When the getter returns no grid, the table has zero rows.
    source.count = [grid] {
        const calculation::Gridq* g = grid();
        return g != nullptr ? static_cast<int>(g->size()) : 0;
    };
    source.value = [grid](int row, int column) {
        const calculation::GridqRow* r = rowOf(grid(), row);
        return r != nullptr ? calculation::gridqValue(*r, column) : QVariant();
    };
    source.colors = [grid](int row, int column) {
        const calculation::GridqRow* r = rowOf(grid(), row);
        return r != nullptr ? calculation::gridqColors(*r, column)
                            : platform::ui::core::CellColors{};
    };
    // The model belongs to `parent`; the columns are moved into it.
    return new platform::ui::FunctionTableModel(std::move(columns), source, parent);
}

GridqListDelegate::GridqListDelegate(std::function<const calculation::GridqRow*(int)> row,
                                     QObject* parent)
    : platform::ui::CellDelegate(parent), m_row(std::move(row)) {}

GridqListDelegate::GridqListDelegate(const std::function<const calculation::Gridq*()>& grid,
                                     QObject* parent)
    : GridqListDelegate([grid](int row) { return rowOf(grid(), row); }, parent) {}

void GridqListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    platform::ui::CellDelegate::initStyleOption(option, index);
    // Only the load column of a selected row is recoloured; every other cell keeps the default
    // selection palette.
    if (index.column() != calculation::kLoadColumn ||
        !option->state.testFlag(QStyle::State_Selected)) {
        return;
    }
    // A delegate built without a row function changes nothing.
    const calculation::GridqRow* row = m_row ? m_row(index.row()) : nullptr;
    if (row == nullptr) {
        return;
    }
    const platform::ui::core::CellColors colours =
        calculation::gridqColors(*row, index.column(), true);
    const QColor text = platform::ui::windowsColor(colours.foreground);
    // A colour that is not valid leaves the palette's own highlight in place, so only the colours
    // that gridqColors supplies replace it.
    if (text.isValid()) {
        option->palette.setColor(QPalette::HighlightedText, text);
    }
    const QColor back = platform::ui::windowsColor(colours.background);
    if (back.isValid()) {
        option->palette.setColor(QPalette::Highlight, back);
    }
}

}  // namespace calculation::ui
