#include "shell/ui/application.h"

#include "platform/ui/dialog_units.h"
#include "shell/ui/artwork.h"

#include <QApplication>

namespace ui {

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vaduvevedu"));
    QApplication::setFont(DialogUnits::designFont());
    QApplication::setWindowIcon(artwork::applicationIcon());
}

}  // namespace ui
