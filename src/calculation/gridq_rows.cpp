/*
 * Copies values between store records and result-grid rows through a link table, in which each
 * link names a record field, a row field (both looked up by name) and a direction. gridqRow reads
 * the record's fields into a new row, and putRow writes a row's fields back into a record, so one
 * table serves both ways.
 */
#include "calculation/gridq_rows.h"

namespace calculation {

namespace {

constexpr RowLink kEmissionPointLinks[] = {
    {"ID", "ID", Carry::ToRow},
    {"USER_ID", "USERID"},
    {"X_COORD", "XPOS"},
    {"Y_COORD", "YPOS"},
    {"GEMGEBHOOGTE", "GEB_HOOGTE"},
    {"ST_HOOGTE", "ST_HOOGTE"},
    {"ST_BINNENDIAM", "ST_BINNEN"},
    {"ST_UITTREE", "ST_UITTREE"},
    {"E_VERGUND", "E_VERGUND"},
};

// The load goes into the frozen copy; read back, it is set with its colours (setLoad).
constexpr RowLink kLocationLinks[] = {
    {"ID", "ID", Carry::ToRow}, {"USER_ID", "USERID"}, {"X_COOR", "XPOS"},
    {"Y_COOR", "YPOS"},         {"GEURNORM", "LIMIT"}, {"GEURBELASTING", "VALUE", Carry::ToRecord},
};

}  // namespace

std::span<const RowLink> emissionPointLinks() {
    return kEmissionPointLinks;
}

std::span<const RowLink> locationLinks() {
    return kLocationLinks;
}

GridqRow gridqRow(const store::Layout& layout, const void* record, std::span<const RowLink> links,
                  QChar type) {
    GridqRow row;
    row.type = type;
    for (const RowLink& link : links) {
        const store::Field* field = store::findField(layout, link.field);
        const GridqField* target = findGridqField(link.gridq);
        // A ToRecord link, or a link whose record field or row field cannot be found, is skipped
        // without notice, and the row keeps that field's default.
        if (link.carry != Carry::ToRecord && field != nullptr && target != nullptr) {
            target->set(row, store::fieldValue(*field, record));
        }
    }
    return row;
}

void putRow(const GridqRow& row, const store::Layout& layout, void* record,
            std::span<const RowLink> links) {
    for (const RowLink& link : links) {
        const store::Field* field = store::findField(layout, link.field);
        const GridqField* source = findGridqField(link.gridq);
        // ToRow links are never written here, so the record keeps its own identifier.
        if (link.carry != Carry::ToRow && field != nullptr && source != nullptr) {
            store::setFieldValue(*field, record, source->get(row));
        }
    }
}

}  // namespace calculation
