// The main frame, the About window and help, driven as a user would under the offscreen
// platform: the menu with its access keys and status-bar texts, the working windows one at a
// time, About windows that leave the frame usable, F1, and window positions kept in the settings
// file.

#include "platform/settings_file.h"
#include "platform/ui/dialog_units.h"
#include "shell/ui/about_window.h"
#include "shell/ui/help_window.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_dialog.h"
#include "shell/ui/program_window.h"
#include "shell/window_ids.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

using namespace platform::ui::core;
using namespace platform::ui;
using namespace shell::ui::core;
using namespace shell::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// Member order matters: dir is constructed before settings, which takes its path from dir, and
// services holds references to messages, busy, help and settings, which are all declared before
// it.
struct Fixture {
    // `settingsName`: the settings file's path inside the fixture's folder.
    explicit Fixture(const QString& settingsName = u"V-Wolkan-Vaduvevedu.INI"_s)
        : settings(dir.filePath(settingsName)) {}
    // Copying is disabled because services refers to this fixture's own members.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    QTemporaryDir dir;
    platform::SettingsFile settings;
    platform::RecordingSink messages;
    platform::RecordingBusyCursor busy;
    RecordingHelp help;
    WindowServices services{messages, busy, help, settings};
    WorkWindows windows;

    // About windows live on their own; none may outlive the services they were given.
    ~Fixture() {
        // Only About windows are deleted; other top-level windows belong to the test that made
        // them.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<AboutWindow*>(w) != nullptr) {
                delete w;
            }
        }
    }
};

// Returns false if the window has not become active within QTest's default wait.
bool showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

QList<AboutWindow*> openAbouts() {
    QList<AboutWindow*> list;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible About windows are counted, so one that is closed but not yet deleted is
        // left out.
        if (auto* about = qobject_cast<AboutWindow*>(w); about && about->isVisible()) {
            list.append(about);
        }
    }
    return list;
}

// Clicks the command `text` on the menu bar.
void clickBar(MainFrame& frame, const QString& text) {
    QMenuBar* bar = frame.menuBar();
    for (QAction* a : bar->actions()) {
        // The comparison includes the & that marks the access key, e.g. "&Definities".
        if (a->text() == text) {
            // The click goes to the centre of the entry's rectangle on the bar.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(u"no menu bar entry "_s + text));
}

}  // namespace

class TestShellFrame : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before every test, so all dialog-unit sizes use the design font.
    void initTestCase() { QApplication::setFont(DialogUnits::designFont()); }
    void frameAsDesigned();
    void menuBarAndAccessKeys();
    void statusBarHelpTexts();
    void workWindowsModalOneAtATime();
    void workWindowNotThereYet();
    void aboutWindowsNonModal();
    void aboutLayout();
    void closingFrameClosesAbouts();
    void windowMenu();
    void printerSetup();
    void exitCloses();
    void placementRoundTrip_data();
    void placementRoundTrip();
    void placementOffScreen();
    void unreadablePlacementRestoresNothing();
    void placementNotKeptIsToldOnce();
    void helpPagesForEveryKeyword();
    void f1OpensTheWindowsKeyword();
    void programDialogRunsModally();
    void helpUsableBesideModalWindows();
};

void TestShellFrame::frameAsDesigned() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    // With nothing stored, the frame keeps its designed size of 505 by 318 dialog units.
    frame.restorePlacement();  // nothing stored: as designed
    QCOMPARE(frame.size(), DialogUnits::standard().size(505, 318));
    QVERIFY(showActive(frame));
    QCOMPARE(frame.windowTitle(), u"SV0 - V-Wolkan-Dazevovirovu V-2010.1"_s);
    QVERIFY(!frame.windowIcon().isNull());
    // The background is a picture, not an empty area.
    const QImage shot = frame.centralWidget()->grab().toImage();
    // The centre pixel differs from the plain window colour only if a picture was drawn there.
    QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2) !=
            frame.palette().window().color());
    QVERIFY(frame.statusBar()->isVisible());
}

