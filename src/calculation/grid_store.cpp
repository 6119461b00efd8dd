/*
 * Saves, loads and checks a calculation's receptor grid in BERGRID: the geometry goes into the
 * record's fields and the cells into one BLOB written after the insert. loadGrid accepts a stored
 * grid only when its BLOB decodes and the decoded geometry equals the record's. Calculation id 0
 * never has a grid.
 */
#include "calculation/grid_store.h"

#include "store/dictionary.h"

namespace calculation {

bool saveGrid(store::Dictionary& dictionary, int32_t berId, const OdourGrid& grid) {
    store::BergridFile& file = dictionary.bergrid();
    // Clearing the buffer keeps fields of a previously fetched record out of the insert.
    file.clear();
    store::BergridRecord& r = file.record();
    r.fkBerekening = berId;
    r.xLowerLeft = grid.geometry.xLowerLeft;
    r.yLowerLeft = grid.geometry.yLowerLeft;
    r.spacing = grid.geometry.spacing;
    r.columns = grid.geometry.columns;
    r.rows = grid.geometry.rows;
    if (file.insert() != store::Status::Ok) {
        return false;
    }
    const QByteArray blob = gridToBlob(grid);
    return file.writeBlob(std::string_view(
               blob.constData(), static_cast<std::size_t>(blob.size()))) == store::Status::Ok;
}

std::optional<OdourGrid> loadGrid(store::Dictionary& dictionary, int32_t berId) {
    store::BergridFile& file = dictionary.bergrid();
    if (berId == 0 || file.fetch(store::Key::BGR_By_Fk, berId) != store::Status::Ok) {
        return std::nullopt;
    }
    std::string bytes;
    if (file.readBlob(bytes) != store::Status::Ok) {
        return std::nullopt;
    }
    auto grid = gridFromBlob(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const store::BergridRecord r = file.record();
    const GridGeometry recorded{r.xLowerLeft, r.yLowerLeft, r.spacing, r.columns, r.rows};
    // A BLOB that does not decode, or whose geometry differs from the record's, counts as no grid.
    if (!grid || !(grid->geometry == recorded)) {
        return std::nullopt;
    }
    return grid;
}

bool hasGrid(store::Dictionary& dictionary, int32_t berId) {
    return berId != 0 &&
           dictionary.bergrid().fetch(store::Key::BGR_By_Fk, berId) == store::Status::Ok;
}

}  // namespace calculation
