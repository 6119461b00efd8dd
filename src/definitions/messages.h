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

// The proposed name of a company copy: this, then the source's name.
inline const QString kKopieVan = QStringLiteral("Kopie van ");

// The captions of the three forms, for an insert and for a change.
inline const QString kToevoegenBedrijf = QStringLiteral("Toevoegen van een bedrijf");
inline const QString kWijzigenBedrijf = QStringLiteral("Wijzigen van een bedrijf");
inline const QString kToevoegenBron = QStringLiteral("Toevoegen van een Bron");
inline const QString kWijzigenBron = QStringLiteral("Wijzigen van een Bron");
inline const QString kToevoegenGgl = QStringLiteral("Toevoegen van een GGL");
inline const QString kWijzigenGgl = QStringLiteral("Wijzigen van een GGL");

// Importing and exporting companies as JSON. A message about one item starts with the item
// ("Bedrijf 2 (Jansen), bron 1 (EP1)") and ": "; %1 of a key text is the key.
inline const QString kImporteren = QStringLiteral("Importeren");
inline const QString kExporteren = QStringLiteral("Exporteren");
inline const QString kGeenJson = QStringLiteral("Het bestand is geen geldige JSON (teken %1): %2");
inline const QString kGeenLijstBedrijven =
    QStringLiteral("Het bestand heeft geen lijst \"bedrijven\".");
inline const QString kItemBedrijf = QStringLiteral("Bedrijf %1");
inline const QString kItemBron = QStringLiteral("bron");  // ", bron 1"
inline const QString kItemGgl = QStringLiteral("GGL");    // ", GGL 1"
inline const QString kGeenObject = QStringLiteral("is geen object.");
inline const QString kOnbekendeSleutel =
    QStringLiteral("onbekende sleutel \"%1\"; bekend zijn %2.");
inline const QString kSleutelOntbreekt = QStringLiteral("\"%1\" ontbreekt.");
inline const QString kMoetTekstZijn = QStringLiteral("\"%1\" moet een tekst zijn.");
inline const QString kStuurteken = QStringLiteral(
    "\"%1\" bevat een stuurteken (zoals een regelovergang of tab); dat kan niet in een naam of "
    "label.");
inline const QString kNietOpTeSlaan =
    QStringLiteral("\"%1\" bevat tekens die niet opgeslagen kunnen worden.");
inline const QString kLangerDan = QStringLiteral("\"%1\" is langer dan %2 tekens.");
inline const QString kMoetGetalZijn = QStringLiteral("\"%1\" moet een getal zijn.");
inline const QString kMoetGeheelGetalZijn = QStringLiteral("\"%1\" moet een geheel getal zijn.");
inline const QString kGeenDatum = QStringLiteral("\"%1\" is geen datum (jjjjmmdd).");
inline const QString kMoetLijstZijn = QStringLiteral("\"%1\" moet een lijst zijn.");
inline const QString kAlleenLezen = QStringLiteral(
    "De bedrijfsgegevens kunnen alleen worden gelezen (geen schrijfrechten); er is niets "
    "opgeslagen. (%1)");
inline const QString kInGebruik =
    QStringLiteral("De bedrijfsgegevens zijn in gebruik; er is niets opgeslagen. (%1)");
inline const QString kImportMislukt =
    QStringLiteral("Opslaan is mislukt; er is niets opgeslagen. (%1)");
inline const QString kGeenBedrijfMetId = QStringLiteral("Er is geen bedrijf met ID %1.");

}  // namespace definitions