void TestShellFrame::menuBarAndAccessKeys() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QStringList bar;
    for (QAction* a : frame.menuBar()->actions()) {
        bar.append(a->text());
    }
    QCOMPARE(bar, (QStringList{u"&Algemeen"_s, u"&Definities"_s, u"&Berekenen"_s, u"Be&kijken"_s,
                               u"&Window"_s, u"&Over V-Wolkan"_s}));
    QVERIFY(showActive(frame));

    // Alt+A opens "&Algemeen" with its two items.
    QTest::keyClick(&frame, Qt::Key_A, Qt::AltModifier);
    QMenu* algemeen = frame.menuBar()->actions().at(0)->menu();
    QTRY_VERIFY(algemeen->isVisible());
    QStringList items;
    for (QAction* a : algemeen->actions()) {
        items.append(a->text());
    }
    QCOMPARE(items, (QStringList{u"&Printer Setup ..."_s, u"E&xit"_s}));
    QTest::keyClick(algemeen, Qt::Key_Escape);
    QTRY_VERIFY(!algemeen->isVisible());

    // Alt+K on the bar runs "Be&kijken" at once.
    QTest::keyClick(&frame, Qt::Key_K, Qt::AltModifier);
    // Bekijken has no drop-down; Alt+K triggers it directly, and its only visible effect here is
    // one message naming it.
    QTRY_COMPARE(f.messages.messages.size(), std::size_t(1));
    QVERIFY(f.messages.texts().at(0).contains(u"\"Bekijken\""_s));
}

void TestShellFrame::statusBarHelpTexts() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    QMenuBar* bar = frame.menuBar();
    // The mouse on a command of the bar.
    const QList<QPair<int, QString>> onBar = {
        {1, u"Definieer bedrijven met bijbehorende bronnen en geurgevoelige locaties"_s},
        {2, u"Maak berekeningen van geurbelasting van bedrijven"_s},
        {3, u"Bekijk de resultaten van berekeningen"_s},
        {5, u"Over V_Wolkan Vaduvevedu"_s}};
    for (const auto& [index, text] : onBar) {
        const QPoint at = bar->actionGeometry(bar->actions().at(index)).center();
        // A synthetic mouse move is sent straight to the bar, so hovering works under the
        // offscreen platform without a real cursor.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTRY_COMPARE(frame.statusBar()->currentMessage(), text);
    }
    // Opened with its access key, a drop-down menu shows the help text of the item under the
    // mouse or the keys.
    const QList<QPair<Qt::Key, QStringList>> menus = {
        {Qt::Key_A, {u"Instellen van de printer"_s, u"Verlaat het programma"_s}},
        {Qt::Key_W,
         {u"Arrange multiple opened windows"_s, u"Arrange multiple opened windows"_s,
          u"Arrange the icons for minimized windows"_s}}};
    for (const auto& [key, texts] : menus) {
        QTest::keyClick(&frame, key, Qt::AltModifier);
        QMenu* menu =
            key == Qt::Key_A ? bar->actions().at(0)->menu() : bar->actions().at(4)->menu();
        QTRY_VERIFY(menu->isVisible());
        QStringList seen;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            // Clearing first ensures each recorded text was put there by setActiveAction on that
            // item.
            frame.statusBar()->clearMessage();
            menu->setActiveAction(item);
            seen.append(frame.statusBar()->currentMessage());
        }
        QCOMPARE(seen, texts);
        // Down from the last item comes round to the first.
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(frame.statusBar()->currentMessage(), texts.first());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }
}

