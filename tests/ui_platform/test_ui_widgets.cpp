// The window layer's widgets, driven as a user would under the offscreen platform: dialog units,
// message boxes, the busy cursor, number entry fields, the help and history keys, and lists with
// their pictures, colours, click-to-sort headers, type-ahead and request keys.

#include "platform/ui/busy_cursor_widget.h"
#include "platform/ui/column_model.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/fit_texts.h"
#include "platform/ui/form_builder.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/numeric_edit.h"
#include "platform/ui/numeric_spin_box.h"
#include "platform/ui/record_list.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform::ui::core;
using namespace platform::ui;
using namespace Qt::Literals::StringLiterals;

// These tests build real widgets, so QTEST_MAIN at the end supplies a full QApplication instead of
// the windowless main of the core tests.
class TestUiWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogUnits();
    void messageBoxRendering();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void busyCursor();
    void entryFieldTyping_data();
    void entryFieldTyping();
    void entryFieldRefusalKeepsFocus();
    void historyKey();
    void helpKey();
    void listPicturesAndColours();
    void listHeaderSort();
    void listTypeAheadAndKeys();
    void formDeclaredInDialogUnits();
    void fittedTextsKeepTheirColumns();
    void dropListElidesInTheMiddle();
    void spinBoxWithPicture();
};

namespace {

// Shows `w` and waits until it has the keyboard focus, so keys and shortcuts reach it.
bool showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    // Returns false if the window is not active within QTest's default wait, and every caller
    // wraps the call in QVERIFY.
    return QTest::qWaitForWindowActive(&w);
}

// Clicks the header section `column` of `view`, with `modifiers` held.
void clickHeader(RecordListView& view, int column, Qt::KeyboardModifiers modifiers = {}) {
    QHeaderView* header = view.horizontalHeader();
    // The point is the middle of the section, in the coordinates of the header's viewport, so the
    // click lands on `column` whatever the header's scroll offset.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

// One row of the list fixture: the name, the station and a number shown in the third column.
struct Company {
    QString naam;
    QString meteo;
    int datum;
};

}  // namespace

void TestUiWidgets::initTestCase() {
    // Every widget in these tests then uses the design font, the same font that dialogUnits
    // compares DialogUnits::standard() against.
    QApplication::setFont(DialogUnits::designFont());
}

void TestUiWidgets::dialogUnits() {
    const QFont font = DialogUnits::designFont();
    QCOMPARE(QFontInfo(font).pointSize(), 8);
    const DialogUnits& units = DialogUnits::standard();
    const QFontMetricsF metrics(font);
    // Four horizontal units are one average character, eight vertical ones a line of text.
    QVERIFY(qAbs(units.x(4) - metrics.averageCharWidth()) <= 0.5);
    QVERIFY(qAbs(units.y(8) - metrics.height()) <= 0.5);
    // Even 505 units stay within half a pixel of 505/4 average characters, so no rounding error
    // builds up over a wide window.
    QVERIFY(qAbs(units.x(505) - 505 * metrics.averageCharWidth() / 4) <= 0.5);
    // rect takes x, y, width and height in units and converts each one separately.
    QCOMPARE(units.rect(2, 0, 108, 37), QRect(units.x(2), units.y(0), units.x(108), units.y(37)));
    // Units of a bigger font are bigger: the layout follows the text.
    QFont big = font;
    big.setPointSize(16);
    // The design font is 8 points, so at 16 points 100 units must come to more than one and a half
    // times their standard width.
    QVERIFY(DialogUnits(big).x(100) > units.x(100) * 3 / 2);
    // Back from pixels.
    for (const int u : {1, 37, 258, 609}) {
        QCOMPARE(units.unitsX(units.x(u)), u);
        QCOMPARE(units.unitsY(units.y(u)), u);
    }
    QWidget parent;
    auto* child = new QWidget(&parent);
    // place sets the child's geometry to exactly the rectangle rect gives for the same units.
    units.place(child, 119, 3, 140, 22);
    QCOMPARE(child->geometry(), units.rect(119, 3, 140, 22));
}

