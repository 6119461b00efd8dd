// Draws the main frame and the About window into PNG files in the given folder, for looking at
// them without a screen: vv_shell_snapshot <folder>.

#include "platform/busy_cursor.h"
#include "platform/ui/core/help.h"
#include "platform/ui/dialog_units.h"
#include "shell/ui/about_window.h"
#include "shell/ui/main_frame.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The design font makes dialog-unit sizes come out as in the frame tests.
    QApplication::setFont(platform::ui::DialogUnits::designFont());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    // The settings go to a temporary folder, so a snapshot run never reads or writes a real
    // settings file.
    platform::SettingsFile settings(dir.filePath(QStringLiteral("snapshot.INI")));
    platform::RecordingSink messages;
    platform::RecordingBusyCursor busy;
    platform::ui::core::RecordingHelp help;
    shell::ui::core::WindowServices services{messages, busy, help, settings};
    shell::ui::core::WorkWindows windows;
    shell::ui::MainFrame frame(services, windows);
    frame.move(20, 20);
    frame.show();
    shell::ui::AboutWindow* about = shell::ui::AboutWindow::open(services);
    about->move(frame.geometry().center() - about->rect().center());
    int status = 0;
    // The 300 ms delay lets both windows be laid out and painted before they are grabbed. The
    // status bar is given the status tip of the second bar command, so that text appears in the
    // picture.
    QTimer::singleShot(300, [&] {
        frame.statusBar()->showMessage(frame.menuBar()->actions().at(1)->statusTip());
        // Bit 1 of the exit status means the frame picture could not be saved, bit 2 the About
        // picture.
        status |= frame.grab().save(folder + QStringLiteral("/frame.png")) ? 0 : 1;
        status |= about->grab().save(folder + QStringLiteral("/about.png")) ? 0 : 2;
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