void TestShellFrame::workWindowsModalOneAtATime() {
    Fixture f;
    int definities = 0;
    int berekenen = 0;
    bool barDisabled = false;
    MainFrame* framePtr = nullptr;
    // The Definities body counts its runs and records whether the bar is disabled while it runs.
    // It then tries to start Berekenen and Definities again; both attempts must have no effect.
    f.windows.set(WorkWindow::Definities, [&] {
        ++definities;
        // While the browser runs, the frame's menu is off and a second start does nothing.
        barDisabled = !framePtr->action(FrameCommand::Berekenen)->isEnabled() &&
                      !framePtr->action(FrameCommand::About)->isEnabled();
        framePtr->action(FrameCommand::Berekenen)->trigger();
        framePtr->presenter().choose(FrameCommand::Definities);
    });
    f.windows.set(WorkWindow::Berekenen, [&] { ++berekenen; });
    MainFrame frame(f.services, f.windows);
    // framePtr is set before any click, because the Definities body reads it.
    framePtr = &frame;
    QVERIFY(showActive(frame));
    clickBar(frame, u"&Definities"_s);
    QTRY_COMPARE(definities, 1);
    QVERIFY(barDisabled);
    QCOMPARE(berekenen, 0);
    // The menu is enabled again once the body has returned.
    QVERIFY(frame.action(FrameCommand::Berekenen)->isEnabled());
    clickBar(frame, u"&Berekenen"_s);
    QTRY_COMPARE(berekenen, 1);
    QCOMPARE(definities, 1);
    QVERIFY(f.messages.messages.empty());
}

void TestShellFrame::workWindowNotThereYet() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    clickBar(frame, u"&Berekenen"_s);
    // No body is registered for Berekenen, so choosing it only shows this message.
    QTRY_COMPARE(f.messages.texts(),
                 QStringList{u"Het venster \"Berekenen\" is in deze versie van het programma nog "
                             u"niet beschikbaar."_s});
    QVERIFY(frame.isVisible());
}

void TestShellFrame::aboutWindowsNonModal() {
    Fixture f;
    int definities = 0;
    f.windows.set(WorkWindow::Definities, [&] { ++definities; });
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    clickBar(frame, u"&Over V-Wolkan"_s);
    QTRY_COMPARE(openAbouts().size(), 1);
    // The About window is not modal: no modal widget is active after it opens.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The frame stays usable: a second About window, and a working window.
    QVERIFY(showActive(frame));
    clickBar(frame, u"&Over V-Wolkan"_s);
    QTRY_COMPARE(openAbouts().size(), 2);
    for (AboutWindow* about : openAbouts()) {
        QCOMPARE(about->windowTitle(), u"SV01 - Over V_Wolkan Vaduvevedu"_s);
        QVERIFY(!about->isModal());
    }
    QVERIFY(showActive(frame));
    clickBar(frame, u"&Definities"_s);
    QTRY_COMPARE(definities, 1);
    // Closing one About window leaves the other.
    openAbouts().at(0)->close();
    QTRY_COMPARE(openAbouts().size(), 1);
}

void TestShellFrame::aboutLayout() {
    Fixture f;
    AboutWindow* about = AboutWindow::open(f.services);
    const DialogUnits& du = DialogUnits::standard();
    // Fixed at 258 by 100 dialog units; equal minimum and maximum sizes mean it cannot be resized.
    QCOMPARE(about->size(), du.size(258, 100));
    QVERIFY(about->minimumSize() == about->maximumSize());  // not resizable
    // Labels are found by object name, which carries a leading "?" as in "?PRODUCT".
    auto label = [about](const char16_t* name) {
        return about->findChild<QLabel*>(QString::fromUtf16(name));
    };
    QCOMPARE(label(u"?PRODUCT")->text(), u"V Wolkan Vaduvevedu"_s);
    QCOMPARE(label(u"?VERSION")->text(), u"Versie 2010.1"_s);
    QVERIFY(
        label(u"?MINISTRY1")->text().startsWith(u"Gemaakt in opdracht van het ministerie van "_s));
    QVERIFY(label(u"?MINISTRY2")->text().endsWith(u")"_s));
    // Top to bottom: logo and name, version, the ministry in two lines, its logo.
    QCOMPARE(label(u"?MAKERLOGO")->geometry(), du.rect(2, 0, 108, 37));
    QCOMPARE(label(u"?VERSION")->geometry(), du.rect(116, 24, 137, 15));
    QCOMPARE(label(u"?MINISTRY1")->pos(), du.point(16, 48));
    QCOMPARE(label(u"?MINISTRY2")->pos(), du.point(16, 57));
    QCOMPARE(label(u"?MINISTRYLOGO")->geometry(), du.rect(95, 69, 75, 17));
    QVERIFY(!label(u"?MAKERLOGO")->pixmap().isNull());
    QVERIFY(!label(u"?MINISTRYLOGO")->pixmap().isNull());
    // Every text fits its line, in whatever font the system gave.
    for (const char16_t* name : {u"?PRODUCT", u"?VERSION", u"?MINISTRY1", u"?MINISTRY2"}) {
        QLabel* text = label(name);
        // QVERIFY2 prints the label's text when a line does not fit its width.
        QVERIFY2(QFontMetrics(text->font()).horizontalAdvance(text->text()) <= text->width(),
                 qPrintable(text->text()));
    }
    // The About window has no buttons at all; it is closed as a window.
    QVERIFY(about->findChildren<QAbstractButton*>().isEmpty());
    about->close();
}

