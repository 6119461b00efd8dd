#pragma once
// Loading a company into the result grid, and opening the roughness grid beside the record
// files.

#include "calculation/berekenen.h"
#include "calculation/roughness_grid.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace store {
class Dictionary;
}

namespace calculation {

// One entry of the company drop-down: what choosing it puts into the BEDRIJVEN buffer.
struct CompanyEntry {
    int32_t id = 0;            // BED:ID
    QString naam;              // BED:NAAM
    QString meteo;             // BED:METEO
    int32_t aanmaakdatum = 0;  // BED:AANMAAKDATUM
};

// Puts a company entry into the BEDRIJVEN record buffer.
void putInBuffer(store::Dictionary& dictionary, const CompanyEntry& entry);

// Loads the company whose record is in the BEDRIJVEN buffer (its BED:ID; its name and station
// are kept for the input files) into state: the emission points by BRO:By_Fk and the locations
// by GGL:By_Fk, each read in key order while the link matches; then the bounding box, the order
// (emission points first, each group by identifier), the numbers 1..n and loads 0. BRONNEN and
// GEURGEVLOC must be open. Enables "&Start berekenen" and calls drawBubble.
void getBedrijf(BerekenenState& state, store::Dictionary& dictionary,
                const std::function<void()>& drawBubble = {});

// The roughness grid "Roughness.tps" in the home directory of the dictionary, created empty
// when missing. Fatal errors through the dictionary's error manager (platform::FatalError).
[[nodiscard]] std::unique_ptr<RoughnessGrid> openRoughnessGrid(store::Dictionary& dictionary);

}  // namespace calculation
