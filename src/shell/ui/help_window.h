#pragma once
// The help window: the program's Dutch help text, one page per help keyword, shipped inside the
// program. One window serves the whole program; asking for help brings it to the front on the
// page of the keyword (the table of contents for an empty or unknown keyword). It is not modal:
// the window that asked stays usable. The working windows and forms run modally; help asked for
// while one of them is open stands over it as its transient window, which its modality does not
// block, so that the help can be scrolled, followed and closed while that window stays open.

#include "platform/ui/core/help.h"

#include <QPointer>
#include <QWidget>

class QTextBrowser;

namespace shell::ui {

class HelpWindow : public QWidget, public platform::ui::core::HelpService {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Help bij V-Wolkan Vaduvevedu");

    explicit HelpWindow(QWidget* parent = nullptr);

    void showHelp(const QString& keyword) override;

    // The keyword whose page is shown; empty for the table of contents.
    [[nodiscard]] QString currentKeyword() const { return m_keyword; }
    [[nodiscard]] QTextBrowser* browser() const { return m_browser; }

    // The page of a keyword inside the program ("qrc:/help/GS1.html"); whether it is there.
    [[nodiscard]] static QString pagePath(const QString& keyword);
    [[nodiscard]] static bool hasPage(const QString& keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stands over the modal window that is active now, or on its own when there is none.
    void attachToModal();

    QTextBrowser* m_browser;
    QString m_keyword;
    QPointer<QWidget> m_attached;  // the modal window the help stands over
};

}  // namespace shell::ui