void TestShellFrame::closingFrameClosesAbouts() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    // Triggering the action opens an About window without a menu click; two are opened here.
    frame.action(FrameCommand::About)->trigger();
    frame.action(FrameCommand::About)->trigger();
    QCOMPARE(openAbouts().size(), 2);
    QVERIFY(frame.close());
    // QTRY waits because the About windows may close only after further events.
    QTRY_VERIFY(openAbouts().isEmpty());
}

void TestShellFrame::windowMenu() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    frame.move(40, 30);
    QVERIFY(showActive(frame));
    frame.action(FrameCommand::About)->trigger();
    frame.action(FrameCommand::About)->trigger();
    const QList<AboutWindow*> abouts = openAbouts();
    QCOMPARE(abouts.size(), 2);
    // The window menu lists the open windows.
    QTest::keyClick(&frame, Qt::Key_W, Qt::AltModifier);
    QMenu* window = frame.menuBar()->actions().at(4)->menu();
    QTRY_VERIFY(window->isVisible());
    int listed = 0;
    for (QAction* a : window->actions()) {
        // Entries are counted by containing the About title, so numbering or other decoration
        // around the title is allowed.
        listed += a->text().contains(u"SV01 - Over V_Wolkan Vaduvevedu"_s) ? 1 : 0;
    }
    QCOMPARE(listed, 2);
    QTest::keyClick(window, Qt::Key_Escape);
    // Cascade: one below and right of the other, from the frame's corner.
    frame.action(FrameCommand::Cascade)->trigger();
    // QTRY waits because the new positions may be applied only after further events.
    QTRY_VERIFY(abouts.at(0)->pos() != abouts.at(1)->pos());
    const QPoint step = abouts.at(1)->pos() - abouts.at(0)->pos();
    QVERIFY(step.x() > 0 && step.y() > 0);
    frame.action(FrameCommand::Tile)->trigger();
    // Tile puts the two windows side by side, the first to the left.
    QTRY_VERIFY(abouts.at(0)->x() < abouts.at(1)->x());
}

void TestShellFrame::printerSetup() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    frame.action(FrameCommand::PrinterSetup)->trigger();
    QPrintDialog* dialog = nullptr;
    // The assignment inside the condition leaves dialog pointing at the found dialog once the wait
    // succeeds.
    QTRY_VERIFY((dialog = frame.findChild<QPrintDialog*>()) != nullptr && dialog->isVisible());
    dialog->reject();
    // After reject the dialog is no longer a child of the frame, so it has been deleted.
    QTRY_VERIFY(frame.findChild<QPrintDialog*>() == nullptr);
    QVERIFY(frame.isVisible());
}

void TestShellFrame::exitCloses() {
    Fixture f;
    MainFrame frame(f.services, f.windows);
    QVERIFY(showActive(frame));
    frame.action(FrameCommand::Exit)->trigger();
    QTRY_VERIFY(!frame.isVisible());
    // The position was written on the way out.
    QCOMPARE(f.settings.value(u"Main", u"Maximize"), std::optional<QString>(u"No"_s));
}

