#pragma once
// The texts the presentation shows, exactly as the user sees them. The report's own texts stand
// with the report.

#include <QString>

namespace presentation::text {

// The chart component could not be made; followed directly by the reason.
inline const QString kGrafischeComponentFout =
    QStringLiteral("Er is een fout opgetreden bij het aanmaken van de grafische component. Fout: ");

}  // namespace presentation::text
