// The weather of a calculation in the windows, with the real model library: the drop-down
// "Meteo:" kept in the settings file across a reopening, and below the point list the version
// line of the run with, in red, the warnings of synthetic weather or a synthetic roughness grid,
// in the Calculation window and for a saved calculation in the viewer.

#include "calculation/meteo_choice.h"
#include "calculation/ui/meteo_controls.h"
#include "calculation/window/ui/berekenen_window.h"
#include "platform/model_library.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The two warnings and the attribution are compared verbatim with label text, so any change of
// wording in the windows must be mirrored here.
const QString kMeteoWarning =
    QStringLiteral("Let op: synthetische meteo, alleen voor demonstratie");
const QString kGridWarning =
    QStringLiteral("Let op: synthetisch ruwheidsbestand, alleen voor demonstratie");
const QString kAttribution = QStringLiteral(
    "Meteorologische gegevens: KNMI, uurgegevens station 370 Eindhoven, 2011\u20132020 (CC BY "
    "4.0)");

// Loads the model library on first use and keeps it for every test in the process; a failed load
// ends the whole run through qFatal with the library's error text, since no calculation can start
// without it.
platform::ModelLibrary& model() {
    static platform::ModelLibrary library;
    if (!library.isLoaded() && !library.load()) {
        qFatal("%s", qPrintable(library.errorText()));
    }
    return library;
}

// Builds the Calculation window context from the fixture's dictionary, messages, busy indicator,
// clock and paths plus the library's ping entry; the last member is left default-constructed.
calculation::window::BerekenenContext contextOf(testing_ui::Fixture& f) {
    return {*f.dict, f.messages, f.busy, f.clock, f.paths(), model().ping(), {}};
}

// Looks a widget up by object name and returns null when none matches, so callers that dereference
// the result rely on the window creating that name.
template <typename T>
T* child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// The texts below a point list: the version text, and the warnings when they are shown.
struct Shown {
    // Text of the version label; with measured weather it carries the attribution as a second
    // line.
    QString versie;
    QStringList warnings;
};
// When the warnings label is shown, its text colour must be exactly 255,0,0; any other colour is
// logged and gives an empty Shown, so the caller's comparison fails.
Shown shown(QWidget& window) {
    auto* warnings = child<QLabel>(window, "?WAARSCHUWINGEN");
    // isHidden reflects only whether the warnings label itself was hidden, so the check works
    // whether or not the window is on screen; a hidden label yields an empty warnings list.
    const bool visible = !warnings->isHidden();
    if (visible) {
        const QColor red = warnings->palette().color(QPalette::WindowText);
        if (red != QColor(255, 0, 0)) {
            qWarning("warnings not red: %s", qPrintable(red.name()));
            return {};
        }
    }
    // Splitting on newlines turns two warnings into two list entries, matching the lists in the
    // data rows.
    return {child<QLabel>(window, "?VERSIENRREGEL")->text(),
            visible ? warnings->text().split(QLatin1Char('\n')) : QStringList()};
}

}  // namespace

class TestMeteo : public QObject {
    Q_OBJECT
private slots:
    // Stops every test when the loaded library's path contains fake-model, since the expected
    // version lines and warnings belong to the library whose path does not.
    void initTestCase() { QVERIFY(!model().path().contains(QStringLiteral("fake-model"))); }
    void dropDownKeptAcrossReopening();
    void warningsBelowThePointList_data();
    void warningsBelowThePointList();
    void viewerShowsTheSavedWeather();
};

