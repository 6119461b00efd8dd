/*
 * A ProgramWindow child supplies the dialog's title prefix, stored position, help key, font and
 * icon, so run() and open() only restore the position before showing.
 */
#include "program_dialog.h"

#include "shell/ui/program_window.h"

namespace shell::ui {

ProgramDialog::ProgramDialog(const shell::WindowInfo& info, core::WindowServices& services,
                             bool resizable, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_program(new ProgramWindow(this, info, services, resizable)),
      m_form(this) {
    setObjectName(info.section.toString());
    // The size grip and maximize button appear only for resizable dialogs, which are also the ones
    // whose size is stored.
    setSizeGripEnabled(resizable);
    // The windows of this program have no "What's this?" button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (resizable) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    }
}

int ProgramDialog::run() {
    m_program->restorePlacement();
    return exec();
}

void ProgramDialog::open() {
    m_program->restorePlacement();
    QDialog::open();
}

}  // namespace shell::ui
