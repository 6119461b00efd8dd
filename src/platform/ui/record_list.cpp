/*
 * Implements the list control and its helpers. SortHeaderView records the modifiers at the mouse
 * press, so a section click can be classed as plain, add or clear. RecordListView passes that
 * class to the model's sort state, re-sorts, and reselects the same source row. DropList and
 * CellDelegate choose middle elision and tool tips, and keepHeaderTitlesWhole widens columns after
 * setColumnModel sets their widths in dialog units. Insert, Delete, Ctrl+Enter and double clicks
 * become request signals.
 */
#include "record_list.h"

#include "platform/ui/column_model.h"
#include "platform/ui/core/type_ahead.h"
#include "platform/ui/dialog_units.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStylePainter>

namespace platform::ui {

SortHeaderView::SortHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The modifiers are those stored by mousePressEvent. Shift is tested first, so Shift+Ctrl
    // clears the sort.
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
        core::SortClick kind = core::SortClick::Plain;
        if (m_pressModifiers & Qt::ShiftModifier) {
            kind = core::SortClick::Clear;
        } else if (m_pressModifiers & Qt::ControlModifier) {
            kind = core::SortClick::Add;
        }
        emit sortClicked(section, kind);
    });
}

void SortHeaderView::mousePressEvent(QMouseEvent* event) {
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

DropList::DropList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateToolTip(); });
}

QString DropList::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The width comes from the style's edit-field rectangle, so the elision matches what the style
    // draws.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the text a pixel in from either side of the field.
    return fontMetrics().elidedText(wholeText(), Qt::ElideMiddle, field.width() - 2);
}

QString DropList::wholeText() const {
    // currentIndex is -1 while nothing is chosen, so the placeholder is what shows.
    return currentIndex() < 0 ? placeholderText() : currentText();
}

void DropList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame is drawn first; with no current entry, the label is then drawn in the placeholder
    // colour.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    }
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // The placeholder may have changed without a signal.
    updateToolTip();
}

void DropList::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void DropList::updateToolTip() {
    // The tool tip is empty whenever nothing is elided, so it appears only for cut text.
    setToolTip(shownText() != wholeText() ? wholeText() : QString());
}

QStyleOptionViewItem CellDelegate::cellOption(QStyleOptionViewItem base,
                                              const QModelIndex& index) const {
    initStyleOption(&base, index);
    return base;
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The value behind the cell says what it is: a text is elided in the middle, anything else
    // is shown as far as its column goes.
    const QVariant value = index.data(Qt::UserRole);
    // Cells without a UserRole value keep the elision the base class set.
    if (value.isValid()) {
        option->textElideMode =
            value.typeId() == QMetaType::QString ? Qt::ElideMiddle : Qt::ElideNone;
    }
}

RecordListView::RecordListView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
    auto* header = new SortHeaderView(this);
    setHorizontalHeader(header);
    connect(header, &SortHeaderView::sortClicked, this, &RecordListView::onSortClicked);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit changeRequested();
        }
    });
}

void keepHeaderTitlesWhole(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    if (view->model() == nullptr) {
        return;
    }
    const int count = view->model()->columnCount();
    int others = 0;
    for (int c = 0; c < count; ++c) {
        const int title = header->sectionSizeHint(c);
        // Every column except a stretched last one is widened to its title and added to others,
        // and the stretched one gets what the viewport leaves. With a viewport of 400, others of
        // 350 and a title of 80, 50 < 80, so stretching ends and the column takes at least 80.
        if (c + 1 < count || !header->stretchLastSection()) {
            if (view->columnWidth(c) < title) {
                view->setColumnWidth(c, title);
            }
            others += view->columnWidth(c);
        } else if (view->viewport()->width() - others < title) {
            // The stretched last column would be cut: it keeps its title's width instead.
            header->setStretchLastSection(false);
            view->setColumnWidth(c, std::max(view->columnWidth(c), title));
        }
    }
}

void RecordListView::setColumnModel(ColumnTableModel* model, const DialogUnits& units) {
    // The old selection model's connection to this view is dropped before setModel replaces it;
    // the new one is connected at the end.
    if (selectionModel() != nullptr) {
        disconnect(selectionModel(), nullptr, this, nullptr);
    }
    m_model = model;
    setModel(model);
    verticalHeader()->setDefaultSectionSize(units.y(10));
    const auto& columns = model->columns();
    bool rest = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int width = columns[i].width;
        // A column with width 0 or less keeps its current width and makes the last section
        // stretch, as does a model with no columns.
        if (width > 0) {
            setColumnWidth(static_cast<int>(i), units.x(width));
        } else {
            rest = true;
        }
    }
    horizontalHeader()->setStretchLastSection(rest || columns.empty());
    keepHeaderTitlesWhole(this);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.row()); });
}

int RecordListView::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void RecordListView::setCurrentRow(int row) {
    // A missing model or an out-of-range row clears both the selection and the current index.
    if (m_model == nullptr || row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    // Moving to another row keeps the current column; with no current index, the -1 becomes column
    // 0.
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(m_model->index(row, column));
    selectRow(row);
}

void RecordListView::onSortClicked(int column, core::SortClick kind) {
    if (m_model == nullptr || m_model->sortState() == nullptr) {
        return;
    }
    // The shown row is turned into its source row before the sort and back afterwards, so the same
    // record stays selected and scrolled into view.
    const int source = m_model->sourceRow(currentRow());
    m_model->sortState()->click(column, kind);
    m_model->sortChanged();
    emit sortChanged();
    if (source >= 0) {
        const int row = m_model->rowOfSource(source);
        if (row >= 0) {
            setCurrentRow(row);
            scrollTo(m_model->index(row, 0));
        }
    }
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Insert and Delete count only without modifiers (the keypad flag is ignored), and Ctrl+Return
    // or Ctrl+Enter requests a change. Every other key goes to the table view.
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        emit insertRequested();
        return;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        emit deleteRequested();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::ControlModifier) {
        emit changeRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void RecordListView::keyboardSearch(const QString& search) {
    if (m_model == nullptr || search.isEmpty()) {
        return;
    }
    int column = 0;
    // Type-ahead searches the primary sort column, or column 0 when there is none, and uses only
    // the last typed character, searching onward from the current row.
    if (m_model->sortState() != nullptr && m_model->sortState()->primaryColumn() >= 0) {
        column = m_model->sortState()->primaryColumn();
    }
    const int row = core::typeAheadRow(m_model->rowCount(), currentRow(), search.back(),
                                       [this, column](int r) { return m_model->text(r, column); });
    // With no match, the selection stays as it is.
    if (row >= 0) {
        setCurrentRow(row);
        scrollTo(m_model->index(row, column));
    }
}

}  // namespace platform::ui
