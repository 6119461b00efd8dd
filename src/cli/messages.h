#pragma once
// The texts the command line shows about its own arguments and its own output, exactly as the
// user sees them; the texts of what a command does are those of its subsystem.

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

// The wind rose command.
inline const QString kGeefStationEnPng =
    QStringLiteral("Geef --station Eindhoven|Schiphol en --png BESTAND.png.");
// %1 the value given.
inline const QString kMeteoOnbekend = QStringLiteral(
    "--meteo kent alleen 1995-1999 (synthetisch) en 2011-2020 "
    "(KNMI, gemeten), niet \"%1\".");
// %1 the picture's path as given.
inline const QString kPlaatjeNietGeschreven =
    QStringLiteral("Het plaatje kan niet worden geschreven: %1");
// The figures' first column and the lines below them: %1 calm, %2 variable in per cent, %3 the
// valid hours.
inline const QString kSector = QStringLiteral("Sector");
inline const QString kWindstilVeranderlijk =
    QStringLiteral("Windstil\t%1\nVeranderlijk\t%2\nGeldige uren\t%3\n");

}  // namespace cli::text
