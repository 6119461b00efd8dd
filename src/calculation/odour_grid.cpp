/*
 * Plans a receptor grid around the rows of a loaded company, finds its highest node, reads the
 * model's ASCII result through GDAL and packs a grid into one byte value and back. planGrid checks
 * the spacing and margin, then snaps the lower-left node to a multiple of the spacing.
 * readAsciiGrid can check the read geometry against a planned one and then adopt the planned one.
 * gridToBlob and gridFromBlob share one fixed little-endian, double-precision layout: a header,
 * then the values in stored order.
 */
#include "calculation/odour_grid.h"

#include "calculation/gdal_support.h"
#include "calculation/messages.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace calculation {

namespace {

// A number as the user reads it: decimal comma, blank between thousands, no trailing zeros.
QString dutchNumber(double value) {
    QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    dutch.setNumberOptions(QLocale::DefaultNumberOptions);
    // Whole values get no decimals and others get two; with the blank as group separator, 40000
    // reads "40 000".
    QString text = dutch.toString(value, 'f', std::floor(value) == value ? 0 : 2);
    return text.replace(dutch.groupSeparator(), QStringLiteral(" "));
}

// Nodes needed from `low` to at least `high`, `spacing` apart.
int64_t nodesFor(double low, double high, double spacing) {
    // From 0 to 100 at 25 gives ceil(4) + 1 = 5 nodes. The 1e-9 keeps a quotient that floating
    // point leaves just above a whole number, such as 4.0000000001, from adding a sixth node.
    return static_cast<int64_t>(std::ceil((high - low) / spacing - 1e-9)) + 1;
}

constexpr quint32 kBlobMagic = 0x56474431;  // "VGD1"

}  // namespace

GridPlan planGrid(const Gridq& gridq, const GridRequest& request) {
    GridPlan plan;
    if (gridq.empty()) {
        plan.error = calculation::text::kGeenBedrijfGeladen;
        return plan;
    }
    if (!std::isfinite(request.spacing) || request.spacing < kGridSpacingMin ||
        request.spacing > kGridSpacingMax) {
        plan.error = calculation::text::kStapBuitenGrenzen.arg(dutchNumber(kGridSpacingMin),
                                                               dutchNumber(kGridSpacingMax),
                                                               dutchNumber(request.spacing));
        return plan;
    }
    if (!std::isfinite(request.margin) || request.margin < 0 || request.margin > kGridMarginMax) {
        plan.error = calculation::text::kMargeBuitenGrenzen.arg(dutchNumber(kGridMarginMax),
                                                                dutchNumber(request.margin));
        return plan;
    }
    // The limits start inverted so the first row sets both ends; gridq is known to be non-empty
    // here.
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (const auto& row : gridq) {
        minX = std::min(minX, static_cast<double>(row.xPos));
        maxX = std::max(maxX, static_cast<double>(row.xPos));
        minY = std::min(minY, static_cast<double>(row.yPos));
        maxY = std::max(maxY, static_cast<double>(row.yPos));
    }
    const double spacing = request.spacing;
    GridGeometry g;
    g.spacing = spacing;
    // With minX 1010, margin 500 and spacing 25: floor(510 / 25) * 25 = 500. A maxX of 1010 needs
    // nodes up to 1510, so nodesFor gives ceil(40.4) + 1 = 42 columns, reaching 1525.
    g.xLowerLeft = std::floor((minX - request.margin) / spacing) * spacing;
    g.yLowerLeft = std::floor((minY - request.margin) / spacing) * spacing;
    const int64_t columns = nodesFor(g.xLowerLeft, maxX + request.margin, spacing);
    const int64_t rows = nodesFor(g.yLowerLeft, maxY + request.margin, spacing);
    // Both counts are int64_t, so the product is checked before it is narrowed to int32_t.
    if (columns * rows > kGridMaxPoints) {
        plan.error = calculation::text::kTeVeelPunten.arg(
            dutchNumber(static_cast<double>(columns * rows)), QString::number(columns),
            QString::number(rows), dutchNumber(static_cast<double>(kGridMaxPoints)));
        return plan;
    }
    g.columns = static_cast<int32_t>(columns);
    g.rows = static_cast<int32_t>(rows);
    plan.geometry = g;
    return plan;
}

GridMaximum gridMaximum(const OdourGrid& grid) {
    GridMaximum best;
    bool found = false;
    const GridGeometry& g = grid.geometry;
    // Rows run from the south, and a later equal value does not replace an earlier one. An empty
    // grid returns all zeros.
    for (int32_t row = 0; row < g.rows; ++row) {
        for (int32_t column = 0; column < g.columns; ++column) {
            const double v = grid.at(column, row);
            if (!found || v > best.value) {
                best = GridMaximum{v, g.x(column), g.y(row)};
                found = true;
            }
        }
    }
    return best;
}

