#pragma once
// The texts the presentation shows, exactly as the user sees them: those of the report, its
// pictures and its messages. A table's column headers stand with the table.

#include <QString>

namespace presentation::text {

// The chart component could not be made; followed directly by the reason.
inline const QString kGrafischeComponentFout =
    QStringLiteral("Er is een fout opgetreden bij het aanmaken van de grafische component. Fout: ");

// The report's facts, each followed directly by its value.
inline const QString kGegenereerdOp = QStringLiteral("Gegenereerd op: ");
// Between the generation date and the model's version line.
inline const QString kMet = QStringLiteral(" met ");
inline const QString kNaamBerekening = QStringLiteral("Naam van de berekening: ");
inline const QString kGemaaktOp = QStringLiteral("Gemaakt op: ");
inline const QString kRekentijd = QStringLiteral("Rekentijd: ");
inline const QString kNaamBedrijf = QStringLiteral("Naam van het bedrijf: ");
inline const QString kEigenRuwheid = QStringLiteral("Eigen ruwheid: ");
inline const QString kBerekendeRuwheid = QStringLiteral("Berekende ruwheid: ");
// After the roughness.
inline const QString kMeter = QStringLiteral(" m");
inline const QString kMeteoStation = QStringLiteral("Meteo station: ");

// The titles above the report's tables.
inline const QString kBrongegevens = QStringLiteral("Brongegevens: ");
inline const QString kGeurGevoeligeLocaties = QStringLiteral("Geur gevoelige locaties: ");
// Below the locations' table: %1 the locations above their standard, %2 all locations.
inline const QString kLocatiesBovenNorm =
    QStringLiteral("Locaties met een geurbelasting boven de geurnorm: %1 van %2");

// The report's file name when the calculation's name leaves nothing usable.
inline const QString kRapport = QStringLiteral("Rapport");

// Saving and opening the report; a "|" starts a new line of the message. %1 the file's full path,
// %2 the reason.
inline const QString kRapportNietOpgeslagen =
    QStringLiteral("Het rapport kon niet worden opgeslagen als|%1|(%2)");
// %1 the folder, %2 the file's name.
inline const QString kRapportNietGeopend = QStringLiteral(
    "Het rapport is opgeslagen, maar geen tekstverwerker kon het openen.|"
    "Open het bestand zelf met uw tekstverwerker. Het staat in de map|%1|als|%2");
// The reasons a report is not saved.
inline const QString kMapNietGemaakt =
    QStringLiteral("de map bestaat niet en kan niet worden gemaakt");
inline const QString kBestandBestaatAl = QStringLiteral("er bestaat al een bestand met die naam");
// The report of a saved calculation: %1 its identifier.
inline const QString kBerekeningBestaatNiet = QStringLiteral("Berekening %1 bestaat niet.");

// The contours: a level and its area, each after its number.
inline const QString kOuEPerM3 = QStringLiteral(" ouE/m3");
inline const QString kHectare = QStringLiteral(" ha");
// %1 columns, %2 rows, %3 the spacing in metres.
inline const QString kRooster = QStringLiteral("Rooster %1 × %2 punten, stap %3 m");
// The extent in metres: %1 - %2 west to east, %3 - %4 south to north.
inline const QString kBereik = QStringLiteral("X %1 – %2, Y %3 – %4");
// After the grid and its extent on the report's contour page.
inline const QString kMeterRd = QStringLiteral(" (m, RD)");
// The legend's title and its scale bar: %1 the bar's length in metres.
inline const QString kGeurcontouren = QStringLiteral("Geurcontouren");
inline const QString kSchaalMeter = QStringLiteral("%1 m");

// The wind rose's picture.
inline const QString kWindsnelheid = QStringLiteral("Windsnelheid");
inline const QString kRichtingWind = QStringLiteral("Richting waar de wind vandaan komt");
// After a percentage.
inline const QString kProcent = QStringLiteral(" %");
// %1 calm and %2 variable in per cent, %3 the valid hours.
inline const QString kWindstilVeranderlijk =
    QStringLiteral("Windstil: %1   Veranderlijk: %2   Geldige uren: %3");
// %1 the picture's full path.
inline const QString kWindroosNietGeschreven =
    QStringLiteral("Het plaatje van de windroos kan niet worden geschreven: %1");

// The chart component failed without saying why.
inline const QString kOnbekendeFout = QStringLiteral("onbekende fout");

}  // namespace presentation::text
