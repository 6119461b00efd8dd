/*
 * Shows the help pages stored in the program's resources in a text browser and tracks which
 * keyword is on screen. showHelp falls back to the contents page when hasPage rejects the keyword,
 * then makes the window transient to the active modal window. An event filter on that window
 * re-attaches the help when it hides, so the help moves down the stack of modal windows.
 */
#include "help_window.h"

#include "platform/ui/dialog_units.h"
#include "platform/ui/keys.h"
#include "shell/ui/artwork.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace shell::ui {

namespace {
// The page name used for the empty keyword; currentKeyword reports it as empty.
const QString kContents = QStringLiteral("index");
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(kTitle);
    setWindowIcon(artwork::applicationIcon());
    setFont(platform::ui::DialogUnits::designFont());
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("?HELPTEXT"));
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    const platform::ui::DialogUnits& du = platform::ui::DialogUnits::standard();
    resize(du.size(300, 260));
    // Links between the pages keep the keyword up to date.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // For a source such as "qrc:/help/GS1.html" the part of the file name before the first dot
        // gives "GS1"; the contents page maps back to an empty keyword.
        const QString page = url.fileName().section(QLatin1Char('.'), 0, 0);
        m_keyword = page == kContents ? QString() : page;
    });
    platform::ui::installHelpKey(this, QString(), *this);
}

QString HelpWindow::pagePath(const QString& keyword) {
    return QStringLiteral(":/help/") + (keyword.isEmpty() ? kContents : keyword) +
           QStringLiteral(".html");
}

bool HelpWindow::hasPage(const QString& keyword) {
    // Keywords are names, never paths.
    for (QChar c : keyword) {
        // Any character other than a letter, digit or underscore rejects the keyword, so "../x" or
        // "a.b" never becomes a path; an empty keyword passes and tests the contents page.
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) {
            return false;
        }
    }
    return QFile::exists(pagePath(keyword));
}

void HelpWindow::showHelp(const QString& keyword) {
    const QString page = hasPage(keyword) ? keyword : QString();
    // pagePath begins with ":/help/", so the "qrc" prefix turns it into a resource URL.
    m_browser->setSource(QUrl(QStringLiteral("qrc") + pagePath(page)));
    m_keyword = page;
    show();
    // Runs after show() because the window handle whose transient parent is set may only exist
    // once the window is shown.
    attachToModal();
    raise();
    activateWindow();
}

void HelpWindow::attachToModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) {
        return;
    }
    // The filter on the previous modal window is dropped, so only the current one reports its
    // hiding.
    if (m_attached != nullptr) {
        m_attached->removeEventFilter(this);
    }
    m_attached = modal;
    QWindow* parent = nullptr;
    if (modal != nullptr) {
        modal->installEventFilter(this);
        parent = modal->window()->windowHandle();
    }
    if (QWindow* own = windowHandle()) {
        own->setTransientParent(parent);
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_attached && event->type() == QEvent::Hide) {
        // The window the help stood over closes: it moves over the modal window under it, once
        // that one is active again.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) {
                attachToModal();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace shell::ui