void TestUiWidgets::messageBoxRendering() {
    const platform::Message message{QString(),
                                    QStringLiteral("Eerste regel|Tweede regel"),
                                    platform::Icon::Warning,
                                    platform::Yes | platform::No | platform::Cancel,
                                    platform::Cancel,
                                    false};
    // The box is built without a parent and read without being shown. The empty title stays empty.
    auto box = MessageBoxSink::build(message, nullptr);
    QCOMPARE(box->windowTitle(), QString());
    // A '|' in the message text starts a new line in the box.
    QCOMPARE(box->text(), QStringLiteral("Eerste regel\nTweede regel"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The Message's default button becomes the box's default, here Cancel rather than the first
    // button.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));

    // The last Message field is the beep flag. Icon::None maps to QMessageBox::NoIcon.
    auto titled = MessageBoxSink::build(
        platform::Message{QStringLiteral("Fout in invoerbereik"), QStringLiteral("X"),
                          platform::Icon::None, platform::Ok, platform::Ok, true},
        nullptr);
    QCOMPARE(titled->windowTitle(), QStringLiteral("Fout in invoerbereik"));
    QCOMPARE(titled->icon(), QMessageBox::NoIcon);
    QCOMPARE(titled->standardButtons(), QMessageBox::Ok);
}

void TestUiWidgets::messageBoxAnswers_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("beep");

    const int yesNoCancel = platform::Yes | platform::No | platform::Cancel;
    // Return answers with the default button, whichever button that is.
    QTest::newRow("Return takes the default")
        << yesNoCancel << int(platform::Cancel) << int(Qt::Key_Return) << int(platform::Cancel)
        << false;
    QTest::newRow("default No") << (platform::Yes | platform::No) << int(platform::No)
                                << int(Qt::Key_Return) << int(platform::No) << false;
    // With Yes and No but no Cancel, Escape gives No, even when Yes is the default.
    QTest::newRow("Escape is No without Cancel")
        << (platform::Yes | platform::No) << int(platform::Yes) << int(Qt::Key_Escape)
        << int(platform::No) << false;
    // Only this row asks for a beep, so beeps must be 1 here and 0 in every other row.
    QTest::newRow("OK then beep") << int(platform::Ok) << int(platform::Ok) << int(Qt::Key_Return)
                                  << int(platform::Ok) << true;
}

void TestUiWidgets::messageBoxAnswers() {
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(bool, beep);

    MessageBoxSink sink;
    int beeps = 0;
    bool boxOpenAtBeep = false;
    // The beeper records whether a QMessageBox is still the active modal widget at the moment it
    // sounds.
    sink.setBeeper([&] {
        ++beeps;
        boxOpenAtBeep = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    });
    QString shownText;
    // show() runs the box modally and returns only once it closes, so the key is sent from a
    // zero-delay timer that fires inside the box's own event loop. The timer also records the text
    // the box showed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        QTest::keyClick(box, Qt::Key(key));
    });
    const platform::Button chosen = sink.show(
        platform::Message{QString(), QStringLiteral("Vraag|regel 2"), platform::Icon::Question,
                          buttons, platform::Button(defaultButton), beep});
    QCOMPARE(int(chosen), answer);
    QCOMPARE(shownText, QStringLiteral("Vraag\nregel 2"));
    QCOMPARE(beeps, beep ? 1 : 0);
    QVERIFY(!boxOpenAtBeep);  // the beep sounds when the box has closed
}

