#pragma once
// What the command line shows of a calculation and of saved calculations: the data behind
// "calc", "saved list", "saved show" and "saved delete", as rows and texts. The command line
// only parses its options, calls these and prints.

#include "calculation/berekenen.h"
#include "calculation/grid_calculation.h"
#include "calculation/point_list.h"
#include "calculation/saved.h"
#include "calculation/saving.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace store {
class Dictionary;
enum class DeleteResult;
}  // namespace store

namespace calculation {

struct CalcRequest {
    int32_t bedId = 0;
    std::optional<double> eigenRuwheid;  // given: the user's own roughness
    std::optional<QString> saveName;     // given: save the calculation under this name
    MeteoChoice meteo = MeteoChoice::Synthetic1995;
    // Given: the contour map too, after a successful calculation, with these levels (empty: the
    // default levels and the standards of the locations) and the model's grid entry point.
    std::optional<GridRequest> grid;
    std::vector<double> levels;
    PingGrid pingGrid;
};

struct CalcOutcome {
    bool companyFound = false;
    StartResult result = StartResult::Calculated;
    BerekenenState state;
    int32_t berId = 0;  // the saved calculation, 0 when none was saved
    FrozenCopy frozen;
    std::optional<GridOutcome> grid;  // when asked for and the calculation succeeded
};

// "calc": fetches the company, loads it (getBedrijf), runs the "&Start berekenen" handling with
// the own roughness when given, and saves it as "&Berekeningen bewaren" would when a name is
// given and saving is possible after the run. Opens the company files for the time it works;
// services.grid must be open. Messages go to services.messages.
[[nodiscard]] CalcOutcome runCalc(store::Dictionary& dictionary, BerekenenServices& services,
                                  const CalcRequest& request);
// The point list after the run, then the roughness used (and whether own or derived), the
// version line, the weather in words with the KNMI's attribution for measured data, and the run
// time; "BER:ID n" as the last line when saved. The warnings (stateWarnings) are not in it: the
// command line says them on stderr.
[[nodiscard]] QString calcText(const CalcOutcome& outcome);
[[nodiscard]] QJsonObject calcJson(const CalcOutcome& outcome);

// The grid in words: its nodes, spacing and extent, the highest load and where it lies, and the
// area inside each level's contour.
[[nodiscard]] QString gridText(const OdourGrid& grid, const ContourMap& contours);

// Whether a company with this identifier exists.
[[nodiscard]] bool companyExists(store::Dictionary& dictionary, int32_t bedId);

// One line per calculation, tab-separated: BER:ID, name, date dd-mm-yyyy, time hh:mm:ss.
[[nodiscard]] QString savedListText(const std::vector<SavedCalculation>& list);

// The calculation's facts (with the weather it used and its warnings; `gridSynthetic`: the
// roughness grid is recorded as synthetic) and its rows as the viewer's point list shows them.
[[nodiscard]] QString savedShowText(const SavedCalculation& saved, const Gridq& gridq,
                                    bool gridSynthetic = false);

}  // namespace calculation