void TestShellFrame::placementRoundTrip_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void TestShellFrame::placementRoundTrip() {
    QFETCH(bool, maximized);
    Fixture f;
    const QRect chosen(70, 60, 700, 420);
    {
        MainFrame frame(f.services, f.windows);
        frame.restorePlacement();
        frame.show();
        frame.setGeometry(chosen);
        if (maximized) {
            frame.setWindowState(Qt::WindowMaximized);
        }
        QTRY_COMPARE(frame.isMaximized(), maximized);
        frame.close();
    }
    const auto value = [&f](const char16_t* key) {
        return f.settings.value(u"Main", QString::fromUtf16(key));
    };
    QCOMPARE(value(u"Maximize"), std::optional<QString>(maximized ? u"Yes"_s : u"No"_s));
    QCOMPARE(value(u"Minimize"), std::optional<QString>(u"No"_s));
    // A maximized frame stores no position or size; a normal frame stores both.
    QCOMPARE(value(u"XPos").has_value(), !maximized);
    QCOMPARE(value(u"Width").has_value(), !maximized);

    MainFrame again(f.services, f.windows);
    again.restorePlacement();
    again.show();
    if (maximized) {
        QTRY_VERIFY(again.isMaximized());
    } else {
        QVERIFY(!again.isMaximized());
        // The exact rectangle chosen before closing is restored.
        QTRY_COMPARE(again.geometry(), chosen);
    }
    again.close();

    // The About window is not resizable: its position is kept, its size never.
    AboutWindow* about = AboutWindow::open(f.services);
    about->move(123, 45);
    const QRect aboutPlace = about->geometry();
    about->close();
    // AboutQuickWolkan is the About window's section: XPos is present, Width absent.
    QVERIFY(f.settings.value(u"AboutQuickWolkan", u"XPos").has_value());
    QVERIFY(!f.settings.value(u"AboutQuickWolkan", u"Width").has_value());
    AboutWindow* second = AboutWindow::open(f.services);
    QTRY_COMPARE(second->geometry(), aboutPlace);
    second->close();
}

void TestShellFrame::placementOffScreen() {
    Fixture f;
    // Stored values far off any screen, with a zero width and a negative height.
    QVERIFY(f.settings.setValue(u"Main", u"Maximize", u"No"));
    QVERIFY(f.settings.setValue(u"Main", u"XPos", u"-9000"));
    QVERIFY(f.settings.setValue(u"Main", u"YPos", u"7000"));
    QVERIFY(f.settings.setValue(u"Main", u"Width", u"0"));
    QVERIFY(f.settings.setValue(u"Main", u"Height", u"-5"));
    MainFrame frame(f.services, f.windows);
    const QSize designed = frame.size();
    frame.restorePlacement();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The top-left corner is brought inside the primary screen's available area, and the designed
    // size is kept, shrunk only where it would exceed that area.
    QVERIFY(area.contains(frame.geometry().topLeft()));
    QCOMPARE(frame.size(), designed.boundedTo(area.size()));
}

void TestShellFrame::unreadablePlacementRestoresNothing() {
    Fixture f;
    // "Ja" is neither value the frame writes for Maximize, and the whole placement is then
    // ignored, including XPos and Width, which are readable.
    QVERIFY(f.settings.setValue(u"Main", u"Maximize", u"Ja"));
    QVERIFY(f.settings.setValue(u"Main", u"XPos", u"300"));
    QVERIFY(f.settings.setValue(u"Main", u"Width", u"900"));
    MainFrame frame(f.services, f.windows);
    const QRect designed = frame.geometry();
    frame.restorePlacement();
    QCOMPARE(frame.geometry(), designed);
    QVERIFY(!frame.isMaximized());
}

