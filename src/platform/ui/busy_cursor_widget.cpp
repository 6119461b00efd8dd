/*
 * Sets the application's wait cursor on the first nested begin() and restores it when the matching
 * last end() arrives.
 */
#include "busy_cursor_widget.h"

#include <QApplication>
#include <QCursor>

namespace platform::ui {

// Ends each begin still open, so destroying the counter never leaves the cursor on screen.
OverrideBusyCursor::~OverrideBusyCursor() {
    while (m_depth > 0) {
        end();
    }
}

void OverrideBusyCursor::begin() {
    if (m_depth++ == 0) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void OverrideBusyCursor::end() {
    if (m_depth > 0 && --m_depth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace platform::ui