void TestUiWidgets::busyCursor() {
    // The test starts without any override cursor, so any cursor seen below comes from the scopes.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    {
        OverrideBusyCursor cursor;
        platform::BusyScope outer(cursor);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { platform::BusyScope inner(cursor); }
        QVERIFY(QApplication::overrideCursor());
        // restore() removes the override even though the outer scope is still alive, and the
        // scope's end later leaves it removed.
        outer.restore();
        QVERIFY(QApplication::overrideCursor() == nullptr);
        cursor.begin();  // left on: the cursor's end restores it
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestUiWidgets::entryFieldTyping_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // A typed point reads as the decimal comma, and the field then shows the value in its
    // picture's own form.
    QTest::newRow("point as decimal") << u"@N10_`1"_s << u"6.5"_s << 6.5 << u"6,5"_s;
    QTest::newRow("comma") << u"@N10_`1"_s << u"6,5"_s << 6.5 << u"6,5"_s;
    QTest::newRow("grouped") << u"@N10_`1"_s << u"1 234,5"_s << 1234.5 << u"1 234,5"_s;
    QTest::newRow("grouping added") << u"@N9_"_s << u"281800"_s << 281800.0 << u"281 800"_s;
    QTest::newRow("decimals filled") << u"@N9_`2"_s << u"4"_s << 4.0 << u"4,00"_s;
    // The letters never reach the field, so "12ab3" arrives as 123 and no refusal is raised.
    QTest::newRow("letters are not typed") << u"@N9_"_s << u"12ab3"_s << 123.0 << u"123"_s;
}

void TestUiWidgets::entryFieldTyping() {
    QFETCH(QString, picture);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);

    platform::RecordingSink messages;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The NumericEdit is given its picture and a message sink; refusals go to that sink, which a
    // RecordingSink keeps for inspection.
    auto* field = new NumericEdit(picture, messages, &window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    QVERIFY(showActive(window));
    field->setFocus();
    // Selecting all makes the typed text replace the field's current text instead of being added
    // to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);  // leaving the field reads it
    QCOMPARE(field->value(), value);
    QCOMPARE(field->text(), shown);
    // An accepted entry raises no message, and the Tab moves focus on to the next field.
    QVERIFY(messages.messages.empty());
    QVERIFY(next->hasFocus());
}

void TestUiWidgets::entryFieldRefusalKeepsFocus() {
    platform::RecordingSink messages;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new NumericEdit(u"@N10_`1", messages, &window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    // 12.5 is the accepted value that the refusal below must leave in place.
    field->setValue(12.5);
    QVERIFY(showActive(window));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("155.000"));
    QTest::keyClick(field, Qt::Key_Tab);
    // One refusal gives exactly one message, with the refused-entry title and a warning icon.
    QCOMPARE(messages.messages.size(), std::size_t(1));
    const platform::Message& m = messages.messages.front();
    QCOMPARE(m.title, kEntryRefusedTitle);
    QCOMPARE(m.icon, platform::Icon::Warning);
    QVERIFY(m.text.contains(QStringLiteral("niet eenduidig")));
    // QTRY_VERIFY keeps processing events until the focus is back in the field or the wait runs
    // out.
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->value(), 12.5);  // the last accepted value stays
    // The refused text stays in the field, selected, so the "155" typed below replaces it.
    QCOMPARE(field->selectedText(), QStringLiteral("155.000"));
    // The window's own take-over refuses it again, with the message again.
    QVERIFY(!field->commit());
    QCOMPARE(messages.messages.size(), std::size_t(2));
    // Corrected, it is read.
    QTest::keyClicks(field, QStringLiteral("155"));
    QVERIFY(field->commit());
    QCOMPARE(field->value(), 155.0);

    // Going to a cancel button reads nothing: cancelling is never held up by a refusal.
    auto* cancel = new QPushButton(u"&Annuleren"_s, &window);
    layout->addWidget(cancel);
    // Focus that moves to a widget marked this way leaves the field without reading it, so the
    // ambiguous "1.234" raises no message.
    markLeavesWithoutReading(cancel);
    cancel->show();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, u"1.234"_s);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(cancel->hasFocus());
    // The count stays at 2 from the earlier refusals, and the value stays at the last accepted
    // 155.
    QCOMPARE(messages.messages.size(), std::size_t(2));
    QCOMPARE(field->value(), 155.0);
}

