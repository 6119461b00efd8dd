#include "fit_texts.h"

#include "platform/ui/column_model.h"
#include "platform/ui/dialog_units.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

namespace platform::ui {

namespace {

const char* const kFillsTheRest = "vvFillsTheRest";
const char* const kFitsItsOwnTexts = "vvFitsItsOwnTexts";

// A text as drawn: "&" marks the access key and takes no room, "&&" is one ampersand.
QString shownText(QString text) {
    text.replace(QStringLiteral("&&"), QString(QChar(1)));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

QString textOf(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        return label->pixmap().isNull() && !label->wordWrap() ? label->text() : QString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        return button->text();
    }
    return QString();
}

// Whether a layout of the parent places `w`.
bool inLayout(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    return parent != nullptr && parent->layout() != nullptr &&
           parent->layout()->indexOf(const_cast<QWidget*>(&w)) >= 0;
}

}  // namespace

void markFillsTheRest(QWidget* control) {
    control->setProperty(kFillsTheRest, true);
}

void markFitsItsOwnTexts(QWidget* window) {
    window->setProperty(kFitsItsOwnTexts, true);
}

int textPadding(const QWidget& control) {
    QWidget& w = const_cast<QWidget&>(control);
    if (auto* check = qobject_cast<QCheckBox*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect room =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        return check->width() - room.width();
    }
    if (auto* button = qobject_cast<QPushButton*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The style draws the text a little inside its contents.
        return button->width() - room.width() + 4;
    }
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        const QMargins m = label->contentsMargins();
        return m.left() + m.right() + 2 * (label->margin() + std::max(0, label->indent())) + 1;
    }
    return 0;
}

int textWidthNeeded(const QWidget& control) {
    const QString text = shownText(textOf(control));
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    return control.fontMetrics().horizontalAdvance(text) + textPadding(control);
}

void fitTexts(QWidget* window) {
    if (window->property(kFitsItsOwnTexts).toBool()) {
        return;
    }
    std::vector<QWidget*> controls;
    for (QObject* o : window->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w != nullptr && !w->isWindow() && !inLayout(*w) &&
            !w->property(kFillsTheRest).toBool() && qobject_cast<QSizeGrip*>(w) == nullptr) {
            controls.push_back(w);
        }
    }
    std::map<const QWidget*, int> designX;
    for (const QWidget* c : controls) {
        designX[c] = c->x();
    }
    // From left to right, so that what a control pushes has not been fitted yet.
    std::sort(controls.begin(), controls.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    constexpr int kGap = 4;
    // The controls widened or moved: only they can need a wider window.
    std::vector<QWidget*> touched;
    for (QWidget* c : controls) {
        if (c->isHidden()) {
            continue;
        }
        const int needed = textWidthNeeded(*c);
        if (needed == 0) {
            continue;
        }
        if (c->width() < needed) {
            c->resize(needed, c->height());
            touched.push_back(c);
        }
        // The controls to its right on its line keep clear of its text.
        const int textRight = c->x() + needed;
        const QRect band(c->x(), c->y(), needed, c->height());
        for (QWidget* other : controls) {
            if (other == c || other->isHidden() || other->x() <= c->x()) {
                continue;
            }
            const bool sameLine =
                other->y() < band.bottom() && other->y() + other->height() > band.top();
            if (sameLine && other->x() < textRight + kGap) {
                const int shift = textRight + kGap - other->x();
                // Taken before `other` itself moves.
                const int from = other->x();
                for (QWidget* further : controls) {
                    if (further != c && further->x() >= from && further->y() < band.bottom() &&
                        further->y() + further->height() > band.top()) {
                        further->move(further->x() + shift, further->y());
                        touched.push_back(further);
                    }
                }
            }
        }
    }
    if (touched.empty()) {
        return;
    }
    // Controls that stood in one column keep standing in one: a prompt widened on one line moves
    // its field, and the fields of the other lines come along, with what stands right of them.
    std::vector<int> columns;
    for (const QWidget* c : controls) {
        if (c->x() != designX.at(c)) {
            columns.push_back(designX.at(c));
        }
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (const int column : columns) {
        int target = 0;
        for (const QWidget* c : controls) {
            if (designX.at(c) == column) {
                target = std::max(target, c->x());
            }
        }
        for (QWidget* c : controls) {
            if (designX.at(c) != column || c->x() >= target) {
                continue;
            }
            const int shift = target - c->x();
            const int from = c->x();
            const int top = c->y();
            const int bottom = c->y() + c->height();
            for (QWidget* further : controls) {
                if (further->x() >= from && further->y() < bottom &&
                    further->y() + further->height() > top) {
                    further->move(further->x() + shift, further->y());
                    touched.push_back(further);
                }
            }
        }
    }
    int right = 0;
    for (const QWidget* c : touched) {
        right = std::max(right, c->x() + c->width());
    }
    const int wanted = right + kGap * 2;
    if (window->minimumWidth() < wanted) {
        const bool fixed = window->minimumWidth() == window->maximumWidth();
        window->setMinimumWidth(wanted);
        if (fixed) {
            window->setMaximumWidth(wanted);
        }
    }
    if (window->width() < wanted) {
        window->resize(wanted, window->height());
    }
}

namespace {

// The design width of a column in pixels, 0 for the column that takes the rest of the list.
int designWidth(const QTableView& view, int column) {
    const auto* model = qobject_cast<const ColumnTableModel*>(view.model());
    if (model == nullptr || column < 0 || column >= static_cast<int>(model->columns().size())) {
        return 0;
    }
    const int units = model->columns()[static_cast<std::size_t>(column)].width;
    return units > 0 ? DialogUnits(view.font()).x(units) : 0;
}

// Whether the last column takes the rest of the list (its design width is 0).
bool lastTakesTheRest(const QTableView& view) {
    const int columns = view.model() != nullptr ? view.model()->columnCount() : 0;
    const auto* model = qobject_cast<const ColumnTableModel*>(view.model());
    return columns > 0 &&
           (model == nullptr || model->columns()[static_cast<std::size_t>(columns - 1)].width == 0);
}

}  // namespace

namespace {

// What column `column` needs for its title and its cells, whatever its design width.
int columnWidthNeeded(const QTableView& view, int column) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return 0;
    }
    const QFontMetrics metrics(view.font());
    int widest = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, column);
        QString text = index.data(Qt::DisplayRole).toString();
        // Numbers are padded to their picture's width; the padding may be cut.
        if (index.data(Qt::UserRole).typeId() != QMetaType::QString) {
            text = text.trimmed();
        }
        const QVariant font = index.data(Qt::FontRole);
        const int width = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(text)
                                         : metrics.horizontalAdvance(text);
        widest = std::max(widest, width);
    }
    // The style's margin on both sides of a cell's text, and a pixel to spare for rounding.
    const int margin =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
    const int cells = widest > 0 ? widest + margin : 0;
    const int title = view.horizontalHeader()->sectionSizeHint(column);
    return std::max(cells, title);
}

}  // namespace

