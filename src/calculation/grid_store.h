#pragma once
// The receptor grid of a saved calculation in "BerGrid.tps": one BERGRID record per calculation
// that has a grid, its geometry in the record and the grid itself as one BLOB beside it.

#include "calculation/odour_grid.h"

#include <cstdint>
#include <optional>

namespace store {
class Dictionary;
}

namespace calculation {

// Stores `grid` for calculation berId (BERGRID must be open; inside the caller's transaction when
// one runs). False when the store failed; its message has been shown.
[[nodiscard]] bool saveGrid(store::Dictionary& dictionary, int32_t berId, const OdourGrid& grid);

// The grid of calculation berId, exactly as saved; nullopt when it has none, or when what is
// stored is not a whole grid matching its record (BERGRID must be open). The record buffer of
// BERGRID is left on that calculation's record.
[[nodiscard]] std::optional<OdourGrid> loadGrid(store::Dictionary& dictionary, int32_t berId);

// Whether calculation berId has a grid record.
[[nodiscard]] bool hasGrid(store::Dictionary& dictionary, int32_t berId);

}  // namespace calculation