void TestMeteo::dropDownKeptAcrossReopening() {
    testing_ui::Fixture f;
    f.import(testing_ui::kTwoCompanies);
    // Index 0 is the synthetic years and index 1 the measured years; later activations by index
    // rely on this order.
    const QStringList entries = {QStringLiteral("1995\u20131999 (synthetisch)"),
                                 QStringLiteral("2011\u20132020 (KNMI, gemeten)")};
    {
        calculation::window::ui::BerekenenWindow w(contextOf(f), *f.services, f.opener);
        w.open();
        auto* meteo = child<QComboBox>(w, "?METEO");
        QVERIFY(meteo != nullptr);
        QCOMPARE(child<QLabel>(w, "?PROMPT:?METEO")->text(), QStringLiteral("&Meteo:"));
        QStringList items;
        for (int i = 0; i < meteo->count(); ++i) {
            items.append(meteo->itemText(i));
        }
        QCOMPARE(items, entries);
        // A new installation opens with the synthetic years.
        QCOMPARE(meteo->currentIndex(), 0);
        QCOMPARE(w.presenter().state().meteo, calculation::MeteoChoice::Synthetic1995);
        meteo->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
        // presenter as a user choice would.
        emit meteo->activated(1);
        QCOMPARE(w.presenter().state().meteo, calculation::MeteoChoice::Knmi2011);
        w.accept();
    }
    // The settings file, read back as the program and Windows tools read it.
    const platform::IniDocument ini = f.settings->read();
    // The stored value is the year range with a plain hyphen, not the en dash shown in the
    // drop-down.
    QCOMPARE(ini.value(u"Berekenen", u"Meteo"),
             std::optional<QString>(QStringLiteral("2011-2020")));
    QFile file(f.settings->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are checked for CRLF line endings around the entry, the form the settings file
    // keeps.
    QVERIFY(file.readAll().contains("\r\nMeteo=2011-2020\r\n"));
    {
        // A second window on the same fixture must restore index 1 from the settings file alone.
        calculation::window::ui::BerekenenWindow w(contextOf(f), *f.services, f.opener);
        w.open();
        QCOMPARE(child<QComboBox>(w, "?METEO")->currentIndex(), 1);
        QCOMPARE(w.presenter().state().meteo, calculation::MeteoChoice::Knmi2011);
        // Back to the synthetic years, kept as well.
        emit child<QComboBox>(w, "?METEO")->activated(0);
        w.accept();
    }
    QCOMPARE(f.settings->value(u"Berekenen", u"Meteo"),
             std::optional<QString>(QStringLiteral("1995-1999")));
}

void TestMeteo::warningsBelowThePointList_data() {
    // meteo is the drop-down index, grid the kind of roughness file written, ownRoughness whether
    // the own-roughness box is clicked, warnings the red lines in order, years the tail of the
    // version line.
    QTest::addColumn<int>("meteo");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("ownRoughness");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("years");

    QTest::newRow("synthetic weather, demonstration grid")
        << 0 << "synthetisch" << false << QStringList{kMeteoWarning, kGridWarning}
        << "Eindhoven 1995-1999 SYNTHETISCHE METEO";
    QTest::newRow("synthetic weather, imported grid")
        << 0 << "import" << false << QStringList{kMeteoWarning}
        << "Eindhoven 1995-1999 SYNTHETISCHE METEO";
    QTest::newRow("measured weather, imported grid")
        << 1 << "import" << false << QStringList{} << "Eindhoven 2011-2020";
    QTest::newRow("measured weather, demonstration grid")
        << 1 << "synthetisch" << false << QStringList{kGridWarning} << "Eindhoven 2011-2020";
    // With its own roughness the run does not use the demonstration grid, so no grid warning
    // appears.
    QTest::newRow("measured weather, own roughness beside a demonstration grid")
        << 1 << "synthetisch" << true << QStringList{} << "Eindhoven 2011-2020";
}

void TestMeteo::warningsBelowThePointList() {
    QFETCH(int, meteo);
    QFETCH(QString, grid);
    QFETCH(bool, ownRoughness);
    QFETCH(QStringList, warnings);
    QFETCH(QString, years);

    testing_ui::Fixture f;
    // The working directory is moved to the fixture home for the run and restored right after it,
    // so later tests see the directory they started in.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.home()));
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.3f, grid);
    calculation::window::ui::BerekenenWindow w(contextOf(f), *f.services, f.opener);
    w.open();
    // Nothing computed yet: no warnings.
    QVERIFY(shown(w).warnings.isEmpty());
    // Chooses the first company so that the start button has input to compute.
    emit child<QComboBox>(w, "?BED:NAAM")->activated(0);
    emit child<QComboBox>(w, "?METEO")->activated(meteo);
    if (ownRoughness) {
        QTest::mouseClick(child<QCheckBox>(w, "?EIGEN_RUWHEID"), Qt::LeftButton);
    }
    QTest::mouseClick(child<QPushButton>(w, "?STARTCALCULATIONSBUTTON"), Qt::LeftButton);
    QDir::setCurrent(before);
    // Any message raised during the run fails the test, listing all message texts joined by '|'.
    QVERIFY2(f.messages.messages.empty(), qPrintable(f.messages.texts().join(u'|')));
    const QString versie = w.presenter().state().locVersienrregel;
    // For the first row the version line must end in ", meteo Eindhoven 1995-1999 SYNTHETISCHE
    // METEO".
    QVERIFY2(versie.endsWith(QStringLiteral(", meteo ") + years), qPrintable(versie));
    const Shown s = shown(w);
    QCOMPARE(s.warnings, warnings);
    // Only measured weather (index 1) adds the attribution as a second line below the version
    // text.
    QCOMPARE(s.versie, meteo == 1 ? versie + QLatin1Char('\n') + kAttribution : versie);
}

void TestMeteo::viewerShowsTheSavedWeather() {
    testing_ui::Fixture f;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.home()));
    f.import(testing_ui::kTwoCompanies);
    f.writeRoughness(155000, 463000, 0.3f);
    QString versie;
    {
        calculation::window::ui::BerekenenWindow w(contextOf(f), *f.services, f.opener);
        w.open();
        emit child<QComboBox>(w, "?BED:NAAM")->activated(0);
        emit child<QComboBox>(w, "?METEO")->activated(1);
        QTest::mouseClick(child<QPushButton>(w, "?STARTCALCULATIONSBUTTON"), Qt::LeftButton);
        versie = w.presenter().state().locVersienrregel;
        // Queues the answer "Gemeten" for the name dialog that the save button opens.
        testing_ui::answerNameDialog(QStringLiteral("Gemeten"));
        QTest::mouseClick(child<QPushButton>(w, "?SAVECALCBUTTON"), Qt::LeftButton);
        QVERIFY(w.presenter().state().saveResult != 0);
        w.accept();
    }
    QDir::setCurrent(before);
    QVERIFY(versie.endsWith(QStringLiteral("Eindhoven 2011-2020")));
    // The viewer is built after the Calculation window is destroyed, so what it shows comes from
    // the saved calculation in the output directory.
    presentation::viewer::BekijkenContext viewContext{*f.dict, f.messages, f.busy, f.clock};
    presentation::viewer::ui::BekijkenWindow v(viewContext, *f.services, f.opener,
                                               f.paths().outputDir);
    v.open();
    const Shown s = shown(v);
    QCOMPARE(s.versie, versie + QLatin1Char('\n') + kAttribution);
    // The roughness was derived from the demonstration grid.
    QCOMPARE(s.warnings, QStringList{kGridWarning});
}

// QTEST_MAIN creates the application object the widget windows need.
QTEST_MAIN(TestMeteo)
#include "test_meteo.moc"
