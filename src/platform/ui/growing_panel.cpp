/*
 * Stretches the controls left of a design right edge as the window grows. Their geometry is
 * recorded once the window is shown. Each layout then scales their horizontal edges by one factor
 * and shares the window's extra height among the registered lists, moving controls below a list
 * down. The event filter lays out on every resize and once after the first show, and laidOut()
 * reports each new right edge.
 */
#include "growing_panel.h"

#include <QEvent>
#include <QSizeGrip>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform::ui {

GrowingPanel::GrowingPanel(QWidget& window, QSize designSize, int designRight)
    : QObject(&window),
      m_window(window),
      m_designSize(designSize),
      m_designRight(designRight),
      m_right(designRight) {
    m_window.installEventFilter(this);
}

GrowingPanel::~GrowingPanel() {
    m_window.removeEventFilter(this);
}

void GrowingPanel::addList(QWidget* list, int heightShare, std::function<int()> wantedWidth) {
    m_lists.push_back(List{list, std::max(0, heightShare), std::move(wantedWidth)});
}

int GrowingPanel::right() const {
    return m_right;
}

// Records every child left of the design right edge, hidden ones included. It widens that edge to
// the rightmost visible child, so a control whose text was widened past it still counts as part of
// the panel.
void GrowingPanel::capture() {
    // Once the window has been shown: by then its texts have been fitted.
    m_controls.clear();
    int right = 0;
    for (QObject* o : m_window.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow() || qobject_cast<QSizeGrip*>(w) != nullptr ||
            w->x() >= m_designRight) {
            continue;
        }
        m_controls.push_back(Control{w, w->geometry()});
        if (!w->isHidden()) {
            right = std::max(right, w->geometry().right() + 1);
        }
    }
    m_designRight = std::max(m_designRight, right);
    m_captured = true;
}

void GrowingPanel::layOut() {
    // The flag stops re-entry while a layout is under way. A hidden window is left alone because
    // its controls are not yet in their fitted places.
    if (m_layingOut || !m_window.isVisible()) {
        return;
    }
    if (!m_captured) {
        capture();
    }
    m_layingOut = true;
    // Wide enough for what the lists want, within the share of the window.
    double scale = 1.0;
    // The largest ratio of wanted to design width wins: a list designed 200 pixels wide that wants
    // 300 asks for 1.5.
    for (const List& l : m_lists) {
        const Control* c = nullptr;
        for (const Control& k : m_controls) {
            if (k.widget == l.widget) {
                c = &k;
            }
        }
        if (c != nullptr && l.wanted && c->design.width() > 0) {
            scale = std::max(scale, static_cast<double>(l.wanted()) / c->design.width());
        }
    }
    double widest = kMaxShare * m_window.width();
    if (m_roomRight) {
        widest = std::min(widest, static_cast<double>(m_window.width() - m_roomRight()));
    }
    const double most = widest / std::max(1, m_designRight);
    // The cap never drops below 1: with a right edge of 400 and 500 pixels of room it is 1.25, so
    // 1.5 becomes 1.25, while a window too narrow for the design keeps scale 1.
    scale = std::min(scale, std::max(1.0, most));
    // The extra height, shared among the lists.
    const int extra = std::max(0, m_window.height() - m_designSize.height());
    int shares = 0;
    for (const List& l : m_lists) {
        shares += l.share;
    }
    // Integer division: 100 extra pixels over shares 1 and 2 give 33 and 66, leaving the odd pixel
    // unused.
    const auto extraOf = [&](const List& l) { return shares > 0 ? extra * l.share / shares : 0; };
    int right = 0;
    for (const Control& c : m_controls) {
        if (!c.widget) {
            continue;
        }
        const QRect d = c.design;
        int down = 0;
        int taller = 0;
        for (const List& l : m_lists) {
            if (l.widget == c.widget) {
                taller = extraOf(l);
                continue;
            }
            const Control* list = nullptr;
            for (const Control& k : m_controls) {
                if (k.widget == l.widget) {
                    list = &k;
                }
            }
            // Below the list: moved down by what the list grows.
            if (list != nullptr && d.top() > list->design.bottom()) {
                down += extraOf(l);
            }
        }
        // Both edges are scaled, not the width, so controls that touched in the design still touch
        // after rounding.
        const int left = static_cast<int>(std::lround(d.left() * scale));
        const int end = static_cast<int>(std::lround((d.right() + 1) * scale));
        const QRect place(left, d.top() + down, std::max(0, end - left), d.height() + taller);
        if (c.widget->geometry() != place) {
            c.widget->setGeometry(place);
        }
        if (!c.widget->isHidden()) {
            right = std::max(right, place.right() + 1);
        }
    }
    m_right = right;
    m_layingOut = false;
    emit laidOut();
}

bool GrowingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        if (event->type() == QEvent::Resize) {
            layOut();
        } else if (event->type() == QEvent::Show) {
            // After the window's own handling of its first showing (its texts fitted).
            QTimer::singleShot(0, this, [this] { layOut(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
