// The whole road of a calculation through the windows, with the real model library: a company
// imported, chosen and calculated in the Calculation window, saved under a name and reported;
// then, in the viewer that opens on the same record buffers, listed, shown, reported and deleted.

#include "calculation/window/ui/berekenen_window.h"
#include "platform/model_library.h"
#include "platform/ui/record_list.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/ui/bubble_chart_host.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestRoad : public QObject {
    Q_OBJECT
private slots:
    void calculateSaveViewReportDelete();
};

// The steps depend on their order: the Calculation window is destroyed before the viewer opens, so
// the viewer works on the record buffers that window left, and the first report's path is kept to
// tell it apart from the viewer's report.
void TestRoad::calculateSaveViewReportDelete() {
    testing_ui::Fixture f;
    // The model finds Input and Output beside the working directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.home()));
    // import gives back an empty list when the import is refused, so the count check also catches
    // a refusal.
    const QList<int32_t> ids = f.import(testing_ui::kTwoCompanies);
    QCOMPARE(ids.size(), 2);
    // The grid lies around Zeeman's EP1, so the company chosen below has a roughness at its
    // sources.
    f.writeRoughness(155000, 463000, 0.3f);

    platform::ModelLibrary model;
    QVERIFY2(model.load(), qPrintable(model.errorText()));
    // The fixture's environment steers the test model; this check fails the run if that library
    // was loaded instead of the real one.
    QVERIFY2(!model.path().contains(QStringLiteral("fake-model")), qPrintable(model.path()));
    calculation::window::BerekenenContext context{*f.dict,   f.messages,   f.busy, f.clock,
                                                  f.paths(), model.ping(), {}};
    // Declared outside the block so the report path outlives the window.
    QString saved;
    {
        calculation::window::ui::BerekenenWindow w(context, *f.services, f.opener);
        w.open();
        // Emitting activated(0) chooses the first company as a user would; the viewer later shows
        // it as "Zeeman".
        emit w.findChild<QComboBox*>(QStringLiteral("?BED:NAAM"))->activated(0);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("?STARTCALCULATIONSBUTTON")),
                          Qt::LeftButton);
        // Any message, warnings included, fails the test, showing all texts joined by '|'.
        QVERIFY2(f.messages.messages.empty(), qPrintable(f.messages.texts().join(u'|')));
        const calculation::BerekenenState& state = w.presenter().state();
        QVERIFY(state.pingReturn >= 0);
        QVERIFY(state.locVersienrregel.contains(QStringLiteral("SYNTHETISCHE METEO")));
        // Every location got a load.
        for (const calculation::GridqRow& row : state.gridq) {
            if (row.isGgl()) {
                QVERIFY2(row.value > 0, qPrintable(row.userId));
                QVERIFY(row.colorNfg == 0 || row.colorNfg == 0x0000FF);
            }
        }
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("?SAVECALCBUTTON"))->isEnabled());

        // Armed before the click, because the click opens the modal name dialog and blocks until
        // it closes; the timer answers from inside that modal loop.
        testing_ui::answerNameDialog(QStringLiteral("Aanvraag 2026"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("?SAVECALCBUTTON")),
                          Qt::LeftButton);
        // `state` is a reference to the presenter's state, so it shows the outcome of the save
        // just made.
        QVERIFY(state.saveResult != 0);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("?TOWORDBUTTON")),
                          Qt::LeftButton);
        // The recording opener opens nothing; one entry means one report, and its path carries the
        // name given in the dialog.
        QCOMPARE(f.opener.opened.size(), 1);
        saved = f.opener.opened[0];
        QVERIFY(saved.contains(QStringLiteral("Aanvraag 2026")));
        // The working directory is home here, so the report's image is expected there.
        QVERIFY(QFile::exists(f.home() + QStringLiteral("/WordPlot.bmp")));
        // Leaving the block then destroys the window before the viewer is made.
        w.accept();
    }

    // The viewer opens on the company the Calculation window left in the buffer.
    presentation::viewer::BekijkenContext viewContext{*f.dict, f.messages, f.busy, f.clock};
    presentation::viewer::ui::BekijkenWindow v(viewContext, *f.services, f.opener,
                                               f.paths().outputDir);
    v.open();
    // The placeholder names the company left in the buffer, the one chosen in the Calculation
    // window.
    QCOMPARE(v.findChild<QComboBox*>(QStringLiteral("?BED:NAAM"))->placeholderText(),
             QStringLiteral("Zeeman"));
    auto* list = v.findChild<platform::ui::RecordListView*>(QStringLiteral("?LIST"));
    // Exactly one calculation, the one saved above, with its name padded, hence trimmed().
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 0).data().toString().trimmed(),
             QStringLiteral("Aanvraag 2026"));
    QCOMPARE(v.findChild<QLabel*>(QStringLiteral("?RUWHEID:PROMPT"))->text(),
             QStringLiteral("Berekende ruwheid:"));
    auto* points = v.findChild<platform::ui::RecordListView*>(QStringLiteral("?LIST1"));
    // Zeeman has two emission points and three locations, so five rows and five bubbles.
    QCOMPARE(points->model()->rowCount(), 5);
    QCOMPARE(static_cast<int>(v.chart().chart()->bubbles().size()), 5);

    QTest::mouseClick(v.findChild<QPushButton*>(QStringLiteral("?TOWORDBUTTON")), Qt::LeftButton);
    QCOMPARE(f.opener.opened.size(), 2);
    // The viewer's report gets its own path, not the one written by the Calculation window.
    QVERIFY(f.opener.opened[1] != saved);

    // The answer is queued before the click, so the confirmation the click raises is answered Yes.
    f.messages.answers.push_back(platform::Yes);  // "Confirm Delete"
    QTest::mouseClick(v.findChild<QPushButton*>(QStringLiteral("?DELETE")), Qt::LeftButton);
    // Exactly one message came, the confirmation, and no error.
    QCOMPARE(f.messages.titles(), QStringList{QStringLiteral("Confirm Delete")});
    QCOMPARE(list->model()->rowCount(), 0);
    // With no calculation left, there is nothing to delete and the button is off.
    QVERIFY(!v.findChild<QPushButton*>(QStringLiteral("?DELETE"))->isEnabled());
    v.accept();
    // After the delete, none of the three files keeps a record of the calculation.
    QCOMPARE(f.records(f.dict->berekeningen()), 0);
    QCOMPARE(f.records(f.dict->berbron()), 0);
    QCOMPARE(f.records(f.dict->berggl()), 0);
    // Restores the directory that was current before the test.
    QDir::setCurrent(before);
}

QTEST_MAIN(TestRoad)
#include "test_road.moc"
