#pragma once
// Saving a calculation: one BEREKENINGEN record with its settings and a frozen copy of every row
// of the result grid in BERBRON and BERGGL, so that it can be viewed and reported later whatever
// happens to the company afterwards. The record and its rows are written in one transaction:
// a saved calculation is there with all its rows or not at all, also when the process is killed
// halfway, and it always belongs to the company that was calculated.

#include "calculation/berekenen.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace store {
class Dictionary;
class FileManager;
}  // namespace store

namespace calculation {

// BER:NAAM holds at most this many characters.
inline constexpr qsizetype kBerNaamLength = 127;

// The BEREKENINGEN record of a save once the user confirmed `resultNaam`: company parBedid, the
// calculation's run time, roughness (own or derived) and version line, dated at the moment of
// confirming, the name cut to 127 characters. Inserts it (inside the caller's transaction when
// one runs) and returns the new BER:ID, or 0 when the insert failed: the file manager's message,
// then "Opslaan berekening gebiedgegevens mislukt; error:" with the driver's text. Opens
// BEREKENINGEN with its related files for the time it works.
[[nodiscard]] int32_t saveResults(store::Dictionary& dictionary, platform::MessageSink& messages,
                                  const Clock& clock, const QString& resultNaam, int32_t parBedid,
                                  int32_t parRuntime, uint8_t parEigenruwheid, double parRuwheid,
                                  const QString& parVersienrregel);

struct FrozenCopy {
    int bronnen = 0;   // BERBRON records stored
    int locaties = 0;  // BERGGL records stored
    int refused = 0;   // rows refused by their field check (reported by the store)
    QStringList
        refusedRows;  // "bron EP1", "GGL Woning 2": the rows left out, as the user knows them
    bool inTransaction = false;
    bool storeFailed = false;  // the store failed on a row: everything of the save was undone
    QString errorText;         // the driver's text of that failure
};

// Stores every row of the grid, first to last, as BERBRON ("B") or BERGGL ("G") of calculation
// berId. A row refused by its field check is reported by the store and left out; any other
// failure stops at once with storeFailed set. Without a running transaction the rows are written
// in one of their own, committed only when the store failed on none of them.
FrozenCopy saveFrozenCopy(store::Dictionary& dictionary, const Gridq& gridq, int32_t berId);

// A further part of a saved calculation, written inside the same transaction after the frozen
// rows: `files` are locked with the others (they must be open); `write` stores the part for the
// new BER:ID and returns false, after its own message, when the store failed (the whole save is
// then undone).
struct SavePart {
    std::vector<store::FileManager*> files;
    std::function<bool(int32_t berId)> write;
};

// "&Berekeningen bewaren" with the name confirmed, with the busy cursor, in one transaction over
// BEDRIJVEN, BEREKENINGEN, BERBRON, BERGGL and the files of `parts`, begun within the store's
// lock-recovery time: the company of the state is checked to be still there and still the same
// record (identifier, name and creation date), then the BEREKENINGEN record (with the roughness,
// run time and version line of state.run, which the loads were computed with, whatever the
// controls say now), its frozen rows and the parts are written and committed together. Nothing is
// stored when the company is gone or replaced, when the transaction cannot be had, or when the
// store fails on any record; the user is told why. Sets and returns state.saveResult (0 when
// nothing was stored).
int32_t berekeningenBewaren(BerekenenState& state, store::Dictionary& dictionary,
                            platform::MessageSink& messages, const Clock& clock,
                            const QString& resultNaam, platform::BusyCursor* busy = nullptr,
                            FrozenCopy* copy = nullptr, const std::vector<SavePart>& parts = {});

// What the user is told after a save that left rows out: the saved calculation and the rows.
[[nodiscard]] QString incompleteSaveText(int32_t berId, const QStringList& refusedRows);

}  // namespace calculation
