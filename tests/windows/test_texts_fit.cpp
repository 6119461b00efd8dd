// Every text of every window and form readable whole at the system font, at the scale the test
// runs with (ctest runs it at 100 % and at 150 %): each label, button and check box holds its
// text within its own rectangle, not covered by another control and inside its window, and each
// header section of a list holds its title. Every cell of every list shows its text whole in its
// column, or elided in the middle with the whole text as its tool tip (the point lists show every
// cell whole at their window's normal size), and no list hides columns that it must be scrolled
// sideways to show. Every chart shows its axis titles, tick labels and legend whole, also when its
// window is made as small as it goes, where the window's texts must still fit too.

#include "all_windows.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "shell/ui/application.h"
#include "support/chart_readability.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace {

QString plain(QString text) {
    // "&&" is a literal ampersand; a single one marks the access key and takes no room.
    text.replace(QStringLiteral("&&"), QString(QChar(1)));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

// The room a control gives its text, in the control's coordinates.
QRect textRoom(QWidget& w) {
    if (auto* check = qobject_cast<QCheckBox*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (auto* button = qobject_cast<QPushButton*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    auto* label = qobject_cast<QLabel*>(&w);
    const int margin = label != nullptr ? label->margin() + std::max(0, label->indent()) : 0;
    return w.contentsRect().adjusted(margin, 0, -margin, 0);
}

QString textOf(QWidget& w) {
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        return label->pixmap().isNull() && !label->wordWrap() ? label->text() : QString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        return button->text();
    }
    return QString();
}

// What does not fit in `window`, one line per text.
QStringList misfits(QWidget& window) {
    QStringList out;
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString text = plain(textOf(*w));
        if (text.trimmed().isEmpty() || !w->isVisibleTo(&window) || w->window() != &window) {
            continue;
        }
        const int needed = w->fontMetrics().horizontalAdvance(text);
        const QRect room = textRoom(*w);
        const QString who =
            (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName()) +
            QStringLiteral(" \"") + text + u'"';
        if (needed > room.width()) {
            out << who + QStringLiteral(": needs %1 px, has %2").arg(needed).arg(room.width());
            continue;
        }
        // The text's own rectangle, in the window: inside it and not under a sibling. It is
        // centred in its height unless a label puts it at the top or the bottom.
        const int lineHeight = std::min(room.height(), w->fontMetrics().height());
        int top = room.top() + (room.height() - lineHeight) / 2;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->alignment() & Qt::AlignTop) {
                top = room.top();
            } else if (label->alignment() & Qt::AlignBottom) {
                top = room.bottom() + 1 - lineHeight;
            }
        }
        const QRect textRect(w->mapTo(&window, QPoint(room.left(), top)),
                             QSize(needed, lineHeight));
        if (!inside.contains(textRect)) {
            out << who + QStringLiteral(": runs out of the window");
            continue;
        }
        QWidget* parent = w->parentWidget();
        bool above = false;
        for (QObject* o : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(o);
            if (sibling == w) {
                above = true;  // siblings after it are drawn over it
                continue;
            }
            if (!above || sibling == nullptr || !sibling->isVisibleTo(&window) ||
                sibling->isWindow()) {
                continue;
            }
            const QRect siblingRect(sibling->mapTo(&window, QPoint(0, 0)), sibling->size());
            if (siblingRect.intersects(textRect)) {
                out << who + QStringLiteral(": covered by ") + sibling->objectName();
                break;
            }
        }
    }
    // A drop-down list shows its entry whole, or elided in the middle with the whole entry as its
    // tool tip.
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&window) || box->isEditable()) {
            continue;
        }
        const QString whole =
            box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
        if (whole.trimmed().isEmpty()) {
            continue;
        }
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        const auto* list = qobject_cast<platform::ui::DropList*>(box);
        const QString shown = list != nullptr ? list->shownText() : whole;
        const QString who = box->objectName() + QStringLiteral(" \"") + whole + u'"';
        const int needed = box->fontMetrics().horizontalAdvance(shown);
        if (needed > field.width() - 2) {
            out << who + QStringLiteral(": needs %1 px, has %2").arg(needed).arg(field.width() - 2);
        } else if (shown != whole && (!shown.contains(QChar(0x2026)) || box->toolTip() != whole)) {
            out << who + QStringLiteral(": shown as \"") + shown +
                       QStringLiteral("\" without the whole entry as its tool tip");
        }
    }
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal) {
            continue;
        }
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) {
                continue;
            }
            const QString text =
                header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            QFont font = header->font();
            const QVariant own = header->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            if (own.isValid()) {
                font = own.value<QFont>();
            }
            const int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
            if (needed > header->sectionSize(i)) {
                out << header->parentWidget()->objectName() + QStringLiteral(" header \"") + text +
                           QStringLiteral("\": needs %1 px, has %2")
                               .arg(needed)
                               .arg(header->sectionSize(i));
            }
        }
    }
    return out;
}

