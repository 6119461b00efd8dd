#pragma once
// The weather controls that the Calculation window and the viewer share: below the point list the
// version line of the run or saved calculation (with the KNMI's attribution for measured data)
// and, in red, the warnings of synthetic weather or a synthetic roughness grid; in the
// Calculation window also the drop-down "Meteo:" with the two choices of weather.

#include "platform/ui/form_builder.h"

#include <QStringList>

class QComboBox;
class QLabel;

namespace calculation::ui {

inline constexpr int kWarningColor = 0x0000FF;  // red, as 0x00BBGGRR

// Makes "?VERSIENRREGEL" and "?WAARSCHUWINGEN" in `lines` (the version line above the warnings)
// and, when `meteo` is given, the prompt "Meteo:" and the drop-down "?METEO" in `choice`.
void buildMeteoControls(platform::ui::FormBuilder& form, platform::ui::Place lines,
                        platform::ui::Place choice, QLabel*& versie, QLabel*& warnings,
                        QComboBox** meteo = nullptr);
// Shows a version text and its warnings; the warnings' label is hidden while there are none.
void showVersion(QLabel* versie, QLabel* warnings, const QString& versionText,
                 const QStringList& warningList);

}  // namespace calculation::ui