int columnWidthWanted(const QTableView& view, int column) {
    return std::max(columnWidthNeeded(view, column), designWidth(view, column));
}

int listWidthWanted(const QTableView& view) {
    if (view.model() == nullptr) {
        return view.width();
    }
    int columns = 0;
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        if (!view.isColumnHidden(c)) {
            columns += columnWidthWanted(view, c);
        }
    }
    // Room for the vertical scroll bar, whether the rows need it now or not, so that the list
    // keeps its width as rows come and go.
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    return columns + 2 * view.frameWidth() + scrollBar;
}

void fitColumnsToCells(QTableView* view, int shrink) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr || !view->isVisible() || model->columnCount() == 0) {
        return;
    }
    const int count = model->columnCount();
    const int last = count - 1;
    std::vector<int> widths(static_cast<std::size_t>(count), 0);
    int total = 0;
    for (int c = 0; c < count; ++c) {
        if (!view->isColumnHidden(c)) {
            widths[static_cast<std::size_t>(c)] = columnWidthWanted(*view, c);
            total += widths[static_cast<std::size_t>(c)];
        }
    }
    // The viewport less a vertical scroll bar that is not there yet but may come.
    int room = view->viewport()->width();
    if (!view->verticalScrollBar()->isVisible()) {
        room -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    const bool rest = lastTakesTheRest(*view);
    const int spare = rest ? last : shrink;
    // Too narrow: first the columns wider by design than their cells need give up what they do
    // not need, then the text column gives up room.
    for (int c = 0; c < count && total > room; ++c) {
        if (c == shrink || view->isColumnHidden(c)) {
            continue;
        }
        auto& w = widths[static_cast<std::size_t>(c)];
        const int cut = std::min(total - room, w - columnWidthNeeded(*view, c));
        if (cut > 0) {
            w -= cut;
            total -= cut;
        }
    }
    if (total > room && shrink >= 0 && shrink < count) {
        auto& w = widths[static_cast<std::size_t>(shrink)];
        const int title = view->horizontalHeader()->sectionSizeHint(shrink);
        const int cut = std::min(total - room, w - title);
        if (cut > 0) {
            w -= cut;
            total -= cut;
        }
    } else if (total < room && spare >= 0 && spare < count) {
        widths[static_cast<std::size_t>(spare)] += room - total;
        total = room;
    }
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    for (int c = 0; c < count; ++c) {
        if (!view->isColumnHidden(c)) {
            view->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        }
    }
    // The list follows its own width from here on.
    header->setStretchLastSection(rest && total <= view->viewport()->width());
}

}  // namespace platform::ui