// The cell at `index` of `view` as it is drawn: its text, font, alignment and elision.
QStyleOptionViewItem cellOption(QTableView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.textElideMode = view.textElideMode();
    option.rect = view.visualRect(index);
    if (const auto* cells =
            qobject_cast<const platform::ui::CellDelegate*>(view.itemDelegateForIndex(index))) {
        return cells->cellOption(option, index);
    }
    // A delegate of Qt's own: what it would draw.
    option.text = index.data(Qt::DisplayRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid()) {
        option.font = font.value<QFont>();
    }
    const QVariant align = index.data(Qt::TextAlignmentRole);
    if (align.isValid()) {
        option.displayAlignment = Qt::Alignment(align.toInt());
    }
    return option;
}

// What of the cells of `view` cannot be read whole, one line per cell. With `mayElide` false every
// cell must fit whole.
QStringList cellMisfits(QTableView& view, bool mayElide) {
    QStringList out;
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return out;
    }
    const QString list = view.objectName();
    int columnsWidth = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view.isColumnHidden(c)) {
            columnsWidth += view.columnWidth(c);
        }
    }
    if (columnsWidth > view.viewport()->width()) {
        out << list + QStringLiteral(": its columns take %1 px, it shows %2: scrolled sideways")
                          .arg(columnsWidth)
                          .arg(view.viewport()->width());
    }
    // The room the style leaves a cell's text (QCommonStyle's item text margin).
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view.isColumnHidden(c)) {
                continue;
            }
            const QModelIndex index = model->index(r, c);
            const QStyleOptionViewItem option = cellOption(view, index);
            const QString text = option.text;
            if (text.trimmed().isEmpty()) {
                continue;
            }
            const QFontMetrics metrics(option.font);
            const int room = option.rect.width() - 2 * margin;
            const int width = metrics.horizontalAdvance(text);
            // Where the text starts in the cell, and where its ink (the text without the blanks
            // that pad it) begins and ends: a text wider than its cell runs out on the side its
            // alignment leaves open.
            int start = 0;
            if (option.displayAlignment & Qt::AlignRight) {
                start = room - width;
            } else if (option.displayAlignment & Qt::AlignHCenter) {
                start = (room - width) / 2;
            }
            qsizetype lead = 0;
            while (lead < text.size() && text.at(lead).isSpace()) {
                ++lead;
            }
            QString inked = text;
            while (!inked.isEmpty() && inked.back().isSpace()) {
                inked.chop(1);
            }
            const int inkStart = start + metrics.horizontalAdvance(text.left(lead));
            const int inkEnd = start + metrics.horizontalAdvance(inked);
            if (inkStart >= 0 && inkEnd <= room) {
                continue;
            }
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            const QString who = list + QStringLiteral(" row %1 \"").arg(r + 1) + header +
                                QStringLiteral("\" \"") + text.trimmed() + u'"';
            if (!mayElide) {
                out << who + QStringLiteral(": needs %1 px, has %2, not whole")
                                 .arg(inkEnd - inkStart)
                                 .arg(room);
                continue;
            }
            if (option.textElideMode != Qt::ElideMiddle) {
                out << who + QStringLiteral(": needs %1 px, has %2, cut")
                                 .arg(inkEnd - inkStart)
                                 .arg(room);
                continue;
            }
            const QString tip = index.data(Qt::ToolTipRole).toString();
            if (tip != text.trimmed()) {
                out << who + QStringLiteral(": elided, but its tool tip is \"") + tip + u'"';
            }
        }
    }
    return out;
}

}  // namespace

class TestTextsFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shell::ui::setUpApplication(); }

    void everyTextOfEveryWindowFits() {
        QStringList problems;
        int windows = 0;
        testing_windows::forEveryWindow([&](QWidget& window, const QString& name, const QString&) {
            ++windows;
            for (const QString& p : misfits(window)) {
                problems << name + QStringLiteral(": ") + p;
            }
            for (QTableView* view : window.findChildren<QTableView*>()) {
                if (!view->isVisibleTo(&window)) {
                    continue;
                }
                // The point lists show IDs of 20 characters, even wide ones, and every number
                // whole at their window's normal size.
                const bool pointList = view->objectName() == QStringLiteral("?LIST1");
                for (const QString& p : cellMisfits(*view, !pointList)) {
                    problems << name + QStringLiteral(": ") + p;
                }
            }
            const auto charts = window.findChildren<platform::ui_chart::ChartControl*>();
            for (auto* chart : charts) {
                for (const QString& p : test_support::unreadableChartTexts(*chart)) {
                    problems << name + QStringLiteral(": chart: ") + p;
                }
            }
            // A window with a chart keeps its texts and its chart readable when made as small as
            // it goes.
            if (!charts.isEmpty()) {
                window.resize(1, 1);
                QTest::qWait(50);
                const QString small = name + QStringLiteral(" at its minimum size: ");
                for (const QString& p : misfits(window)) {
                    problems << small + p;
                }
                for (auto* chart : charts) {
                    for (const QString& p : test_support::unreadableChartTexts(*chart)) {
                        problems << small + QStringLiteral("chart: ") + p;
                    }
                }
            }
        });
        QCOMPARE(windows, 12);
        for (const QString& p : problems) {
            qWarning("%s", qPrintable(p));
        }
        QVERIFY2(
            problems.isEmpty(),
            qPrintable(QStringLiteral("%1 texts do not fit, the first: ").arg(problems.size()) +
                       problems.value(0)));
    }
};

QTEST_MAIN(TestTextsFit)
#include "test_texts_fit.moc"