void TestUiWidgets::historyKey() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* name = new QLineEdit(&window);
    auto* station = new QComboBox(&window);
    station->addItems({QStringLiteral("Eindhoven"), QStringLiteral("Schiphol")});
    layout->addWidget(name);
    layout->addWidget(station);
    // Each field gets its own action for Ctrl+H, which here sets a known earlier value.
    installHistoryKey(name, [name] { name->setText(QStringLiteral("Vorige naam")); });
    installHistoryKey(station, [station] { station->setCurrentIndex(0); });
    // The station starts on Schiphol, so the history key's return to index 0, Eindhoven, can be
    // seen.
    station->setCurrentIndex(1);
    QVERIFY(showActive(window));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("nieuw"));
    // Ctrl+H replaces the typed "nieuw" entirely; it does not add to it.
    QTest::keyClick(name, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("Vorige naam"));
    station->setFocus();
    QTest::keyClick(station, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(station->currentText(), QStringLiteral("Eindhoven"));
    // A plain u"h"_s is still typed.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_H);
    // The plain h is added after the restored text, at the cursor.
    QCOMPARE(name->text(), QStringLiteral("Vorige naamh"));
}

void TestUiWidgets::helpKey() {
    RecordingHelp help;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    // The help key is installed on the window, but F1 is pressed in a child field, so the key must
    // reach the window's handler from inside it.
    installHelpKey(&window, QStringLiteral("UpdateBronnen"), help);
    QVERIFY(showActive(window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F1);
    // One F1 press gives exactly one help request, carrying the window's keyword.
    QCOMPARE(help.keywords, QStringList{QStringLiteral("UpdateBronnen")});
}

namespace {

// A three-column list over an in-memory vector, with sort state, model and view wired together.
// The model's source lambdas capture this, so a fixture must stay where it was built.
struct ListFixture {
    // "akkerhof" and "Akkerhof" differ only in case, which tests the stable ordering. Two rows
    // have a number above 25, which tests the red colouring.
    std::vector<Company> rows = {{QStringLiteral("Hoeve Zuid"), QStringLiteral("Schiphol"), 30},
                                 {QStringLiteral("akkerhof"), QStringLiteral("Eindhoven"), 10},
                                 {QStringLiteral("Brink"), QStringLiteral("Schiphol"), 20},
                                 {QStringLiteral("Akkerhof"), QStringLiteral("Schiphol"), 40}};
    // The sort state uses the list's own three fields. kFields is a static member, so it is
    // already set up before any fixture is built.
    SortHeaderState sort{kFields};
    FunctionTableModel model{
        Columns{{QStringLiteral("Naam"), QStringLiteral("BED:NAAM"), 170, Align::Left, u"@s254"},
                {QStringLiteral("Meteo"), QStringLiteral("BED:METEO"), 60, Align::Left, u"@s19"},
                {QStringLiteral("Aanmaak datum"), QStringLiteral("BED:AANMAAKDATUM"), 57,
                 Align::Right, u"@N6_`1"}},
        FunctionTableModel::Source{[this] { return static_cast<int>(rows.size()); },
                                   [this](int row, int column) -> QVariant {
                                       const Company& c = rows.at(static_cast<std::size_t>(row));
                                       return column == 0   ? QVariant(c.naam)
                                              : column == 1 ? QVariant(c.meteo)
                                                            : QVariant(c.datum);
                                   },
                                   [this](int row, int column) {
                                       // Red text where the number is above 25, on white; default
                                       // elsewhere.
                                       const Company& c = rows.at(static_cast<std::size_t>(row));
                                       return column == 2 && c.datum > 25
                                                  ? CellColors{kColorRed, kColorWhite}
                                                  : CellColors{};
                                   }}};
    RecordListView view;

    static inline const QStringList kFields = {QStringLiteral("BED:NAAM"),
                                               QStringLiteral("BED:METEO"),
                                               QStringLiteral("BED:AANMAAKDATUM")};

    ListFixture() {
        // The model is given the sort state before the view takes the model, and the view sizes
        // its columns in standard dialog units.
        model.setSortState(&sort);
        view.setColumnModel(&model, DialogUnits::standard());
        view.resize(600, 300);
    }
    // Returns the shown text of column c in the model's current row order, so the result reflects
    // sorting.
    QStringList column(int c) const {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r) {
            texts.append(model.text(r, c));
        }
        return texts;
    }
    // Reads the titles through the header's own model, so they include any sort markers.
    QStringList headers() const {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c) {
            texts.append(view.horizontalHeader()
                             ->model()
                             ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                             .toString());
        }
        return texts;
    }
};

}  // namespace

