#pragma once
// The list control of the windows: a table of rows with the columns of a ColumnTableModel (widths
// in dialog units, the last column with width 0 taking the rest), one row selected at a time,
// every column resizable. A click on a column header sorts by it, Ctrl+click adds a further sort
// level, Shift+click removes the sort (SortHeaderState). Typing one character moves to the next
// row whose text in the sort column begins with it. Insert, Delete, Ctrl+Enter and a double
// click are passed on as requests for the window to handle.

#include "platform/ui/core/sort_header.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace platform::ui {

class ColumnTableModel;
class DialogUnits;

// A header that tells which modifier keys were held when a section was clicked.
class SortHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeaderView(QWidget* parent = nullptr);

signals:
    void sortClicked(int column, core::SortClick kind);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Qt::KeyboardModifiers m_pressModifiers;
};

// How the cells of the lists are drawn: a text the user typed that its column cannot hold is
// elided in the middle, so that both its start and its distinguishing end stay in sight, and its
// whole text is the cell's tool tip (the model's). Numbers, dates and times are never elided: their
// columns are made wide enough for them (fitColumnsToCells), and one that the user narrows cuts
// them on the side their picture pads with blanks. Every RecordListView draws with it.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option the cell at `index` is drawn with, starting from the view's `base`.
    [[nodiscard]] QStyleOptionViewItem cellOption(QStyleOptionViewItem base,
                                                  const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The drop-down list of the windows: an entry (a company's name of up to 254 characters) that its
// field cannot hold is shown elided in the middle, and its whole text is the box's tool tip.
class DropList : public QComboBox {
    Q_OBJECT
public:
    explicit DropList(QWidget* parent = nullptr);

    // The text the field shows: the current entry (or the placeholder), elided where needed.
    [[nodiscard]] QString shownText() const;
    // The current entry, or the placeholder while there is none.
    [[nodiscard]] QString wholeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

// Widens every column of `view` whose header title it cuts, in the header's font; where the
// last column would be squeezed by the others, it keeps its title's width too and the list
// scrolls sideways.
void keepHeaderTitlesWhole(QTableView* view);

class RecordListView : public QTableView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

    // Shows `model` with its columns' widths converted from dialog units.
    void setColumnModel(ColumnTableModel* model, const DialogUnits& units);
    [[nodiscard]] ColumnTableModel* columnModel() const { return m_model; }

    // The selected row as shown, or -1.
    [[nodiscard]] int currentRow() const;
    void setCurrentRow(int row);

signals:
    void sortChanged();      // after a header click changed the sort
    void insertRequested();  // Insert
    void deleteRequested();  // Delete
    void changeRequested();  // Ctrl+Enter, double click on a row
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    void onSortClicked(int column, core::SortClick kind);

    ColumnTableModel* m_model = nullptr;
};

}  // namespace platform::ui
