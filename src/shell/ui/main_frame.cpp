/*
 * Builds the menus from frameMenu, forwards each chosen command to the FramePresenter, and carries
 * out the FrameView requests the presenter makes back. Each command action carries its command as
 * a property, and action() searches by that property. The Window menu is refilled from
 * openWindows() each time it opens; tiling, cascading and closing the frame work on the same list.
 */
#include "main_frame.h"

#include "platform/ui/dialog_units.h"
#include "shell/ui/about_window.h"
#include "shell/ui/artwork.h"
#include "shell/ui/program_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <cmath>

namespace shell::ui {

namespace {

// The frame's client area: the aerial picture, filling the area without distortion.
class Background : public QWidget {
public:
    explicit Background(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("?BACKGROUND"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QImage& image = artwork::background();
        // The image is scaled to cover the whole widget while keeping its aspect ratio, then
        // centred so the overflow is cut equally; a 400x300 image in an 800x400 area becomes
        // 800x600, drawn at y -100.
        const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                           scaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }
};

const char* const kCommandProperty = "frameCommand";

}  // namespace

// The presenter gets this frame as its view, and the ProgramWindow is told the frame is resizable,
// so its width and height are stored too.
MainFrame::MainFrame(core::WindowServices& services, const core::WorkWindows& windows)
    : m_services(services), m_presenter(*this, windows, services.messages) {
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(core::kFrameTitle);
    m_program = new ProgramWindow(this, shell::windows::kMain, services, true);
    setCentralWidget(new Background(this));
    resize(platform::ui::DialogUnits::standard().size(core::kFrameWidth, core::kFrameHeight));
    statusBar()->setObjectName(QStringLiteral("?STATUSBAR"));
    buildMenu();
}

MainFrame::~MainFrame() {
    // The About windows were given this frame's services; they close with it however it ends.
    for (const QPointer<QWidget>& w : m_abouts) {
        if (w) {
            w->close();
        }
    }
}

void MainFrame::restorePlacement() {
    m_program->restorePlacement();
}

void MainFrame::buildMenu() {
    QMenuBar* bar = menuBar();
    auto addCommand = [this](QAction* action, const core::MenuItem& item) {
        action->setStatusTip(item.helpText);
        // The command is stored as its int value so that action() can find the action from a
        // command.
        action->setProperty(kCommandProperty, static_cast<int>(item.command));
        action->setObjectName(QStringLiteral("menu") + QString::number(item.number));
        const core::FrameCommand command = item.command;
        connect(action, &QAction::triggered, this,
                [this, command] { m_presenter.choose(command); });
    };
    for (const core::MenuItem& entry : core::frameMenu()) {
        if (entry.items.empty()) {
            // A command on the menu bar itself.
            auto* action = new QAction(entry.text, bar);
            addCommand(action, entry);
            bar->addAction(action);
            continue;
        }
        QMenu* menu = bar->addMenu(entry.text);
        menu->setObjectName(QStringLiteral("menu") + QString::number(entry.number));
        for (const core::MenuItem& item : entry.items) {
            addCommand(menu->addAction(item.text), item);
        }
        // The Window menu is recognised by its text, so this text must match frameMenu's entry
        // exactly.
        if (entry.text == QStringLiteral("&Window")) {
            m_windowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, &MainFrame::fillWindowList);
        }
    }
    // Commands on the menu bar show their help text while the mouse is on them, as the items of
    // the drop-down menus do.
    connect(bar, &QMenuBar::hovered, this, [this](QAction* action) {
        // Drop-down titles are skipped; the items inside them show their own status tips.
        if (action->menu() == nullptr) {
            statusBar()->showMessage(action->statusTip());
        }
    });
}

QAction* MainFrame::action(core::FrameCommand command) const {
    for (QAction* a : findChildren<QAction*>()) {
        // isValid keeps out actions without the property, such as separators and Window-list
        // entries, whose toInt would be 0, the value of FrameCommand::None.
        if (a->property(kCommandProperty).isValid() &&
            a->property(kCommandProperty).toInt() == static_cast<int>(command)) {
            return a;
        }
    }
    return nullptr;
}

QList<QWidget*> MainFrame::aboutWindows() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : m_abouts) {
        if (w && w->isVisible()) {
            list.append(w.data());
        }
    }
    return list;
}

