// Every window's title as the window system gets it (the X properties WM_NAME and
// _NET_WM_NAME, read back with xprop), exactly as designed: nothing appended by the toolkit.
// Run on an X server of its own (with_xvfb.sh).

#include "all_windows.h"
#include "shell/ui/application.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace {

// The value of a text property of an X window, as xprop prints it: name = "value".
QString xProperty(WId window, const char* name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000)) {
        return QStringLiteral("<xprop did not answer>");
    }
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = out.indexOf(u'"');
    if (open < 0 || !out.endsWith(u'"')) {
        return QStringLiteral("<no %1: %2>").arg(QString::fromLatin1(name), out);
    }
    QString value = out.mid(open + 1, out.size() - open - 2);
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return value;
}

}  // namespace

class TestTitles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server (run through with_xvfb.sh)");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
            QSKIP("xprop is not installed");
        }
        shell::ui::setUpApplication();
    }

    void everyWindowCarriesExactlyItsTitle() {
        QStringList seen;
        testing_windows::forEveryWindow(
            [&](QWidget& window, const QString& name, const QString& title) {
                QCOMPARE(window.windowTitle(), title);
                const WId id = window.winId();
                QCoreApplication::processEvents();
                for (const char* property_ : {"_NET_WM_NAME", "WM_NAME"}) {
                    QVERIFY2(xProperty(id, property_) == title,
                             qPrintable(name + QStringLiteral(": ") +
                                        QString::fromLatin1(property_) + QStringLiteral(" is \"") +
                                        xProperty(id, property_) + QStringLiteral("\"")));
                }
                seen << name;
            });
        QCOMPARE(seen.size(), 12);
    }
};

QTEST_MAIN(TestTitles)
#include "test_titles.moc"
