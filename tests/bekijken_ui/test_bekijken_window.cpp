// The Saved-calculation viewer, driven through its controls on calculations saved beforehand.

#include "platform/ui/numeric_edit.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/ui/bubble_chart_host.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using testing_ui::Fixture;
using testing_ui::saveCalculation;

namespace {

// Opens the saved-calculation viewer over the fixture's dictionary, message stub, busy cursor and
// clock, exporting into the fixture's output folder. The destructor accepts the window, so every
// test closes it the same way.
struct Viewer {
    explicit Viewer(Fixture& f) {
        presentation::viewer::BekijkenContext context{*f.dict, f.messages, f.busy, f.clock};
        window = std::make_unique<presentation::viewer::ui::BekijkenWindow>(
            context, *f.services, f.opener, f.paths().outputDir);
        window->open();
    }
    ~Viewer() { window->accept(); }
    template <typename T>
    T* get(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // The model behind "?LIST", which holds one row per saved calculation of the chosen company.
    QAbstractItemModel* saved() const {
        return get<platform::ui::RecordListView>("?LIST")->model();
    }
    // The model behind "?LIST1", which holds the points of the highlighted calculation.
    QAbstractItemModel* points() const {
        return get<platform::ui::RecordListView>("?LIST1")->model();
    }
    // Display text of one points cell with padding trimmed, so comparisons do not depend on column
    // alignment.
    QString point(int row, int column) const {
        return points()->index(row, column).data().toString().trimmed();
    }
    // Clicks the delete button, which asks for confirmation first. The tests push an answer onto
    // f.messages.answers before each call, and that answer decides whether anything is removed.
    void remove() const { QTest::mouseClick(get<QPushButton>("?DELETE"), Qt::LeftButton); }

    std::unique_ptr<presentation::viewer::ui::BekijkenWindow> window;
};

}  // namespace

class TestBekijkenWindow : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheBufferedCompanyAndShowsItsCalculations();
    void companyWithoutCalculations();
    void deletingAfterConfirmationUpToTheLast();
};

