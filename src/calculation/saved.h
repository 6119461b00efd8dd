#pragma once
// Saved calculations: the facts of a BEREKENINGEN record, the list of a company's saved
// calculations, one read back with its frozen emission points and locations as a result grid,
// and deleting one with its frozen rows. The report, the viewer and the command line read saved
// calculations here.

#include "calculation/gridq.h"
#include "store/records.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace store {
class Dictionary;
}

namespace calculation {

// The facts of a calculation as the BEREKENINGEN record holds them (of one not saved yet: as it
// would be saved, with identifiers 0).
struct SavedCalculation {
    int32_t id = 0;             // BER:ID
    int32_t fk = 0;             // BER:FK, the company's BED:ID
    QString naam;               // BER:NAAM
    bool eigenRuwheid = false;  // BER:EIGENRUWHEID
    double ruwheid = 0;         // BER:RUWHEID
    int32_t berDatum = 0;       // BER:BER_DATUM, day number
    int32_t berTijd = 0;        // BER:BER_TIJD, hundredths of a second since midnight plus one
    int32_t rekentijd = 0;      // BER:REKENTIJD, hundredths of a second
    QString wolkanVersieNr;     // BER:WOLKANVERSIENR
    bool hasGrid = false;       // a receptor grid was saved with it (set by loadSavedCalculation)
};

[[nodiscard]] SavedCalculation savedCalculation(const store::BerekeningenRecord& record);

// The company's saved calculations in the order of BER:By_Fk. Opens the files for the time it
// reads.
[[nodiscard]] std::vector<SavedCalculation> savedCalculations(store::Dictionary& dictionary,
                                                              int32_t bedId);

// The frozen rows of saved calculation `berId` into `gridq` as the viewer shows them: emission
// points, then locations with their loads and colours, each group by identifier, numbered from 1.
// Rows that are missing are simply not there. BERBRON and BERGGL must be open. One keyed
// positioning per file, then sequential reads.
void readFrozenRows(store::Dictionary& dictionary, int32_t berId, Gridq& gridq);
// GETDATAFORQ: the frozen rows of the calculation in the BEREKENINGEN record buffer.
void getDataForQ(store::Dictionary& dictionary, Gridq& gridq);

// Loads a saved calculation as the viewer does: its record, and its frozen rows into gridq.
// Nothing when there is no such calculation. Opens the files for the time it reads.
[[nodiscard]] std::optional<SavedCalculation> loadSavedCalculation(store::Dictionary& dictionary,
                                                                   int32_t berId, Gridq& gridq);

enum class SavedDeleteResult { Done, Cancelled, Failed, NotFound };
// Deletes the saved calculation with its frozen rows (the cascading delete of BEREKENINGEN),
// asking "Confirm Delete" first when `ask`.
[[nodiscard]] SavedDeleteResult deleteSavedCalculation(store::Dictionary& dictionary, int32_t berId,
                                                       bool ask);

}  // namespace calculation