void TestUiWidgets::listPicturesAndColours() {
    ListFixture f;
    // The tester checks the model's structural rules for as long as it lives, and reports any
    // breach as a QtTest failure.
    QAbstractItemModelTester tester(&f.model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const DialogUnits& units = DialogUnits::standard();
    // The Naam column is exactly its design width of 170 units, since its title fits within it.
    QCOMPARE(f.view.columnWidth(0), units.x(170));
    // At least its design width, and wider where its header title needs more.
    QVERIFY(f.view.columnWidth(2) >= units.x(57));
    const QString title = f.model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
    QVERIFY(f.view.columnWidth(2) >=
            f.view.horizontalHeader()->fontMetrics().horizontalAdvance(title));
    // The picture is six wide with one decimal, so the number 30 shows as two blanks and "30,0",
    // right-aligned and vertically centred.
    QCOMPARE(f.model.data(f.model.index(0, 2)).toString(), QStringLiteral("  30,0"));
    QCOMPARE(f.model.data(f.model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(f.model.data(f.model.index(0, 2), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(255, 0, 0));  // 0x0000FF is red
    QCOMPARE(f.model.data(f.model.index(0, 2), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::white));
    // Row 1's number is 10, which is not above 25, so it has no foreground at all and the view's
    // default colour applies.
    QVERIFY(!f.model.data(f.model.index(1, 2), Qt::ForegroundRole).isValid());
    QCOMPARE(windowsColor(kColorBlue), QColor(0, 0, 255));
    // The integer is read as 0xBBGGRR: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    QCOMPARE(windowsColor(0x123456), QColor(0x56, 0x34, 0x12));
    // kColorDefault gives an invalid QColor, meaning no colour of its own.
    QVERIFY(!windowsColor(kColorDefault).isValid());
}

void TestUiWidgets::listHeaderSort() {
    ListFixture f;
    QAbstractItemModelTester tester(&f.model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&f.view, &RecordListView::sortChanged);
    QVERIFY(showActive(f.view));
    // Row 2 is Brink. The check after sorting shows that the selection follows the record, not the
    // row number.
    f.view.setCurrentRow(2);  // Brink

    clickHeader(f.view, 0);
    QCOMPARE(f.headers(), (QStringList{u"Naam[+]"_s, u"Meteo"_s, u"Aanmaak datum"_s}));
    // Equal names without regard to case keep their key order.
    QCOMPARE(f.column(0), (QStringList{u"akkerhof"_s, u"Akkerhof"_s, u"Brink"_s, u"Hoeve Zuid"_s}));
    QCOMPARE(f.model.text(f.view.currentRow(), 0), QStringLiteral("Brink"));  // selection kept
    QCOMPARE(changed.count(), 1);

    clickHeader(f.view, 0);
    QCOMPARE(f.headers(), (QStringList{u"Naam[-]"_s, u"Meteo"_s, u"Aanmaak datum"_s}));
    // Reversed, the names run Z to A, yet the two Akkerhof rows keep their key order, row 1 before
    // row 3, rather than swapping.
    QCOMPARE(f.column(0), (QStringList{u"Hoeve Zuid"_s, u"Brink"_s, u"akkerhof"_s, u"Akkerhof"_s}));

    clickHeader(f.view, 1);
    // Trace: the plain click makes Meteo the only level, and two Ctrl clicks add the number column
    // and reverse it. Eindhoven (10) comes first, then the Schiphol rows by number descending: 40,
    // 30, 20.
    clickHeader(f.view, 2, Qt::ControlModifier);
    clickHeader(f.view, 2, Qt::ControlModifier);
    QCOMPARE(f.headers(), (QStringList{u"Naam"_s, u"Meteo[+1]"_s, u"Aanmaak datum[-2]"_s}));
    QCOMPARE(f.column(2), (QStringList{u"  10,0"_s, u"  40,0"_s, u"  30,0"_s, u"  20,0"_s}));
    QCOMPARE(f.sort.toText(), QStringLiteral("BED:METEO,-BED:AANMAAKDATUM"));

    // A Shift click clears every level whichever column it is on, and the rows go back to key
    // order.
    clickHeader(f.view, 0, Qt::ShiftModifier);
    QCOMPARE(f.headers(), (QStringList{u"Naam"_s, u"Meteo"_s, u"Aanmaak datum"_s}));
    QCOMPARE(f.column(0), (QStringList{u"Hoeve Zuid"_s, u"akkerhof"_s, u"Brink"_s, u"Akkerhof"_s}));
    // Every one of the six header clicks emitted sortChanged once, including the clearing one.
    QCOMPARE(changed.count(), 6);

    // A saved state restored into a fresh list shows its markers and order at once.
    ListFixture g;
    // fromText changes only the state, so the test then calls the model's sortChanged() to have
    // the new order and markers applied.
    QVERIFY(g.sort.fromText(QStringLiteral("-BED:NAAM")));
    g.model.sortChanged();
    QCOMPARE(g.headers().at(0), QStringLiteral("Naam[-]"));
    QCOMPARE(g.column(0).at(0), QStringLiteral("Hoeve Zuid"));
}

void TestUiWidgets::listTypeAheadAndKeys() {
    ListFixture f;
    QVERIFY(showActive(f.view));
    f.view.setFocus();
    f.view.setCurrentRow(0);
    // Type-ahead searches the first column in key order. From Hoeve Zuid, A finds akkerhof at row
    // 1, and the next A finds Akkerhof at row 3.
    QTest::keyClick(&f.view, Qt::Key_A);
    QCOMPARE(f.view.currentRow(), 1);  // key order, first column
    QTest::keyClick(&f.view, Qt::Key_A);
    QCOMPARE(f.view.currentRow(), 3);
    // Sorted by Meteo, the letters go by that column.
    clickHeader(f.view, 1);
    QTest::keyClick(&f.view, Qt::Key_E);
    QCOMPARE(f.model.text(f.view.currentRow(), 1), QStringLiteral("Eindhoven"));

    QSignalSpy inserts(&f.view, &RecordListView::insertRequested);
    QSignalSpy deletes(&f.view, &RecordListView::deleteRequested);
    QSignalSpy changes(&f.view, &RecordListView::changeRequested);
    // Insert and Delete each emit one request. Ctrl+Return and the double click below are the two
    // change requests, while plain Return and the single click emit none.
    QTest::keyClick(&f.view, Qt::Key_Insert);
    QTest::keyClick(&f.view, Qt::Key_Delete);
    QTest::keyClick(&f.view, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&f.view, Qt::Key_Return);  // plain Enter is no change request
    const QRect cell = f.view.visualRect(f.model.index(2, 0));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(deletes.count(), 1);
    QCOMPARE(changes.count(), 2);
}

void TestUiWidgets::formDeclaredInDialogUnits() {
    platform::RecordingSink messages;
    QWidget window;
    FormBuilder form(&window);
    // The window is 236 by 99 units, and its size is fixed, as the minimum-equals-maximum check
    // below shows.
    form.windowSize(236, 99, false);
    // The name given becomes the widget's object name, which findChild finds. The rectangle is x,
    // y, width and height in units, and the last argument sets the maximum length of 20.
    auto* id = form.entry(u"?GGL:USER_ID", {67, 6, 84, 10}, 20);
    auto* idPrompt = form.prompt(u"GGL &ID:", {27, 6, 36, 10}, id);
    auto* x = form.number(u"?GGL:X_COOR", u"@N9_", messages, {67, 20, 64, 10});
    form.text(u"?HINT", u"[0 - 281800 m]", {137, 21, 0, 0});
    // The last argument becomes the button's tool tip, which the status line also shows on focus
    // or hover.
    auto* ok = form.button(u"?OK", u"&Bevestigen", {158, 71, 64, 14},
                           u"Accepteer invoer en sluit het venster");
    QStatusBar* status = form.statusLine();
    const DialogUnits& du = DialogUnits::standard();

    QCOMPARE(window.findChild<QLineEdit*>(u"?GGL:USER_ID"_s), id);
    QCOMPARE(id->geometry(), du.rect(67, 6, 84, 10));
    QCOMPARE(x->geometry(), du.rect(67, 20, 64, 10));
    QCOMPARE(id->maxLength(), 20);
    QCOMPARE(idPrompt->buddy(), id);
    QCOMPARE(ok->toolTip(), u"Accepteer invoer en sluit het venster"_s);
    // The status line comes below the design size, which stays free for the controls.
    QCOMPARE(window.size(), QSize(du.x(236), du.y(99) + status->sizeHint().height()));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QVERIFY(window.minimumSize() == window.maximumSize());
    QCOMPARE(status->geometry().top(), du.y(99));

    QVERIFY(showActive(window));
    id->setFocus();
    // Tab order is the order of declaration.
    QTest::keyClick(id, Qt::Key_Tab);
    // Tab goes from field to field and on to the button, passing over the prompt and the hint
    // text, which cannot take focus.
    QVERIFY(x->hasFocus());
    QTest::keyClick(x, Qt::Key_Tab);
    QVERIFY(ok->hasFocus());
    QCOMPARE(status->currentMessage(), u"Accepteer invoer en sluit het venster"_s);
    // The access key of a prompt moves into its field.
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    QVERIFY(id->hasFocus());
    // The mouse on the button shows its text too.
    status->clearMessage();
    const QPointF at(5, 5);
    // The enter event is sent directly, as a mouse arriving at the point (5, 5) of the button
    // would, with no real pointer movement.
    QEnterEvent enter(at, at, ok->mapToGlobal(at));
    QApplication::sendEvent(ok, &enter);
    QCOMPARE(status->currentMessage(), u"Accepteer invoer en sluit het venster"_s);
}

void TestUiWidgets::fittedTextsKeepTheirColumns() {
    // Three lines of prompt, field and hint; the middle prompt is too long for its room.
    platform::RecordingSink messages;
    QWidget window;
    FormBuilder form(&window);
    form.windowSize(200, 60, true);
    QList<QLabel*> prompts;
    QList<QWidget*> fields;
    QList<QLabel*> hints;
    const QStringList texts{u"X:"_s, u"Gemiddelde gebouwhoogte:"_s, u"Y:"_s};
    for (int i = 0; i < 3; ++i) {
        // The three lines lie at y = 5, 20 and 35 units. Each has a prompt 20 units wide, a field
        // from x 23 and a hint from x 66.
        const int y = 5 + 15 * i;
        prompts << form.text(u"?P%1"_s.arg(i), texts[i], {1, y, 20, 10});
        fields << form.number(u"?F%1"_s.arg(i), u"@N9_", messages, {23, y, 40, 10});
        hints << form.text(u"?H%1"_s.arg(i), u"[0 - 100]"_s, {66, y, 40, 10});
    }
    QVERIFY(showActive(window));
    // fitTexts runs on the shown window, so the labels already have their real sizes.
    fitTexts(&window);

    for (int i = 0; i < 3; ++i) {
        // The long prompt is whole and clear of its field.
        QVERIFY(prompts[i]->width() >= textWidthNeeded(*prompts[i]));
        QVERIFY2(prompts[i]->geometry().right() < fields[i]->x(), qPrintable(texts[i]));
        QVERIFY(fields[i]->geometry().right() < hints[i]->x());
        // The fields stand in one column, and so do the hints.
        QCOMPARE(fields[i]->x(), fields[1]->x());
        QCOMPARE(hints[i]->x(), hints[1]->x());
        // The prompts keep their places.
        QCOMPARE(prompts[i]->x(), DialogUnits(window.font()).x(1));
    }
    // The window grows to hold the moved hints.
    QVERIFY(window.width() > hints[1]->geometry().right());
}

void TestUiWidgets::dropListElidesInTheMiddle() {
    QWidget window;
    FormBuilder form(&window);
    form.windowSize(200, 40, true);
    const QString name =
        u"Maatschap W.M. van Wijngaarden-Mostertman en Zonen, Varkenshouderij De Wolfshoeve"_s;
    // dropList returns a plain widget, so it is cast to DropList to reach shownText().
    auto* box = qobject_cast<DropList*>(form.dropList(u"?BED:NAAM", {3, 12, 100, 12}, {name}));
    QVERIFY(box != nullptr);
    QVERIFY(showActive(window));
    // Chosen, and as the placeholder while nothing is chosen: its start and its end in sight, the
    // whole name as the tool tip.
    for (const int index : {0, -1}) {
        box->setCurrentIndex(index);
        box->setPlaceholderText(name);
        // repaint() draws the box at once, before shownText() is read.
        box->repaint();
        const QString shown = box->shownText();
        // 0x2026 is the horizontal ellipsis character that marks where the middle of the name was
        // cut.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(u"Maat"_s));
        QVERIFY(shown.endsWith(u"hoeve"_s));
        QCOMPARE(box->toolTip(), name);
    }
    // Room enough: the whole name, no tool tip.
    box->resize(box->fontMetrics().horizontalAdvance(name) + 80, box->height());
    box->setCurrentIndex(0);
    QCOMPARE(box->shownText(), name);
    QCOMPARE(box->toolTip(), QString());
}

void TestUiWidgets::spinBoxWithPicture() {
    QWidget window;
    FormBuilder form(&window);
    // The arguments are the name, the picture, the minimum 0.1, the maximum 1.5, the step 0.1 and
    // the rectangle in units.
    auto* box = form.spin(u"?LOC:RUWHEID", u"@N6_`2", 0.1, 1.5, 0.1, {76, 277, 39, 10});
    form.check(u"?EIGEN_RUWHEID", u"Eigen Ruwheid", {20, 265, 0, 0});
    box->setValue(0.1);
    // The two-decimal picture shows 0.1 as "0,10".
    QCOMPARE(box->text(), u"0,10"_s);
    QVERIFY(showActive(window));
    box->setFocus();
    // Up adds one step, from 0.1 to 0.2, and the text follows the picture.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->value(), 0.2);
    QCOMPARE(box->text(), u"0,20"_s);
    box->selectAll();
    QTest::keyClicks(box, u"0.35"_s);  // a point read as the decimal comma
    QTest::keyClick(box, Qt::Key_Return);
    // 0.35 is not a whole number of steps from 0.1, yet a typed value within range is kept as it
    // is.
    QCOMPARE(box->value(), 0.35);
    QCOMPARE(box->text(), u"0,35"_s);
    box->selectAll();
    QTest::keyClicks(box, u"1,5"_s);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->value(), 1.5);
    QTest::keyClick(box, Qt::Key_Up);  // stays at its limit
    // At the maximum of 1.5, a further Up leaves the value unchanged.
    QCOMPARE(box->value(), 1.5);
    // Three decimals in a two-decimal box cannot be read: the value stays.
    box->selectAll();
    QTest::keyClicks(box, u"0,125"_s);
    QTest::keyClick(box, Qt::Key_Return);
    // Three decimals are refused by the two-decimal picture, so Return leaves the last value of
    // 1.5 in place.
    QCOMPARE(box->value(), 1.5);
}

QTEST_MAIN(TestUiWidgets)
#include "test_ui_widgets.moc"