// Both calculations belong to ids[0], so the viewer lists two rows. "Eerste" is saved with a
// derived roughness of 0.1234 and three loads. "Tweede" is saved with the own-roughness flag set,
// 0.25, and a load of 1.0 everywhere.
void TestBekijkenWindow::opensOnTheBufferedCompanyAndShowsItsCalculations() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    // Location 3 exactly at its standard, 4 without load, 5 above its standard.
    saveCalculation(f, ids[0], QStringLiteral("Eerste"), false, 0.1234, {2.0, 0.0, 9.5});
    saveCalculation(f, ids[0], QStringLiteral("Tweede"), true, 0.25, {1.0, 1.0, 1.0});

    Viewer v(f);  // the buffer holds "Zeeman", left by the saving
    QCOMPARE(v.window->windowTitle(), QStringLiteral("SV08 - Bekijken van gemaakte berekeningen"));
    auto* company = v.get<QComboBox>("?BED:NAAM");
    // No item is selected (index -1), and the placeholder shows the buffered company's name. Its
    // calculations are still listed.
    QCOMPARE(company->currentIndex(), -1);
    QCOMPARE(company->placeholderText(), QStringLiteral("Zeeman"));
    // Oldest company first.
    QCOMPARE(company->itemText(0), QStringLiteral("Akkerman"));
    QCOMPARE(company->itemText(1), QStringLiteral("Zeeman"));
    // Equal scale starts checked and the grid starts unchecked.
    QVERIFY(v.get<QCheckBox>("?LOC:EQUALSCALE")->isChecked());
    QVERIFY(!v.get<QCheckBox>("?SHOWGRID")->isChecked());
    // The insert and change buttons exist but are hidden. The && keeps a missing button from being
    // dereferenced.
    QVERIFY(v.get<QPushButton>("?INSERT") && v.get<QPushButton>("?INSERT")->isHidden());
    QVERIFY(v.get<QPushButton>("?CHANGE") && v.get<QPushButton>("?CHANGE")->isHidden());

    QCOMPARE(v.saved()->rowCount(), 2);
    // Names too long for their column keep their distinguishing end, and show whole as a tip.
    QCOMPARE(v.get<platform::ui::RecordListView>("?LIST")->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(v.saved()->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Tweede"));
    QCOMPARE(v.saved()->headerData(1, Qt::Horizontal), QVariant(QStringLiteral("Bereken datum")));
    QCOMPARE(v.saved()->index(0, 0).data().toString().trimmed(), QStringLiteral("Eerste"));
    // Column 1 holds the save date in day-month-year form and column 2 the time in
    // hours:minutes:seconds.
    QCOMPARE(v.saved()->index(0, 1).data().toString(), QStringLiteral("11-12-2026"));
    QCOMPARE(v.saved()->index(0, 2).data().toString(), QStringLiteral("14:05:07"));
    QVERIFY(v.get<QPushButton>("?DELETE")->isEnabled());

    // The first is shown: its points, its roughness, its chart.
    QCOMPARE(v.get<QLabel>("?RUWHEID:PROMPT")->text(), QStringLiteral("Berekende ruwheid:"));
    // The stored 0.1234 is shown with two decimals and a comma: "0,12".
    QCOMPARE(v.get<platform::ui::NumericEdit>("?LOC:RUWHEID")->text().trimmed(),
             QStringLiteral("0,12"));
    // There are five point rows, although only three loads were saved. Rows 1 and 2 are type "B"
    // with no norm and no load; rows 3 to 5 are type "G" and carry the three loads in order.
    QCOMPARE(v.points()->rowCount(), 5);
    struct Row {
        const char* type;
        const char* norm;
        const char* load;
        QColor text;
        uint32_t bubble;
    };
    // A load of 0.0 shows as empty. A load of 2.0, equal to its norm 2,000, is black. A load of
    // 9.5, above its norm 8,000, is red. "B" rows have no text colour. Each category has its own
    // bubble colour.
    const Row expected[] = {{"B", "", "", QColor(), 0xFF0000},
                            {"B", "", "", QColor(), 0xFF0000},
                            {"G", "2,000", "2,000", QColor(Qt::black), 0x00FF00},
                            {"G", "3,000", "", QColor(Qt::black), 0x00FF00},
                            {"G", "8,000", "9,500", QColor(Qt::red), 0x0000FF}};
    const auto bubbles = v.window->chart().chart()->bubbles();
    QCOMPARE(static_cast<int>(bubbles.size()), 5);
    const presentation::ReportInput report = v.window->presenter().reportInput();
    // Both report tables start with a row that is not a point, hence the +1 and -1 offsets. B
    // points r=0,1 map to bronRows[1],[2], and G point r=2 maps to gglRows[1].
    const auto bronRows = presentation::bronTableRows(report.gridq);
    const auto gglRows = presentation::gglTableRows(report.gridq);
    for (int r = 0; r < 5; ++r) {
        const QString nr = QString::number(r + 1);
        QCOMPARE(v.point(r, 0), nr);
        QCOMPARE(bubbles[static_cast<size_t>(r)].label, nr);
        // The list, the chart and the report must all number the same point alike.
        QCOMPARE(r < 2 ? bronRows[static_cast<size_t>(r) + 1].value(0)
                       : gglRows[static_cast<size_t>(r) - 1].value(0),
                 nr);
        QCOMPARE(v.point(r, 4), QString::fromLatin1(expected[r].type));
        QCOMPARE(v.point(r, 5), QString::fromLatin1(expected[r].norm));
        QCOMPARE(v.point(r, 6), QString::fromLatin1(expected[r].load));
        QCOMPARE(v.points()->index(r, 6).data(Qt::ForegroundRole).value<QColor>(),
                 expected[r].text);
        QCOMPARE(bubbles[static_cast<size_t>(r)].colour, expected[r].bubble);
    }

    // The report is the viewer's, dated now, of the highlighted calculation.
    QCOMPARE(report.variant, presentation::ReportVariant::Bekijken);
    QCOMPARE(report.facts.naam, QStringLiteral("Eerste"));
    QCOMPARE(report.bedNaam, QStringLiteral("Zeeman"));
    // The report button hands exactly one file to the opener stub.
    QTest::mouseClick(v.get<QPushButton>("?TOWORDBUTTON"), Qt::LeftButton);
    QCOMPARE(f.opener.opened.size(), 1);

    // Highlighting the second: an own roughness.
    v.get<platform::ui::RecordListView>("?LIST")->setCurrentRow(1);
    QCOMPARE(v.get<QLabel>("?RUWHEID:PROMPT")->text(), QStringLiteral("Eigen ruwheid:"));
    QCOMPARE(v.get<platform::ui::NumericEdit>("?LOC:RUWHEID")->text().trimmed(),
             QStringLiteral("0,25"));
    // The second calculation's load 1.0 for location 3 is shown as "1,000".
    QCOMPARE(v.point(2, 6), QStringLiteral("1,000"));
    QCOMPARE(v.window->presenter().reportInput().facts.naam, QStringLiteral("Tweede"));
    // Nothing in this walk through may raise a message box.
    QVERIFY(f.messages.messages.empty());
}

// The saved calculation belongs to ids[0], so the company at combo index 0 has none.
void TestBekijkenWindow::companyWithoutCalculations() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    saveCalculation(f, ids[0], QStringLiteral("Eerste"), false, 0.1, {1.0, 1.0, 1.0});
    Viewer v(f);
    QCOMPARE(v.points()->rowCount(), 5);
    // The signal is emitted directly, as a user's pick would be.
    emit v.get<QComboBox>("?BED:NAAM")->activated(0);  // Akkerman: nothing saved
    QCOMPARE(v.saved()->rowCount(), 0);
    QCOMPARE(v.points()->rowCount(), 0);
    // With no calculation, delete and the report button are disabled and the chart has no bubbles.
    QVERIFY(!v.get<QPushButton>("?DELETE")->isEnabled());
    QVERIFY(!v.get<QPushButton>("?TOWORDBUTTON")->isEnabled());
    QVERIFY(v.window->chart().chart()->bubbles().empty());
    // Going back to the company with the saved calculation restores its row, its points and both
    // buttons.
    emit v.get<QComboBox>("?BED:NAAM")->activated(1);
    QCOMPARE(v.saved()->rowCount(), 1);
    QCOMPARE(v.points()->rowCount(), 5);
    QVERIFY(v.get<QPushButton>("?DELETE")->isEnabled());
    QVERIFY(v.get<QPushButton>("?TOWORDBUTTON")->isEnabled());
}

