/*
 * Reads saved calculations back from the store. savedCalculation copies a BEREKENINGEN record into
 * a SavedCalculation. savedCalculations and readFrozenRows walk a keyed range one record at a time
 * while the foreign key still matches. loadSavedCalculation and deleteSavedCalculation first fetch
 * the record by its identifier. The functions that hold a store::OpenFiles keep the related files
 * open while they run; readFrozenRows and getDataForQ rely on their caller having them open.
 * getDataForQ uses whatever record is in the BEREKENINGEN buffer, so a fetch or read must come
 * before it.
 */
#include "calculation/saved.h"

#include "calculation/grid_store.h"
#include "calculation/gridq_rows.h"
#include "store/dictionary.h"

namespace calculation {

SavedCalculation savedCalculation(const store::BerekeningenRecord& r) {
    SavedCalculation s;
    s.id = r.id;
    s.fk = r.fk;
    s.naam = store::text(r.naam);
    // The flag is stored as a number; any nonzero value counts as own roughness.
    s.eigenRuwheid = r.eigenruwheid != 0;
    s.ruwheid = r.ruwheid;
    s.berDatum = r.berDatum;
    s.berTijd = r.berTijd;
    s.rekentijd = r.rekentijd;
    s.wolkanVersieNr = store::text(r.wolkanversienr);
    return s;
}

std::vector<SavedCalculation> savedCalculations(store::Dictionary& dictionary, int32_t bedId) {
    store::OpenFiles open(dictionary.berekeningenRelations());
    std::vector<SavedCalculation> list;
    store::BerekeningenFile& file = dictionary.berekeningen();
    file.set(store::Key::BER_By_Fk, store::KeyValue(bedId));
    // The loop stops at the first record of another company, or when next reports anything but Ok,
    // so an unknown bedId gives an empty list.
    while (file.next() == store::Status::Ok && file.record().fk == bedId) {
        list.push_back(savedCalculation(file.record()));
    }
    return list;
}

void readFrozenRows(store::Dictionary& dictionary, int32_t berId, Gridq& gridq) {
    // The grid is cleared first, so rows of an earlier calculation never stay behind; a
    // calculation without rows leaves it empty.
    gridq.clear();
    store::BerbronFile& berbron = dictionary.berbron();
    berbron.set(store::Key::BB_By_Fk, store::KeyValue(berId));
    while (berbron.next() == store::Status::Ok && berbron.record().fkBerekening == berId) {
        gridq.push_back(emissionPointRow(berbron.record()));
    }
    store::BergglFile& berggl = dictionary.berggl();
    berggl.set(store::Key::BG_By_Fk, store::KeyValue(berId));
    while (berggl.next() == store::Status::Ok && berggl.record().fkBerekening == berId) {
        GridqRow row = locationRow(berggl.record());
        // A location row gets its load from geurbelasting after it is built from the record.
        setLoad(row, berggl.record().geurbelasting);
        gridq.push_back(std::move(row));
    }
    // Sorting comes after both reads, so emission points come before locations whatever order the
    // files returned them in; numbering comes last so the numbers follow the sorted order.
    sortByTypeThenId(gridq);
    numberRows(gridq);
}

void getDataForQ(store::Dictionary& dictionary, Gridq& gridq) {
    readFrozenRows(dictionary, dictionary.berekeningen().record().id, gridq);
}

std::optional<SavedCalculation> loadSavedCalculation(store::Dictionary& dictionary, int32_t berId,
                                                     Gridq& gridq) {
    store::OpenFiles open(dictionary.berekeningenRelations());
    // The grid is cleared before the fetch, so a missing calculation returns nothing with an empty
    // grid.
    gridq.clear();
    store::BerekeningenFile& file = dictionary.berekeningen();
    if (file.fetch(store::Key::BER_By_ID, store::KeyValue(berId)) != store::Status::Ok) {
        return std::nullopt;
    }
    SavedCalculation saved = savedCalculation(file.record());
    // hasGrid is set only here; savedCalculation leaves it false.
    saved.hasGrid = hasGrid(dictionary, berId);

    readFrozenRows(dictionary, berId, gridq);
    return saved;
}

SavedDeleteResult deleteSavedCalculation(store::Dictionary& dictionary, int32_t berId, bool ask) {
    store::OpenFiles open(dictionary.berekeningenRelations());
    // The fetch puts the record in the buffer, which the relations' remove then deletes.
    if (dictionary.berekeningen().fetch(store::Key::BER_By_ID, store::KeyValue(berId)) !=
        store::Status::Ok) {
        return SavedDeleteResult::NotFound;
    }
    switch (dictionary.berekeningenRelations().remove(ask)) {
        case store::DeleteResult::Done:
            return SavedDeleteResult::Done;
        case store::DeleteResult::Cancelled:
            return SavedDeleteResult::Cancelled;
        case store::DeleteResult::Failed:
            // Failed falls through to the final return, which also covers any value the switch
            // does not list.
            break;
    }
    return SavedDeleteResult::Failed;
}

}  // namespace calculation