// A window whose place cannot be kept (here: the settings folder cannot be made, a file is in
// the way) closes all the same, and the user is told once, not at every close.
void TestShellFrame::placementNotKeptIsToldOnce() {
    // The settings file would sit inside "bezet", which is created as a regular file just below.
    Fixture f(u"bezet/V-Wolkan-Vaduvevedu.INI"_s);
    QFile blocker(f.dir.filePath(u"bezet"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both rounds share the fixture's one SettingsFile and one message sink, so the second close
    // must add no message.
    for (int round = 0; round < 2; ++round) {
        MainFrame frame(f.services, f.windows);
        QVERIFY(showActive(frame));
        frame.close();
        QVERIFY(!frame.isVisible());
    }
    QCOMPARE(f.messages.titles(), QStringList{u"Instellingen"_s});
    QVERIFY(f.messages.texts().value(0).contains(
        u"de map "_s + QDir::toNativeSeparators(f.dir.filePath(u"bezet"_s)) +
        u" kan niet worden gemaakt"_s));
}

void TestShellFrame::helpPagesForEveryKeyword() {
    // A bare HelpWindow without a fixture; every window keyword in kAll must have a page with
    // text.
    HelpWindow help;
    for (const shell::WindowInfo& info : shell::windows::kAll) {
        const QString keyword = info.helpKeyword.toString();
        QVERIFY2(HelpWindow::hasPage(keyword), qPrintable(keyword));
        help.showHelp(keyword);
        QCOMPARE(help.currentKeyword(), keyword);
        QVERIFY(!help.browser()->toPlainText().trimmed().isEmpty());
    }
    // UpdateBronnen is loaded to check the content of one specific page.
    help.showHelp(u"UpdateBronnen"_s);
    QCOMPARE(help.browser()->documentTitle(), u"Gegevens van een bron"_s);
    QVERIFY(help.browser()->toPlainText().contains(u"0,10 tot 10,00"_s));
    help.showHelp(u"GeenTrefwoord"_s);  // unknown: the contents
    QCOMPARE(help.currentKeyword(), QString());
    QCOMPARE(help.browser()->documentTitle(), u"V-Wolkan Vaduvevedu - Inhoud"_s);
    // A keyword holding a path is not accepted as a page.
    QVERIFY(!HelpWindow::hasPage(u"../index"_s));
    // A link of the contents leads to its page.
    help.browser()->setSource(QUrl(u"qrc:/help/QS71.html"_s));
    QCOMPARE(help.currentKeyword(), u"QS71"_s);
    QCOMPARE(help.windowTitle(), HelpWindow::kTitle);
}

void TestShellFrame::f1OpensTheWindowsKeyword() {
    Fixture f;
    HelpWindow help;
    // These services use the real HelpWindow rather than RecordingHelp, so F1 shows an actual
    // page.
    WindowServices services{f.messages, f.busy, help, f.settings};
    AboutWindow* about = AboutWindow::open(services);
    QVERIFY(showActive(*about));
    QTest::keyClick(about, Qt::Key_F1);
    QTRY_VERIFY(help.isVisible());
    QCOMPARE(help.currentKeyword(), u"GS1"_s);
    QCOMPARE(help.browser()->documentTitle(), u"Over V-Wolkan Vaduvevedu"_s);
    // Help opens without becoming modal.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    about->close();

    // The frame has no keyword of its own: F1 there shows the contents.
    MainFrame frame(services, f.windows);
    QVERIFY(showActive(frame));
    QTest::keyClick(&frame, Qt::Key_F1);
    QTRY_COMPARE(help.browser()->documentTitle(), u"V-Wolkan Vaduvevedu - Inhoud"_s);

    // Any window made a program window answers F1 with its own keyword.
    QWidget form;
    // The ProgramWindow is given f.services, whose help is the RecordingHelp, so its F1 keyword
    // ends up in f.help.keywords rather than in the HelpWindow. It also puts SV05 in front of the
    // title set afterwards.
    new ProgramWindow(&form, shell::windows::kUpdateGeurGevLoc, f.services, false);
    form.setWindowTitle(u"Toevoegen van een GGL"_s);
    QVERIFY(showActive(form));
    QCOMPARE(form.windowTitle(), u"SV05 - Toevoegen van een GGL"_s);
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(f.help.keywords, QStringList{u"UpdateGeurGevLoc"_s});
}

void TestShellFrame::programDialogRunsModally() {
    Fixture f;
    // Builds a modal dialog of 248 by 163 dialog units with one button named ?OK.
    auto makeForm = [&f] {
        auto* form = new ProgramDialog(shell::windows::kUpdateBronnen, f.services, true);
        form->setWindowTitle(u"Toevoegen van een Bron"_s);
        form->form().windowSize(248, 163, true);
        form->form().button(u"?OK", u"&Bevestigen", {160, 140, 68, 14});
        return form;
    };
    ProgramDialog* form = makeForm();
    QCOMPARE(form->minimumSize(), DialogUnits::standard().size(248, 163));  // design size
    QString titleWhileOpen;
    bool modal = false;
    // A zero timer runs once run() has entered its modal loop. The form is enlarged by 40 by 30
    // pixels before OK, so the stored size differs from the designed one.
    QTimer::singleShot(0, [&] {
        titleWhileOpen = form->windowTitle();
        modal = QApplication::activeModalWidget() == form;
        form->resize(form->width() + 40, form->height() + 30);
        QTest::mouseClick(form->findChild<QPushButton*>(u"?OK"_s), Qt::LeftButton);
    });
    // The OK button accepts the dialog, which ends run() with Accepted.
    QObject::connect(form->findChild<QPushButton*>(u"?OK"_s), &QPushButton::clicked, form,
                     &QDialog::accept);
    QCOMPARE(form->run(), int(QDialog::Accepted));
    QCOMPARE(titleWhileOpen, u"SV04 - Toevoegen van een Bron"_s);
    QVERIFY(modal);
    const QSize closedSize = form->size();
    delete form;
    // Its size came back from its own section.
    QCOMPARE(f.settings.value(u"UpdateBronnen", u"Width"),
             std::optional<QString>(QString::number(closedSize.width())));
    ProgramDialog* again = makeForm();
    again->open();
    // open() shows the dialog without blocking, and it already has the size stored at the previous
    // close.
    QCOMPARE(again->size(), closedSize);
    again->reject();
    delete again;
}

namespace {

// Whether the modality of other windows blocks a window, as the window system events say.
class BlockWatch : public QObject {
public:
    // Watches the help window's native window for the events the window system sends when modality
    // blocks or unblocks it.
    explicit BlockWatch(QWindow* window) { window->installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) {
            blocked = true;
        } else if (event->type() == QEvent::WindowUnblocked) {
            blocked = false;
        }
        // The base filter's result is returned, so the events are observed and not stopped.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TestShellFrame::helpUsableBesideModalWindows() {
    Fixture f;
    HelpWindow help;
    WindowServices services{f.messages, f.busy, help, f.settings};
    // winId forces a native window, so windowHandle is not null when BlockWatch installs its
    // filter.
    help.winId();
    BlockWatch watch(help.windowHandle());
    // A working window and a form over it, both modal as the program runs them.
    auto* browser = new ProgramDialog(shell::windows::kDefinities, services, true);
    browser->form().windowSize(200, 100, true);
    // form is a child of browser, so deleting browser at the end deletes form too.
    auto* form = new ProgramDialog(shell::windows::kUpdateBronnen, services, true, browser);
    form->form().windowSize(150, 80, true);
    // The flags start at the failing value, so a timer callback that never runs fails the test.
    bool blockedBesideForm = true;
    bool blockedAfterForm = true;
    bool formOpenMeanwhile = false;
    // The outer callback runs inside browser's modal loop and starts form's loop. The inner one
    // runs inside form's loop, where it presses F1 and records whether help is blocked. After form
    // closes, two rounds of events let the unblock events arrive before the second reading.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            form->activateWindow();
            (void)QTest::qWaitForWindowActive(form);
            QTest::keyClick(form, Qt::Key_F1);
            QCoreApplication::processEvents();
            blockedBesideForm = watch.blocked;
            formOpenMeanwhile = form->isVisible() && help.isVisible();
            form->accept();
        });
        (void)form->run();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        blockedAfterForm = watch.blocked;
        browser->accept();
    });
    (void)browser->run();
    QVERIFY(formOpenMeanwhile);
    QCOMPARE(help.currentKeyword(), u"UpdateBronnen"_s);
    QVERIFY2(!blockedBesideForm, "help blocked by the form that asked for it");
    QVERIFY2(!blockedAfterForm, "help blocked by the working window once the form closed");
    QVERIFY(!watch.blocked);
    QVERIFY(help.isVisible());
    delete browser;
}

// QTEST_MAIN creates the QApplication and runs every private slot; the moc include supplies the
// Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TestShellFrame)
#include "test_shell_frame.moc"
