#pragma once
// The texts the definitions show, exactly as the user sees them.

#include <QString>

namespace definitions {

// Caption of every range message of the emission-point and sensitive-location forms.
inline const QString kRangeCaption = QStringLiteral("Fout in invoerbereik");
// The range messages, in the order the fields are checked.
inline const QString kXNietTussen = QStringLiteral("X Coord. niet tussen 0 en 281800");
inline const QString kYNietTussen = QStringLiteral("Y Coord. niet tussen 300000 en 625000");
inline const QString kGebouwhoogteNietTussen =
    QStringLiteral("Gem. Gebouwhoogte niet tussen 0 en 100");
inline const QString kHoogteNietTussen = QStringLiteral("EP Hoogte niet tussen 0 en 100");
inline const QString kBinnendiameterNietTussen =
    QStringLiteral("EP Binnendiameter niet tussen 0,1 en 99");
inline const QString kUittreeNietTussen = QStringLiteral("EP Uittree niet tussen 0,1 en 10");
inline const QString kAanvraagNietTussen = QStringLiteral("E aanvraag niet tussen 0 en 1500000");

// Shown when an emission point or sensitive location is to be added while no company is there
// to own it.
inline const QString kNoCompanyText =
    QStringLiteral("Er is geen bedrijf gekozen. Voeg eerst een bedrijf toe.");

// The company copy could not store the company itself; followed directly by the driver's text.
inline const QString kKopieMislukt = QStringLiteral("Opslaan kopie gebiedgegevens mislukt; error:");

}  // namespace definitions
