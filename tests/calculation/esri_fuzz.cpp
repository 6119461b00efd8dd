// Fuzzing entry point for the reader of ESRI ASCII grids: any bytes as "fuzz.asc". Aborts when
// an invariant of the reader is broken; sanitizers catch the rest. A header the reader takes
// must never make it run for long: the time of a run is bounded by the size of the input and
// the part of the national grid it reaches.

#include "calculation/roughness_grid.h"
#include "calculation/roughness_import.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string_view>

namespace {

void check(bool condition, std::source_location where = std::source_location::current()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at line %u\n", static_cast<unsigned>(where.line()));
        std::abort();
    }
}

bool readable(const QString& text) {
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    calculation::RoughnessCells cells;
    const auto result = calculation::readEsriAsciiText(bytes, QStringLiteral("fuzz.asc"), cells);
    check(result.message.contains(QStringLiteral("fuzz.asc")));
    check(readable(result.message));
    if (!result.ok) {
        return 0;
    }
    constexpr int64_t kNational = int64_t{calculation::kGridColumns} * calculation::kGridRows;
    check(result.valuesRead >= 1 && result.valuesOutside >= 0 &&
          result.valuesOutside < result.valuesRead);
    check(result.cellsFilled >= 1 && result.cellsFilled + result.cellsWithoutData == kNational);
    // The box lies inside the national grid and holds exactly its cells.
    check(cells.firstColumn >= 0 && cells.firstRow >= 0 && cells.columns >= 1 && cells.rows >= 1);
    check(cells.firstColumn + cells.columns <= calculation::kGridColumns &&
          cells.firstRow + cells.rows <= calculation::kGridRows);
    check(cells.values.size() == static_cast<size_t>(cells.columns) * cells.rows);
    int64_t filled = 0;
    for (const float v : cells.values) {
        check(std::isnan(v) || std::isfinite(v));
        filled += std::isnan(v) ? 0 : 1;
    }
    check(filled == result.cellsFilled);
    check(std::isnan(cells.at(-1, 0)) && std::isnan(cells.at(0, calculation::kGridRows)));
    return 0;
}
