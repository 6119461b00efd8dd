/*
 * Maps the subclass's source rows to shown rows through m_order, which order() rebuilds on every
 * reload() and sortChanged(). Every cell text, tooltip and colour is read back through that
 * mapping. When the model sorts here, sortChanged() keeps persistent indexes such as selections on
 * the same source rows across the reorder. Otherwise m_order is the identity and rows appear as
 * the subclass gives them. Header texts carry the markers of the attached SortHeaderState, or are
 * the plain column header when none is attached.
 */
#include "column_model.h"

#include <QBrush>
#include <algorithm>
#include <numeric>

namespace platform::ui {

// The low byte is red, the next green, the third blue: 0x0000FF gives pure red, 0xFF0000 pure
// blue. Any negative value, not only -1, yields the invalid colour.
QColor windowsColor(std::int32_t value) {
    if (value < 0) {
        return {};
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

namespace {

Qt::Alignment alignmentOf(core::Align align) {
    switch (align) {
        case core::Align::Right:
        case core::Align::Decimal:  // fixed decimals per column: right-aligned, the commas line up
            return Qt::AlignRight | Qt::AlignVCenter;
        case core::Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        // Left falls through to the left alignment below, as does any value outside the enum.
        case core::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ColumnTableModel::ColumnTableModel(core::Columns columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// Default for subclasses without colours: every cell keeps the view's own colours.
core::CellColors ColumnTableModel::sourceColors(int, int) const {
    return {};
}

// Calls sortChanged() at once, so the new state reorders the rows and redraws the header
// immediately.
void ColumnTableModel::setSortState(core::SortHeaderState* state, bool sortHere) {
    m_sort = state;
    m_sortHere = sortHere;
    sortChanged();
}

// Starts from the identity order, so rows stay in key order whenever no sort applies; a negative
// source count is treated as zero.
void ColumnTableModel::order() {
    const int n = std::max(0, sourceRowCount());
    m_order.resize(static_cast<std::size_t>(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sort == nullptr || !m_sortHere || !m_sort->sorted()) {
        return;
    }
    const auto& levels = m_sort->levels();
    // The first level whose values differ decides, and a descending level flips the sign.
    // Returning false on full equality lets the stable sort keep key order, e.g. two rows equal in
    // every sorting column stay as the source gave them.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const core::SortLevel& level : levels) {
            int c = core::compareCells(sourceValue(a, level.column), sourceValue(b, level.column));
            if (level.descending) {
                c = -c;
            }
            if (c != 0) {
                return c < 0;
            }
        }
        return false;
    });
}

void ColumnTableModel::sortChanged() {
    if (m_sortHere) {
        emit layoutAboutToBeChanged();
        // Each persistent index is turned into its source row before order() runs and mapped back
        // afterwards, so a selected record stays on that record after the sort.
        const QModelIndexList before = persistentIndexList();
        std::vector<int> sources;
        sources.reserve(static_cast<std::size_t>(before.size()));
        for (const QModelIndex& index : before) {
            sources.push_back(sourceRow(index.row()));
        }
        order();
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i) {
            after.append(
                index(rowOfSource(sources[static_cast<std::size_t>(i)]), before.at(i).column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
    // The header is redrawn even when not sorting here, because its markers change either way.
    if (!m_columns.empty()) {
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
    }
}

// A full reset, since rows may have been added or removed; persistent indexes are not carried over
// as in sortChanged().
void ColumnTableModel::reload() {
    beginResetModel();
    order();
    endResetModel();
}

int ColumnTableModel::sourceRow(int row) const {
    if (row < 0 || row >= static_cast<int>(m_order.size())) {
        return -1;
    }
    return m_order[static_cast<std::size_t>(row)];
}

int ColumnTableModel::rowOfSource(int source) const {
    const auto it = std::find(m_order.begin(), m_order.end(), source);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

// A row or column outside the model gives an empty text rather than an error.
QString ColumnTableModel::text(int row, int column) const {
    const int source = sourceRow(row);
    if (source < 0 || column < 0 || column >= columnCount()) {
        return {};
    }
    return m_columns[static_cast<std::size_t>(column)].picture.show(sourceValue(source, column));
}

int ColumnTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int ColumnTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ColumnTableModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of another model or out of range before m_columns is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int source = sourceRow(index.row());
    const core::ColumnInfo& column = m_columns[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return column.picture.show(sourceValue(source, index.column()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(column.align));
        case Qt::ForegroundRole: {
            // Without a colour from the source an empty QVariant is returned, so the view uses its
            // palette.
            const QColor c = windowsColor(sourceColors(source, index.column()).foreground);
            return c.isValid() ? QVariant(QBrush(c)) : QVariant();
        }
        case Qt::BackgroundRole: {
            const QColor c = windowsColor(sourceColors(source, index.column()).background);
            return c.isValid() ? QVariant(QBrush(c)) : QVariant();
        }
        // The raw value, not its picture text, for callers that need the value itself.
        case Qt::UserRole:
            return sourceValue(source, index.column());
        case Qt::ToolTipRole: {
            // A text the user typed, whole, for where its column cuts it.
            const QVariant value = sourceValue(source, index.column());
            if (value.typeId() == QMetaType::QString) {
                const QString shown = column.picture.show(value).trimmed();
                return shown.isEmpty() ? QVariant() : QVariant(shown);
            }
            return {};
        }
        default:
            return {};
    }
}

QVariant ColumnTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const core::ColumnInfo& column = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return m_sort != nullptr ? m_sort->headerText(section, column.header) : column.header;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(column.headerAlign));
        default:
            return {};
    }
}

FunctionTableModel::FunctionTableModel(core::Columns columns, Source source, QObject* parent)
    : ColumnTableModel(std::move(columns), parent), m_source(std::move(source)) {
    reload();
}

int FunctionTableModel::sourceRowCount() const {
    return m_source.count ? m_source.count() : 0;
}

QVariant FunctionTableModel::sourceValue(int sourceRow, int column) const {
    return m_source.value ? m_source.value(sourceRow, column) : QVariant();
}

core::CellColors FunctionTableModel::sourceColors(int sourceRow, int column) const {
    return m_source.colors ? m_source.colors(sourceRow, column) : core::CellColors{};
}

}  // namespace platform::ui
