// Screenshots of every window and form for a look at them on a real desktop: each window at its
// normal size, at its minimum size and maximized, the whole screen taken with ImageMagick's
// `import` into the folder given: vv_window_shots <folder>. Run it on an X server with a window
// manager.

#include "all_windows.h"
#include "shell/ui/application.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace {

void shoot(const QString& path) {
    QTest::qWait(400);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), path});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    shell::ui::setUpApplication();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    int n = 0;
    testing_windows::forEveryWindow([&](QWidget& window, const QString& name, const QString&) {
        ++n;
        QString file = name;
        file.replace(u' ', u'_');
        const QString stem = QStringLiteral("%1_%2").arg(n, 2, 10, QLatin1Char('0')).arg(file);
        shoot(folder.filePath(stem + QStringLiteral(".png")));
        if (window.maximumWidth() > window.minimumWidth()) {
            const QSize normal = window.size();
            window.resize(window.minimumSize());
            shoot(folder.filePath(stem + QStringLiteral("_min.png")));
            window.resize(normal);
            window.showMaximized();
            shoot(folder.filePath(stem + QStringLiteral("_max.png")));
            window.showNormal();
        }
    });
    return 0;
}
