/*
 * Describes a regular receptor grid in three steps. validGrid checks a GridSpec and explains the
 * first problem in `why`. gridLocations expands the spec into numbered Location nodes, row by row
 * from the south. formatGrid writes loads, given in that same node order, as an ESRI ASCII grid
 * whose rows run north to south. The last two size and index their buffers from columns × rows
 * without checking, so they rely on validGrid having passed.
 */
#include "grid.h"

#include <charconv>
#include <cmath>

#include "constants.h"
#include "text.h"

namespace zivirare {

namespace {

// The shortest text that reads back as the same double.
std::string exact(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars without a precision gives the shortest text that round-trips. 64 bytes holds
    // any double, so the "0" fallback is reached only if to_chars reports an error.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool validGrid(const GridSpec& g, std::string& why) {
    if (!std::isfinite(g.xLowerLeft) || !std::isfinite(g.yLowerLeft) || !std::isfinite(g.spacing)) {
        why = "hoek of maaswijdte van het rooster is geen eindig getal";
        return false;
    }
    if (!(g.spacing > 0.0)) {
        why = "maaswijdte van het rooster moet groter dan 0 zijn";
        return false;
    }
    if (g.columns < 1 || g.rows < 1) {
        why = "het rooster moet minstens een kolom en een rij hebben";
        return false;
    }
    // The product is taken in 64 bits, so two large int32 counts cannot overflow before the
    // comparison. For example, 50000 × 50000 = 2.5e9 exceeds the int32 range.
    if (static_cast<int64_t>(g.columns) * g.rows > kMaxGridNodes) {
        why = "het rooster heeft meer dan " + std::to_string(kMaxGridNodes) + " punten";
        return false;
    }
    // The far corner must be a number too (a huge spacing would run out of range).
    if (!std::isfinite(g.xLowerLeft + (g.columns - 1) * g.spacing) ||
        !std::isfinite(g.yLowerLeft + (g.rows - 1) * g.spacing)) {
        why = "het rooster reikt buiten het bereik van de coordinaten";
        return false;
    }
    return true;
}

std::vector<Location> gridLocations(const GridSpec& g) {
    std::vector<Location> nodes;
    nodes.reserve(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
    for (int32_t j = 0; j < g.rows; ++j) {
        for (int32_t i = 0; i < g.columns; ++i) {
            Location l;
            // Sequence numbers are 1-based and row-major from the south-west. With 3 columns, node
            // i = 1, j = 2 gets 2 * 3 + 1 + 1 = 8.
            l.volgnummer = static_cast<int64_t>(j) * g.columns + i + 1;
            l.x = g.xLowerLeft + i * g.spacing;
            l.y = g.yLowerLeft + j * g.spacing;
            nodes.push_back(std::move(l));
        }
    }
    return nodes;
}

std::string formatGrid(const GridSpec& g, const std::vector<double>& loads) {
    std::string out;
    out.reserve(200 + loads.size() * 10);
    out += "ncols         " + std::to_string(g.columns) + "\n";
    out += "nrows         " + std::to_string(g.rows) + "\n";
    out += "xllcenter     " + exact(g.xLowerLeft) + "\n";
    out += "yllcenter     " + exact(g.yLowerLeft) + "\n";
    out += "cellsize      " + exact(g.spacing) + "\n";
    out += "NODATA_value  -9999\n";
    const auto columns = static_cast<std::size_t>(g.columns);
    // Counts j down from rows - 1 to 0, so the northernmost row is written first. Each row's loads
    // start at j * columns because loads follow the gridLocations order.
    for (int32_t j = g.rows; j-- > 0;) {
        const std::size_t row = static_cast<std::size_t>(j) * columns;
        for (std::size_t i = 0; i < columns; ++i) {
            if (i > 0) {
                out += ' ';
            }
            out += text::formatGeneral(loads[row + i], 6);
        }
        out += '\n';
    }
    return out;
}

}  // namespace zivirare
