/*
 * Derives the Input and Output work directories as siblings of the home directory and creates each
 * one when nothing of that name exists. Both are stored in the shared Glo state with a trailing
 * slash. A directory that cannot be created is reported with one OK message, and work goes on.
 */
#include "shell/working_dirs.h"

#include "platform/text.h"
#include "shell/messages.h"

#include <QDir>
#include <QFileInfo>

namespace shell {
namespace {

// True when anything of that name is there, a dangling symbolic link included.
bool nameExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void ensureDir(const QString& path, platform::MessageSink& messages) {
    if (nameExists(path)) {
        return;
    }
    if (!QDir().mkdir(path)) {
        platform::Message message;
        message.text = messages::workDirNotCreated(platform::trimRight(path));
        message.buttons = platform::Ok;
        message.defaultButton = platform::Ok;
        messages.show(message);
    }
}

}  // namespace

QString currentHomeDir() {
    const QString current = QDir::currentPath();
    const QString canonical = QFileInfo(current).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? current : canonical);
}

WorkDirs deriveWorkDirs(QStringView homeDir) {
    // For "/data/app/home" the last slash is at 9, so the parent is "/data/app/" and the result is
    // "/data/app/Input". Without a slash, left(0) is empty and both names stay relative.
    const qsizetype slash = homeDir.lastIndexOf(u'/');
    const QString parent = homeDir.left(slash + 1).toString();  // empty when there is none
    return {parent + QStringLiteral("Input"), parent + QStringLiteral("Output")};
}

void prepareWorkDirs(Glo& glo, platform::MessageSink& messages) {
    const WorkDirs dirs = deriveWorkDirs(glo.homeDir);
    glo.inputDir = dirs.inputDir;
    glo.outputDir = dirs.outputDir;
    ensureDir(glo.inputDir, messages);
    ensureDir(glo.outputDir, messages);
    // The slash is added only after creation, so ensureDir() gets the bare names and later code
    // can append file names directly.
    glo.inputDir += u'/';
    glo.outputDir += u'/';
}

}  // namespace shell
