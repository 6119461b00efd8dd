/*
 * Builds a fixture whose store holds a company with long names and labels, plus roughness and a
 * saved calculation for that company, then opens the program's windows one at a time and hands
 * each to the visitor with a name and the title it must carry. All windows share one
 * WindowServices built on the fixture's messages, busy indicator, settings and a single
 * HelpWindow. Most windows live in their own block, so each is destroyed before the next is built.
 * The three edit forms work on the store's current records, so each is preceded by a fetch of the
 * record it changes, and the company relations stay open from before the company form until the
 * copy dialog is gone.
 */
#include "all_windows.h"

#include "calculation/window/ui/berekenen_window.h"
#include "definitions/copy_bedrijf.h"
#include "definitions/forms.h"
#include "definitions/ui/definities_window.h"
#include "definitions/ui/form_windows.h"
#include "platform/model_library.h"
#include "platform/ui/message_box.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "shell/ui/about_window.h"
#include "shell/ui/help_window.h"
#include "shell/ui/main_frame.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace testing_windows {
namespace {

// A company whose name and labels fill their fields with wide letters.
const QByteArray kLongTexts = R"({"bedrijven":[
 {"naam":"Maatschap W.M. van Wijngaarden-Mostertman en Zonen, Varkenshouderij De Wolfshoeve",
  "meteo":"Schiphol","aanmaakdatum":"20260301",
  "bronnen":[{"id":"WWWWWWWWWWWWWWWWWWWW","x":155000,"y":463000,"ep_hoogte":6.5,
              "gem_gebouwhoogte":5.0,"ep_diameter":0.5,"ep_uittreesnelheid":4.0,
              "e_aanvraag":1234567},
             {"id":"Mestvarkensstal Oost","x":155100,"y":463050,"ep_hoogte":8.0,
              "gem_gebouwhoogte":6.0,"ep_diameter":0.6,"ep_uittreesnelheid":5.0,
              "e_aanvraag":8000}],
  "ggl":[{"id":"Woonwijk Molenwater","x":155300,"y":463000,"geurnorm":2.0},
         {"id":"MMMMMMMMMMMMMMMMMMMM","x":154700,"y":463200,"geurnorm":14.0}]}]})";

// Waits until the window is exposed and drains pending events, so the visitor sees it laid out and
// painted rather than at its unpolished initial geometry.
void show(QWidget& w) {
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QCoreApplication::processEvents();
}

}  // namespace

