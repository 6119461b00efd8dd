#pragma once
// The texts a calculation shows, exactly as the user sees them. All are shown without caption
// and with an OK button unless stated otherwise.

#include <QString>

namespace calculation::text {

// The prompt of the roughness field: derived from the grid, or the user's own.
inline const QString kBerekendeRuwheid = QStringLiteral("Berekende ruwheid:");
inline const QString kEigenRuwheid = QStringLiteral("Eigen ruwheid:");
inline const QString kXNietTussen = QStringLiteral("X waarde niet tussen 0 en 281800");
inline const QString kYNietTussen = QStringLiteral("Y waarde niet tussen 300000 en 625000");
inline const QString kXLinksonder = QStringLiteral("X waarde linksonder ");
inline const QString kXRechtsboven = QStringLiteral(" > X waarde rechtsboven ");
inline const QString kYLinksonder = QStringLiteral("Y waarde linksonder ");
inline const QString kYRechtsboven = QStringLiteral(" > Y waarde rechtsboven ");
inline const QString kOnvolledigX = QStringLiteral("Onvolledig Ruwheidsbestand voor X:");
inline const QString kOnvolledigY = QStringLiteral(" Y:");
inline const QString kRuwheidNietTussen =
    QStringLiteral("Ruwheid niet tussen 0.03 en 1, kontroleer uw instellingen en begin opnieuw!");
// Preceded by the time "hh:mm:ss" and followed by the model's return code.
inline const QString kSimulatieNietGoed = QStringLiteral(
    " Simulatie niet goed beeindigd, kontroleer uw instellingen en begin opnieuw! code:");
// Followed directly by the driver's error text.
inline const QString kOpslaanMislukt =
    QStringLiteral("Opslaan berekening gebiedgegevens mislukt; error:");

// The working directories: %1 the input directory, %2 seconds waited or the driver's text.
inline const QString kWachtOpWerkdirectory = QStringLiteral(
    "Een andere berekening gebruikt de werkdirectory %1; wacht tot die klaar is "
    "(ten hoogste %2 seconden).");
inline const QString kWerkdirectoryBezet = QStringLiteral(
    "Een andere berekening gebruikt de werkdirectory %1 al %2 seconden; deze berekening is niet "
    "uitgevoerd. Probeer het later opnieuw.");
inline const QString kWerkdirectoryNietVast = QStringLiteral(
    "De werkdirectory %1 kan niet voor deze berekening worden vastgelegd: %2. De berekening is "
    "niet uitgevoerd.");
// An input file that could not be removed or written: %1 its full path, %2 the driver's text.
inline const QString kInvoerNietGeschreven = QStringLiteral(
    "Het invoerbestand %1 kan niet worden geschreven: %2. Het rekenmodel is niet gestart; de "
    "berekening is niet uitgevoerd.");
// Results that are not used: %1 the results file's full path, %2 the row's number.
inline const QString kResultatenNietVanDezeRun = QStringLiteral(
    "Het resultatenbestand %1 is niet door deze berekening geschreven; de resultaten worden niet "
    "gebruikt.");
inline const QString kBelastingOnleesbaar = QStringLiteral(
    "In het resultatenbestand %1 is de geurbelasting van punt %2 geen getal; de resultaten worden "
    "niet gebruikt.");
inline const QString kGeenBelasting = QStringLiteral(
    "Het resultatenbestand %1 geeft geen geurbelasting voor punt %2; de resultaten worden niet "
    "gebruikt.");

// The company changed under a save: %1 its name, %2 its identifier.
inline const QString kBedrijfVerdwenen = QStringLiteral(
    "Het bedrijf %1 (ID %2) bestaat niet meer of is inmiddels een ander bedrijf; de berekening is "
    "niet bewaard.");
// A save with rows left out: %1 BER:ID, %2 the rows.
inline const QString kOnvolledigBewaard =
    QStringLiteral("Berekening %1 is bewaard zonder deze punten: %2.");

// Contour levels and contours.
inline const QString kNiveauNietPositief =
    QStringLiteral("Een niveau moet groter dan 0 ouE/m3 zijn (gegeven: %1).");
inline const QString kGeenNiveaus = QStringLiteral("Er zijn geen niveaus opgegeven.");
inline const QString kContourenNietBerekend =
    QStringLiteral("De contouren kunnen niet worden berekend: %1");

// The GIS export.
inline const QString kBestandNietGeschreven =
    QStringLiteral("Het bestand %1 kan niet worden geschreven: %2");
inline const QString kOnbekendFormaat =
    QStringLiteral("Onbekend formaat voor %1: kies .gpkg, .geojson, .shp, .kml, .tif of .asc.");

// Importing a roughness raster.
inline const QString kRasterNietGeopend =
    QStringLiteral("Het rasterbestand %1 kan niet worden geopend: %2.");
inline const QString kSynthetischGeschreven =
    QStringLiteral("Synthetisch ruwheidsbestand geschreven: %1 cellen in %2.");

// The roughness file.
inline const QString kRuwheidNietGeschreven =
    QStringLiteral("Het ruwheidsbestand %1 kon niet worden geschreven: %2.");

// The receptor grid.
inline const QString kGeenBedrijfGeladen = QStringLiteral(
    "Er is geen bedrijf geladen: kies eerst een bedrijf met bronnen of geurgevoelige locaties.");
inline const QString kStapBuitenGrenzen =
    QStringLiteral("De stap van het rooster moet tussen %1 en %2 m liggen (gegeven: %3 m).");
inline const QString kMargeBuitenGrenzen =
    QStringLiteral("De marge rond het bedrijf moet tussen 0 en %1 m liggen (gegeven: %2 m).");
inline const QString kTeVeelPunten = QStringLiteral(
    "Het rooster zou %1 punten tellen (%2 × %3); dat is meer dan de grens van %4 punten. Kies een "
    "grotere stap of een kleinere marge.");
inline const QString kRekenroosterOnleesbaar =
    QStringLiteral("Het rekenrooster %1 kan niet worden gelezen: %2");

// The meteorological data file of the wind rose.
inline const QString kMeteoNietLeesbaar =
    QStringLiteral("Het meteobestand %1 kan niet worden gelezen.");
inline const QString kMeteoOnleesbaar = QStringLiteral("Het meteobestand %1 is onleesbaar: %2");
inline const QString kMeteoGeenUren =
    QStringLiteral("Het meteobestand %1 heeft geen geldige uren in %2-%3.");
inline const QString kOnbekendStation =
    QStringLiteral("Onbekend meteostation \"%1\" (Eindhoven of Schiphol).");
inline const QString kMeteoNietGevonden =
    QStringLiteral("Het meteobestand %1 is niet gevonden in %2.");
inline const QString kGeenMeteoInVersie =
    QStringLiteral("De versieregel noemt geen meegeleverd meteobestand.");

// The status line of the Calculation window.
inline const QString kStatusBerekend = QStringLiteral("Berekend om %1 in %2 met ruwheid %3.");
inline const QString kStatusRuwheidBuiten =
    QStringLiteral("Niet berekend: ruwheid %1 ligt niet tussen 0,03 en 1.");
inline const QString kStatusMislukt = QStringLiteral("Berekening mislukt om %1 (code %2).");
inline const QString kStatusGeenModel =
    QStringLiteral("Niet berekend: het rekenmodel is niet geladen.");
inline const QString kStatusLoopt = QStringLiteral("Niet berekend: er loopt al een berekening.");
inline const QString kStatusGeenInvoer =
    QStringLiteral("Niet berekend: de invoerbestanden zijn niet geschreven.");
inline const QString kStatusGeenResultaten =
    QStringLiteral("Berekening mislukt om %1: geen bruikbare resultaten.");
inline const QString kStatusBewaard = QStringLiteral("Bewaard als \"%1\" om %2.");
// The map was computed with another roughness or weather than the loads.
inline const QString kStatusBewaardZonderContouren =
    QStringLiteral("Bewaard als \"%1\" om %2, zonder contouren (andere invoer).");
inline const QString kStatusNietBewaard = QStringLiteral("Niet bewaard.");
inline const QString kStatusContouren = QStringLiteral("Contouren berekend in %1 s.");
inline const QString kStatusContourenGeannuleerd = QStringLiteral("Contouren geannuleerd.");
inline const QString kStatusContourenNiet = QStringLiteral("Contouren niet berekend.");

}  // namespace calculation::text
