#pragma once
// The texts the command line shows about its own arguments, exactly as the user sees them; the
// texts of what a command does are those of its subsystem.

#include <QString>

namespace cli::text {

// Arguments that do not fit the command line's options and commands.
inline const QString kOnbekendeOptie = QStringLiteral("Onbekende optie: %1");
inline const QString kOnbekendeOpdracht = QStringLiteral("Onbekende opdracht: %1");
inline const QString kOptieNietBijOpdracht =
    QStringLiteral("Optie %1 hoort niet bij de opdracht %2.");
inline const QString kOptieTweemaal = QStringLiteral("Optie %1 is meer dan eens gegeven.");
inline const QString kTeWeinigArgumenten = QStringLiteral("Te weinig argumenten voor %1.");
inline const QString kOnverwachtArgument = QStringLiteral("Onverwacht argument: %1");

// A file that a command needs and was not given.
inline const QString kGeefRuwheidsbestand =
    QStringLiteral("Geef het ESRI ASCII-bestand met de ruwheid.");
inline const QString kGeefImportbestand = QStringLiteral("Geef het bestand om te importeren.");

}  // namespace cli::text
