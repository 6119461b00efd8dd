/*
 * Sets the application name, the default font from DialogUnits::designFont and the window icon for
 * every window made afterwards.
 */
#include "shell/ui/application.h"

#include "platform/ui/dialog_units.h"
#include "shell/ui/artwork.h"

#include <QApplication>

namespace shell::ui {

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vaduvevedu"));
    QApplication::setFont(platform::ui::DialogUnits::designFont());
    QApplication::setWindowIcon(artwork::applicationIcon());
}

}  // namespace shell::ui