// "Ander bedrijf" belongs to ids[1]. It must survive every deletion made for ids[0], which the
// record counts at the end check.
void TestBekijkenWindow::deletingAfterConfirmationUpToTheLast() {
    Fixture f;
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    saveCalculation(f, ids[1], QStringLiteral("Ander bedrijf"), false, 0.1, {1.0});
    saveCalculation(f, ids[0], QStringLiteral("Eerste"), false, 0.1, {1.0, 1.0, 1.0});
    saveCalculation(f, ids[0], QStringLiteral("Tweede"), true, 0.5, {4.0, 4.0, 4.0});
    Viewer v(f);
    QCOMPARE(v.saved()->rowCount(), 2);

    // Declined: nothing goes.
    f.messages.answers.push_back(platform::No);
    v.remove();
    QCOMPARE(f.messages.titles(), QStringList{QStringLiteral("Confirm Delete")});
    QCOMPARE(
        f.messages.texts(),
        QStringList{QStringLiteral("Are you sure you want to delete the highlighted record?")});
    QCOMPARE(v.saved()->rowCount(), 2);

    // Confirmed: the first goes with its frozen rows; the second is highlighted and shown.
    f.messages.answers.push_back(platform::Yes);
    v.remove();
    QCOMPARE(v.saved()->rowCount(), 1);
    QCOMPARE(v.saved()->index(0, 0).data().toString().trimmed(), QStringLiteral("Tweede"));
    QCOMPARE(v.get<QLabel>("?RUWHEID:PROMPT")->text(), QStringLiteral("Eigen ruwheid:"));
    QCOMPARE(v.point(2, 6), QStringLiteral("4,000"));
    QVERIFY(v.get<QPushButton>("?DELETE")->isEnabled());

    // The last one of the company: the list empties and "&Verwijderen" is no longer available.
    f.messages.answers.push_back(platform::Yes);
    v.remove();
    QCOMPARE(v.saved()->rowCount(), 0);
    QCOMPARE(v.points()->rowCount(), 0);
    QVERIFY(!v.get<QPushButton>("?DELETE")->isEnabled());
    // Only the other company's calculation and its frozen rows remain.
    QCOMPARE(f.records(f.dict->berekeningen()), 1);
    QCOMPARE(f.records(f.dict->berbron()), 1);
    QCOMPARE(f.records(f.dict->berggl()), 1);
}

// QTEST_MAIN supplies main(). The .moc include provides the meta-object code for the Q_OBJECT
// class declared in this .cpp file.
QTEST_MAIN(TestBekijkenWindow)
#include "test_bekijken_window.moc"