void forEveryWindow(const Visitor& visit) {
    testing_ui::Fixture f;
    // QList::value returns 0 for a missing index, so if the import yields no ids, the company
    // lookups and the saved calculation below use id 0.
    const QList<int32_t> ids = f.import(kLongTexts);
    f.writeRoughness(155000, 463000, 0.25f);
    // The saved calculation belongs to the first imported company and carries a long name, so the
    // viewer later lists a long entry.
    testing_ui::saveCalculation(
        f, ids.value(0),
        QStringLiteral("Aanvraag omgevingsvergunning 2026, variant met luchtwasser op stal Oost"),
        false, 0.25, {1.5, 20.0});
    platform::ModelLibrary model;
    (void)model.load();
    shell::ui::HelpWindow help;
    // The help window is passed to every window's services by reference, so it must outlive all of
    // them; it is only hidden, never destroyed, before the end.
    shell::ui::core::WindowServices services{f.messages, f.busy, help, *f.settings};

    {
        shell::ui::core::WorkWindows windows;
        shell::ui::MainFrame frame(services, windows);
        show(frame);
        visit(frame, QStringLiteral("main frame"),
              QStringLiteral("SV0 - V-Wolkan-Dazevovirovu V-2010.1"));
    }
    {
        // It deletes itself when closed.
        shell::ui::AboutWindow* about = shell::ui::AboutWindow::open(services);
        show(*about);
        visit(*about, QStringLiteral("About"), QStringLiteral("SV01 - Over V_Wolkan Vaduvevedu"));
        about->close();
    }
    // Opened on a topic first, so the help window shows real content when it is visited.
    help.showHelp(QStringLiteral("QS7"));
    show(help);
    visit(help, QStringLiteral("help"), QStringLiteral("Help bij V-Wolkan Vaduvevedu"));
    help.hide();

    definitions::FormHistory history;
    definitions::DefinitionsContext definitions{*f.dict,     f.messages, f.busy,
                                                *f.settings, f.clock,    history};
    {
        definitions::ui::DefinitiesWindow browser(definitions, services);
        show(browser);
        visit(
            browser, QStringLiteral("definitions"),
            QStringLiteral("SV02 - Definieren van bedrijven, bronnen en  geurgevoelige locaties"));
    }
    store::Dictionary& dict = *f.dict;
    // The relations are opened before the first fetch and closed only after the copy dialog's
    // block ends.
    dict.bedrijvenRelations().open();
    (void)dict.bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(ids.value(0)));
    {
        definitions::UpdateBedrijvenPresenter p(dict, f.messages, history, f.clock,
                                                definitions::Request::Change);
        // The presenter was built with Request::Change, so the form edits the company fetched just
        // above.
        definitions::ui::UpdateBedrijvenWindow w(services, p);
        show(w);
        visit(w, QStringLiteral("company form"), QStringLiteral("SV03 - Wijzigen van een bedrijf"));
    }
    (void)dict.bronnen().fetch(store::Key::BRO_By_ID, store::KeyValue(1));
    {
        definitions::UpdateBronnenPresenter p(dict, f.messages, history,
                                              definitions::Request::Change);
        definitions::ui::UpdateBronnenWindow w(services, p);
        show(w);
        visit(w, QStringLiteral("emission-point form"),
              QStringLiteral("SV04 - Wijzigen van een Bron"));
    }
    (void)dict.geurgevloc().fetch(store::Key::GGL_By_Id, store::KeyValue(1));
    {
        definitions::UpdateGeurGevLocPresenter p(dict, f.messages, history,
                                                 definitions::Request::Change);
        definitions::ui::UpdateGeurGevLocWindow w(services, p);
        show(w);
        visit(w, QStringLiteral("location form"), QStringLiteral("SV05 - Wijzigen van een GGL"));
    }
    {
        // The copy dialog is built while the fetched company is still current and the relations
        // are still open.
        definitions::CopyBedrijfPresenter p(dict, f.messages, f.busy, f.clock);
        definitions::ui::CopyBedrijfWindow w(services, p);
        show(w);
        visit(w, QStringLiteral("company copy"),
              QStringLiteral("Kopier gegevens bedrijf en bijbehorende bronnen en GGL's"));
        // Rejecting it closes the dialog without copying anything.
        w.reject();
    }
    dict.bedrijvenRelations().close();

    calculation::window::BerekenenContext berekenen{*f.dict,   f.messages,   f.busy, f.clock,
                                                    f.paths(), model.ping(), {}};
    {
        calculation::window::ui::BerekenenWindow w(berekenen, services, f.opener);
        w.open();
        show(w);
        // Choosing the first company and starting the calculation fills the chart, so the visitor
        // measures a chart with data rather than an empty one.
        emit w.findChild<QComboBox*>(QStringLiteral("?BED:NAAM"))->activated(0);
        w.findChild<QPushButton*>(QStringLiteral("?STARTCALCULATIONSBUTTON"))->click();
        QTest::qWait(50);  // the chart lays out what it drew
        visit(w, QStringLiteral("calculation"), QStringLiteral("SV06 - Berekenen"));
        // Accepting closes the dialog before it is destroyed at the end of the block.
        w.accept();
    }
    {
        calculation::window::ui::SaveResultsDialog w(services);
        w.open();
        show(w);
        visit(w, QStringLiteral("name of a calculation"),
              QStringLiteral("SV07 - Berekening en bijbehorende instellingen bewaren"));
        w.reject();
    }
    {
        presentation::viewer::BekijkenContext bekijken{*f.dict, f.messages, f.busy, f.clock};
        presentation::viewer::ui::BekijkenWindow w(bekijken, services, f.opener,
                                                   f.paths().outputDir);
        w.open();
        show(w);
        // Gives the viewer's lists and chart time to lay out, as with the calculation window.
        QTest::qWait(50);
        visit(w, QStringLiteral("viewer"),
              QStringLiteral("SV08 - Bekijken van gemaakte berekeningen"));
        w.accept();
    }
    {
        // Built with no parent and No as the default button, it is shown like any other window and
        // visited as the twelfth and last.
        const auto box = platform::ui::MessageBoxSink::build(
            platform::Message{QStringLiteral("Confirm Delete"),
                              QStringLiteral("Are you sure you want to delete the highlighted "
                                             "record?"),
                              platform::Icon::Question, platform::Yes | platform::No, platform::No,
                              false},
            nullptr);
        show(*box);
        visit(*box, QStringLiteral("message box"), QStringLiteral("Confirm Delete"));
    }
}

}  // namespace testing_windows
