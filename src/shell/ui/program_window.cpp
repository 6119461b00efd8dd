/*
 * Gives a top-level widget the program's shared window behaviour through an event filter. The
 * first Show prefixes the title and fits the texts, and the Hide that leaves the window invisible
 * saves its placement. restorePlacement, called before showing, reads the settings section through
 * shell::restorePlacement and changes the window only when the result differs from its current
 * state.
 */
#include "program_window.h"

#include "platform/ui/dialog_units.h"
#include "platform/ui/fit_texts.h"
#include "platform/ui/keys.h"
#include "shell/ui/artwork.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace shell::ui {

ProgramWindow::ProgramWindow(QWidget* window, const shell::WindowInfo& info,
                             core::WindowServices& services, bool resizable)
    : QObject(window),
      m_window(window),
      m_info(info),
      m_services(services),
      m_resizable(resizable) {
    window->setFont(platform::ui::DialogUnits::designFont());
    window->setWindowIcon(artwork::applicationIcon());
    window->installEventFilter(this);
    platform::ui::installHelpKey(window, m_info.helpKeyword.toString(), m_services.help);
}

shell::WindowPlacement ProgramWindow::placement() const {
    shell::WindowPlacement p;
    if (!m_window) {
        return p;
    }
    // While the window is maximized or minimized, its normal geometry is taken, so the stored size
    // is the one the window returns to.
    const QRect g = m_window->isMaximized() || m_window->isMinimized() ? m_window->normalGeometry()
                                                                       : m_window->geometry();
    p.x = g.x();
    p.y = g.y();
    p.width = g.width();
    p.height = g.height();
    p.maximized = m_window->windowState().testFlag(Qt::WindowMaximized);
    p.minimized = m_window->windowState().testFlag(Qt::WindowMinimized);
    p.resizable = m_resizable;
    return p;
}

void ProgramWindow::applyPlacement(const shell::WindowPlacement& p) {
    const QRect now = m_window->geometry();
    // A window that is not resizable keeps its current size and only moves; an invalid or empty
    // stored size also falls back to the current one, and the result never goes below the minimum
    // size.
    QSize size = m_resizable ? QSize(p.width, p.height) : now.size();
    if (!size.isValid() || size.isEmpty()) {
        size = now.size();
    }
    size = size.expandedTo(m_window->minimumSize());
    QRect target(QPoint(p.x, p.y), size);
    // A position stored on a screen that is no longer there (or edited by hand) must not put
    // the window where nobody can reach it: then it opens on the primary screen.
    if (QGuiApplication::screenAt(target.topLeft() + QPoint(20, 20)) == nullptr &&
        QGuiApplication::screenAt(target.center()) == nullptr) {
        // When neither a point 20 pixels inside the window nor its centre is on any screen, the
        // window is shrunk to the primary screen's available area and moved to that area's
        // top-left corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            target.setSize(
                target.size().boundedTo(area.size()).expandedTo(m_window->minimumSize()));
            target.moveTopLeft(area.topLeft());
        }
    }
    if (target != now) {
        m_window->setGeometry(target);
    }
    // The stored state replaces only the maximized and minimized flags; the window's other state
    // flags are kept.
    Qt::WindowStates state = m_window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (p.maximized) {
        state |= Qt::WindowMaximized;
    }
    if (p.minimized) {
        state |= Qt::WindowMinimized;
    }
    m_window->setWindowState(state);
}

void ProgramWindow::restorePlacement() {
    if (!m_window) {
        return;
    }
    const shell::WindowPlacement opened = placement();
    const shell::WindowPlacement restored =
        shell::restorePlacement(m_services.settings, m_info.section, opened);
    // A window whose stored placement equals its current one is left untouched, which includes a
    // section with no usable Maximize key.
    const bool same = restored.x == opened.x && restored.y == opened.y &&
                      restored.width == opened.width && restored.height == opened.height &&
                      restored.maximized == opened.maximized &&
                      restored.minimized == opened.minimized;
    if (!same) {
        applyPlacement(restored);
    }
}

void ProgramWindow::savePlacement() {
    if (m_window) {
        if (!shell::savePlacement(m_services.settings, m_info.section, placement())) {
            // A failed write is reported through tellSettingsNotKept, which warns only once per
            // settings file.
            shell::tellSettingsNotKept(m_services.settings, m_services.messages);
        }
    }
}

bool ProgramWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
            case QEvent::Show:
                if (!m_opened) {
                    m_opened = true;
                    m_window->setWindowTitle(
                        shell::windowTitle(m_info.id, m_window->windowTitle()));
                    // Laid out in units of the design font; the system font may be wider.
                    platform::ui::fitTexts(m_window);
                }
                break;
            case QEvent::Hide:
                // Hidden for good (closed, or a dialog that is done); a minimized window stays
                // visible.
                if (m_opened && !m_window->isVisible()) {
                    savePlacement();
                    m_opened = false;
                }
                break;
            default:
                break;
        }
    }
    // The event is never consumed; the window handles it as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace shell::ui