std::optional<OdourGrid> readAsciiGrid(const QString& path, QString* error,
                                       const GridGeometry* expected) {
    ensureGdalRegistered();
    auto fail = [&](const QString& why) -> std::optional<OdourGrid> {
        if (error != nullptr) {
            *error = calculation::text::kRekenroosterOnleesbaar.arg(path, why);
        }
        return std::nullopt;
    };
    // Only the ASCII grid driver is offered, so GDAL does not open the file as any other format.
    const char* const drivers[] = {"AAIGrid", nullptr};
    CPLErrorReset();
    GdalDataset dataset(GDALDataset::FromHandle(GDALOpenEx(
        path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
    if (!dataset) {
        return fail(gdalLastError());
    }
    double transform[6] = {};
    if (dataset->GetGeoTransform(transform) != CE_None || dataset->GetRasterCount() != 1 ||
        transform[1] <= 0 || transform[1] != -transform[5]) {
        return fail(QStringLiteral("geen geldig rooster"));
    }
    OdourGrid grid;
    GridGeometry& g = grid.geometry;
    g.columns = dataset->GetRasterXSize();
    g.rows = dataset->GetRasterYSize();
    g.spacing = transform[1];
    // GDAL's origin is the top-left corner of the top-left cell, while the geometry counts node
    // centres from the south-west. Adding half a cell and, for y, going down all rows converts one
    // to the other.
    g.xLowerLeft = transform[0] + g.spacing / 2;
    g.yLowerLeft = transform[3] - g.rows * g.spacing + g.spacing / 2;
    if (expected != nullptr) {
        const double tolerance = 1e-6 * std::max(1.0, expected->spacing);
        if (g.columns != expected->columns || g.rows != expected->rows ||
            std::abs(g.spacing - expected->spacing) > tolerance ||
            std::abs(g.xLowerLeft - expected->xLowerLeft) > tolerance ||
            std::abs(g.yLowerLeft - expected->yLowerLeft) > tolerance) {
            return fail(QStringLiteral("het rooster heeft niet de gevraagde afmetingen"));
        }
        // Once the geometry is within tolerance, the planned values are taken exactly, so later
        // comparisons with == against the plan hold.
        g = *expected;
    }
    grid.values.resize(static_cast<std::size_t>(g.points()));
    if (dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, g.columns, g.rows, grid.values.data(),
                                            g.columns, g.rows, GDT_Float64, 0, 0,
                                            nullptr) != CE_None) {
        return fail(gdalLastError());
    }
    // A negative or non-finite value rejects the whole grid rather than being kept.
    for (double v : grid.values) {
        if (!std::isfinite(v) || v < 0) {
            return fail(QStringLiteral("het rooster bevat een ongeldige waarde"));
        }
    }
    return grid;
}

QByteArray gridToBlob(const OdourGrid& grid) {
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    const GridGeometry& g = grid.geometry;
    // The columns and rows go out as qint32 after the magic and three doubles, making a 36-byte
    // header that gridFromBlob reads back in the same order.
    out << kBlobMagic << g.xLowerLeft << g.yLowerLeft << g.spacing << qint32{g.columns}
        << qint32{g.rows};
    for (double v : grid.values) {
        out << v;
    }
    return blob;
}

std::optional<OdourGrid> gridFromBlob(const QByteArray& blob) {
    QDataStream in(blob);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint32 magic = 0;
    OdourGrid grid;
    GridGeometry& g = grid.geometry;
    qint32 columns = 0;
    qint32 rows = 0;
    in >> magic >> g.xLowerLeft >> g.yLowerLeft >> g.spacing >> columns >> rows;
    // Written as !(spacing > 0) so that a NaN spacing is rejected too.
    if (in.status() != QDataStream::Ok || magic != kBlobMagic || columns < 1 || rows < 1 ||
        !(g.spacing > 0)) {
        return std::nullopt;
    }
    g.columns = columns;
    g.rows = rows;
    // Checked before resizing, so a corrupt header cannot request an oversized allocation.
    constexpr int64_t kMostNodes = 1000000;  // what the model computes at most
    if (g.points() > kMostNodes) {
        return std::nullopt;
    }
    constexpr qsizetype kHeader = 4 + 3 * 8 + 2 * 4;
    // The size must match exactly, so trailing bytes are rejected as well. A grid of 3 by 2 nodes
    // needs 36 + 6 * 8 = 84 bytes.
    if (blob.size() - kHeader != g.points() * 8) {
        return std::nullopt;
    }
    grid.values.resize(static_cast<std::size_t>(g.points()));
    for (double& v : grid.values) {
        in >> v;
    }
    if (in.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    return grid;
}

}  // namespace calculation
