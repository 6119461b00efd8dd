#pragma once
// The texts that start-up shows, exactly as the user sees them ("|" is a line break).

#include <QString>
#include <QStringView>

namespace shell::messages {

// A working directory that could not be created; the path is put between the parentheses.
inline QString workDirNotCreated(QStringView path) {
    return QStringLiteral("Kan de werkdirectory (") + path.toString() +
           QStringLiteral(") niet aanmaken!");
}

}  // namespace shell::messages
