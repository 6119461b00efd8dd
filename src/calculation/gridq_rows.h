#pragma once
// Rows of the result grid from records and back: an emission point from BRONNEN or its frozen
// copy in BERBRON (the same fields), a sensitive location from GEURGEVLOC or BERGGL. One table per
// kind says which field of the row carries which field of the record.

#include "calculation/gridq.h"
#include "store/records.h"

#include <cstdint>
#include <span>

namespace calculation {

// Which way a field goes between a record and a row.
enum class Carry : uint8_t {
    Both,
    ToRow,     // read into the row, not written back (the identifier: a copy gets its own)
    ToRecord,  // written from the row only
};

// A field of a record (as the layout names it) and the row's field that carries it.
struct RowLink {
    const char* field;  // "X_COORD"
    const char* gridq;  // "XPOS"
    Carry carry = Carry::Both;
};

// The fields of BRONNEN and BERBRON, and of GEURGEVLOC and BERGGL; the link to the owning record
// is set by whoever writes the record.
[[nodiscard]] std::span<const RowLink> emissionPointLinks();
[[nodiscard]] std::span<const RowLink> locationLinks();

// A row of `type` from a record of `layout` through `links` (the fields of the row that no link
// reaches keep their defaults: load 0, default colours).
[[nodiscard]] GridqRow gridqRow(const store::Layout& layout, const void* record,
                                std::span<const RowLink> links, QChar type);
// The row's fields into a record of `layout` through `links`; the record's other fields stay.
void putRow(const GridqRow& row, const store::Layout& layout, void* record,
            std::span<const RowLink> links);

// A "B" row: label, position, the stack's values and the record's identifier; load 0.
template <typename EmissionPoint>
[[nodiscard]] GridqRow emissionPointRow(const EmissionPoint& r) {
    return gridqRow(store::layoutOf<EmissionPoint>(), &r, emissionPointLinks(), kTypeBron);
}

// A "G" row: label, position, standard and the record's identifier; load 0.
template <typename Location>
[[nodiscard]] GridqRow locationRow(const Location& r) {
    return gridqRow(store::layoutOf<Location>(), &r, locationLinks(), kTypeGgl);
}

// The frozen copy of a row: its emission-point or location fields into `r`.
template <typename Record>
void putRow(const GridqRow& row, Record& r) {
    putRow(row, store::layoutOf<Record>(), &r,
           row.isBron() ? emissionPointLinks() : locationLinks());
}

}  // namespace calculation
