#pragma once
// The point list of a result grid as the Calculation window and the viewer show it: the columns
// of calculation::gridqColumns(), the load in the row's own colours, also while highlighted.

#include "calculation/gridq.h"
#include "platform/ui/core/columns.h"
#include "platform/ui/record_list.h"

#include <functional>

namespace platform::ui {
class FunctionTableModel;
}  // namespace platform::ui

namespace calculation::ui {

// A list model over the grid that `grid` returns (nullptr: no rows yet), with `columns`, showing
// each row's values and colours as the point lists do.
[[nodiscard]] platform::ui::FunctionTableModel* gridqModel(
    platform::ui::core::Columns columns, std::function<const calculation::Gridq*()> grid,
    QObject* parent);

class GridqListDelegate : public platform::ui::CellDelegate {
    Q_OBJECT
public:
    // `row` gives the grid row shown in list row r, or nullptr.
    GridqListDelegate(std::function<const calculation::GridqRow*(int)> row, QObject* parent);
    // The rows of the grid that `grid` returns.
    GridqListDelegate(const std::function<const calculation::Gridq*()>& grid, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::function<const calculation::GridqRow*(int)> m_row;
};

}  // namespace calculation::ui
