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

// A change of the settings file that could not be written: the file, then why.
inline QString settingsNotKept(QStringView path, QStringView reason) {
    return QStringLiteral("De instellingen konden niet worden bewaard in|") + path.toString() +
           QStringLiteral("|(") + reason.toString() +
           QStringLiteral(").|Vensterplaatsen en keuzes gelden nu tot het programma sluit.");
}
inline const QString kSettingsTitle = QStringLiteral("Instellingen");

}  // namespace shell::messages