QList<QWidget*> MainFrame::openWindows() const {
    QList<QWidget*> list;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Only visible, titled top-level windows and dialogs other than the frame are counted, so
        // popups, tool tips and hidden windows are left out.
        if (w != this && w->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
            !w->windowTitle().isEmpty()) {
            list.append(w);
        }
    }
    return list;
}

void MainFrame::fillWindowList() {
    // The entries from the previous opening are removed first, so the list is rebuilt each time;
    // deleteLater leaves the deleting to the event loop.
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QWidget*> windows = openWindows();
    if (windows.isEmpty()) {
        return;
    }
    m_windowListActions.append(m_windowMenu->addSeparator());
    int n = 0;
    for (QWidget* w : windows) {
        ++n;
        QString title = w->windowTitle();
        // The "&" is doubled so that an ampersand in a title shows as itself instead of marking an
        // access key.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Access digits run 1 to 9 and then 0: the tenth window gets "&0", and the eleventh gets
        // "&1" again.
        QAction* a = m_windowMenu->addAction(QLatin1Char('&') + QString::number(n % 10) +
                                             QLatin1Char(' ') + title);
        // Guarded so that choosing the entry of a window deleted since does nothing.
        QPointer<QWidget> target(w);
        connect(a, &QAction::triggered, this, [target] {
            if (target) {
                target->showNormal();
                target->raise();
                target->activateWindow();
            }
        });
        m_windowListActions.append(a);
    }
}

void MainFrame::openAbout() {
    // Pointers to About windows already deleted are pruned first, so the list does not grow with
    // each opening.
    m_abouts.removeAll(nullptr);
    m_abouts.append(AboutWindow::open(m_services));
}

void MainFrame::printerSetup() {
    // Created once and kept, so the printer chosen in one setup carries over to the next.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>();
    }
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setObjectName(QStringLiteral("PrinterSetup"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setWindowTitle(QStringLiteral("Printer Setup"));
    // open() returns at once; WA_DeleteOnClose deletes the dialog when it closes, while the
    // printer stays.
    dialog->open();
}

void MainFrame::tileWindows() {
    const QList<QWidget*> windows = openWindows();
    if (windows.isEmpty()) {
        return;
    }
    // Side by side over the frame, in as square a grid as the number allows.
    const QRect area = geometry();
    // With 5 windows there are ceil(sqrt 5) = 3 columns and (5 + 2) / 3 = 2 rows; window index 4
    // goes to column 1, row 1.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(windows.size()))));
    const int rows = static_cast<int>((windows.size() + columns - 1) / columns);
    for (int i = 0; i < windows.size(); ++i) {
        QWidget* w = windows.at(i);
        w->showNormal();
        const int c = i % columns;
        const int r = i / columns;
        // Only each window's top-left corner is placed in its cell; window sizes stay as they are.
        const QPoint at(area.x() + c * area.width() / columns, area.y() + r * area.height() / rows);
        w->move(at);
        w->raise();
    }
}

void MainFrame::cascadeWindows() {
    const QList<QWidget*> windows = openWindows();
    const QPoint origin = geometry().topLeft();
    // Each window steps 14 vertical dialog units right and down from the frame's corner, in
    // openWindows order.
    const int step = platform::ui::DialogUnits::standard().y(14);
    for (int i = 0; i < windows.size(); ++i) {
        QWidget* w = windows.at(i);
        w->showNormal();
        w->move(origin + QPoint(step * i, step * i));
        w->raise();
    }
}

void MainFrame::arrangeIcons() {
    // Minimized windows are the desktop's to arrange; the frame has no icons of its own.
}

void MainFrame::closeFrame() {
    close();
}

void MainFrame::setWorkWindowOpen(bool open) {
    // Only the bar's own actions are switched, which also disables the drop-down menus they open.
    for (QAction* a : menuBar()->actions()) {
        a->setEnabled(!open);
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // While a working window is open, the close is refused and the frame stays.
    if (m_presenter.workWindowOpen()) {
        event->ignore();  // the working window closes first
        return;
    }
    // Every other open window (help, About windows, dialogs) is closed before the frame accepts.
    for (QWidget* w : openWindows()) {
        w->close();
    }
    event->accept();
}

}  // namespace shell::ui
