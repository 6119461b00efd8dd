// The program: start-up, the main frame until it closes, shutdown.

#include "calculation/window/ui/berekenen_window.h"
#include "definitions/forms.h"
#include "definitions/ui/definities_window.h"
#include "platform/clock.h"
#include "platform/model_library.h"
#include "platform/ui/busy_cursor_widget.h"
#include "platform/ui/message_box.h"
#include "presentation/ui/bubble_chart_host.h"
#include "presentation/viewer/ui/bekijken_window.h"
#include "shell/glo.h"
#include "shell/startup.h"
#include "shell/ui/application.h"
#include "shell/ui/help_window.h"
#include "shell/ui/main_frame.h"
#include "store/dictionary.h"

#include <QApplication>
#include <optional>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    shell::ui::setUpApplication();

    platform::ui::MessageBoxSink messages;
    platform::ui::OverrideBusyCursor busy;
    shell::ui::HelpWindow help;
    shell::Glo glo;
    shell::Shell program(glo, messages);
    try {
        shell::startUp(program);
        shell::ui::core::WindowServices services{messages, busy, help, *program.settings};
        // The working windows are plugged in here as they come; until then their menu entries
        // say that they are not there yet.
        shell::ui::core::WorkWindows windows;
        // The record store of this thread, made once the home directory is known. Its messages
        // pass a sink that lets the forms lengthen "Record Was Not Updated".
        definitions::RecordMessageSink storeMessages(messages);
        platform::ErrorManager storeErrors(storeMessages);
        platform::SystemClock clock;
        std::optional<store::Dictionary> dictionary;
        windows.set(shell::ui::core::WorkWindow::Definities, [&] {
            if (!dictionary) {
                dictionary.emplace(glo.homeDir, storeErrors);
            }
            definitions::ui::runDefinities({*dictionary, messages, busy, *program.settings, clock,
                                            definitions::FormHistory::ofThisThread()},
                                           services);
        });
        // The model library is bound once; without it "&Start berekenen" says why.
        platform::ModelLibrary model;
        (void)model.load();
        presentation::DesktopOpener opener;
        windows.set(shell::ui::core::WorkWindow::Berekenen, [&] {
            if (!dictionary) {
                dictionary.emplace(glo.homeDir, storeErrors);
            }
            std::function<int32_t(int32_t*)> ping;
            if (model.isLoaded()) {
                ping = model.ping();
            }
            calculation::window::ui::runBerekenen(
                {*dictionary, messages, busy, clock, calculation::calculationPaths(glo), ping,
                 model.errorText()},
                services, opener);
        });
        windows.set(shell::ui::core::WorkWindow::Bekijken, [&] {
            if (!dictionary) {
                dictionary.emplace(glo.homeDir, storeErrors);
            }
            presentation::viewer::ui::runBekijken({*dictionary, messages, busy, clock}, services,
                                                  opener, glo.outputDir);
        });
        shell::ui::MainFrame frame(services, windows);
        frame.restorePlacement();
        frame.show();
        shell::frameStartUp(program);
        const int result = QApplication::exec();
        shell::shutDown(program);
        return result;
    } catch (const platform::FatalError&) {
        // The message has been shown; the program ends.
        shell::shutDown(program);
        return 1;
    }
}
