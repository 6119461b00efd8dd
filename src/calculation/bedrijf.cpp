/*
 * Moves a company between a drop-down entry and the BEDRIJVEN record buffer, and loads the
 * buffered company into the calculation state. putInBuffer, or a fetch by key, must fill the
 * buffer first, because getBedrijf reads only what is there. getBedrijf collects the company's
 * emission points and locations and hands them to loadGridq.
 */
#include "calculation/bedrijf.h"

#include "calculation/gridq_rows.h"
#include "store/dictionary.h"

namespace calculation {

// Overwrites only these four fields; the rest of the buffer keeps its earlier contents.
void putInBuffer(store::Dictionary& dictionary, const CompanyEntry& entry) {
    store::BedrijvenRecord& bed = dictionary.bedrijven().record();
    bed.id = entry.id;
    store::setText(bed.naam, entry.naam);
    store::setText(bed.meteo, entry.meteo);
    bed.aanmaakdatum = entry.aanmaakdatum;
}

void getBedrijf(BerekenenState& state, store::Dictionary& dictionary,
                const std::function<void()>& drawBubble) {
    const store::BedrijvenRecord& bed = dictionary.bedrijven().record();
    const int32_t bedId = bed.id;
    state.bedId = bedId;
    state.bedNaam = store::text(bed.naam);
    state.bedMeteo = store::text(bed.meteo);
    state.bedAanmaakdatum = bed.aanmaakdatum;

    Gridq rows;
    store::BronnenFile& bronnen = dictionary.bronnen();
    // Positions the key at bedId, after which next() walks forward in key order. The loop ends at
    // the first record of another company, at the end of the file or on any failed read.
    bronnen.set(store::Key::BRO_By_Fk, store::KeyValue(bedId));
    while (bronnen.next() == store::Status::Ok && bronnen.record().fkBedrijf == bedId) {
        rows.push_back(emissionPointRow(bronnen.record()));
    }
    store::GeurgevlocFile& locaties = dictionary.geurgevloc();
    locaties.set(store::Key::GGL_By_Fk, store::KeyValue(bedId));
    while (locaties.next() == store::Status::Ok && locaties.record().fkBedrijf == bedId) {
        rows.push_back(locationRow(locaties.record()));
    }
    // loadGridq itself zeroes the loads, sorts and numbers the rows, so the order in which they
    // were read does not matter.
    loadGridq(state, std::move(rows), drawBubble);
}

std::unique_ptr<RoughnessGrid> openRoughnessGrid(store::Dictionary& dictionary) {
    return RoughnessGrid::open(dictionary.pathOf(store::FileId::RUWHEID), dictionary.errors());
}

}  // namespace calculation
