/*
 * Draws a wind rose into a QImage and saves it as a PNG. windRoseImage measures everything in a
 * unit of one hundredth of the square's side. It picks the ring spacing from the longest petal,
 * then paints in layers: title, rings and spokes, stacked petals, ring labels, direction names,
 * legend and the line on calm and variable hours. The helpers at, petal and ringStep turn compass
 * angles and percentages into screen geometry. writeWindRoseOfResult looks up the figures of a
 * result's weather, hands back the title and writes the picture to the given path.
 */
#include "presentation/ui/wind_rose_picture.h"

#include "presentation/messages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace presentation::ui {

namespace {

// Light to dark, so that the stronger winds stand out in print, also in grey.
const std::array<QColor, calculation::kWindRoseClasses> kClassColours = {
    QColor(0xC6, 0xDB, 0xEF), QColor(0x6B, 0xAE, 0xD6), QColor(0x21, 0x71, 0xB5),
    QColor(0x08, 0x30, 0x6B)};

// One decimal with a comma as separator, then the per-cent text: 12.5 becomes "12,5" followed by
// text::kProcent.
QString percentText(double value) {
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           text::kProcent;
}

// A ring step that gives three to six rings: 1, 2, 5, 10, 20 %.
double ringStep(double largest) {
    // Takes the first step that needs at most six rings. For a longest petal of 13 %, step 1 gives
    // 13 and step 2 gives 6.5, both too many, while 5 gives 2.6, so rings fall every 5 %. Above
    // 120 % no step fits and 25 is used.
    for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        if (largest / step <= 6.0) {
            return step;
        }
    }
    return 25.0;
}

// The point at `radius` in compass direction `degrees` (0 north, clockwise).
QPointF at(QPointF centre, double radius, double degrees) {
    const double a = qDegreesToRadians(degrees);
    // Compass angles turn clockwise from north and screen y grows downward, so x adds the sine and
    // y subtracts the cosine. At 90 degrees the point lies `radius` pixels right of the centre.
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

// A petal from r0 to r1 over the sector centred on `degrees`, 30 degrees wide less a gap.
QPainterPath petal(QPointF centre, double r0, double r1, double degrees) {
    // Thirteen degrees to either side makes each petal 26 degrees wide, which leaves 4 degrees
    // between neighbouring 30-degree sectors.
    constexpr double kHalf = 13.0;
    QPainterPath path;
    const auto arc = [&](double r) { return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r); };
    // Qt's angles: 0 at three o'clock, counter-clockwise.
    const double start = 90.0 - (degrees - kHalf);
    // The outline starts on the inner radius at the sector's anticlockwise edge. arcTo joins that
    // point by a straight line to the outer arc, which sweeps clockwise (negative in Qt) over 26
    // degrees. The inner arc then sweeps back. For north, start is 103, which is 13 degrees west
    // of north.
    path.moveTo(at(centre, r0, degrees - kHalf));
    path.arcTo(arc(r1), start, -2 * kHalf);
    path.arcTo(arc(r0), start - 2 * kHalf, 2 * kHalf);
    path.closeSubpath();
    return path;
}

}  // namespace

QImage windRoseImage(const calculation::WindRoseFigures& figures, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At the default 1400 pixels a unit is 14 pixels, the normal font 36 pixels high and the bold
    // one 45.
    const double unit = size / 100.0;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(std::lround(2.6 * unit)));
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(static_cast<int>(std::lround(3.2 * unit)));
    p.setPen(Qt::black);

    // Title.
    p.setFont(bold);
    p.drawText(QRectF(0, 1.5 * unit, size, 5 * unit), Qt::AlignHCenter | Qt::AlignTop,
               calculation::windRoseTitle(figures));

    // The rose sits left of centre and slightly low, which leaves room for the title and for the
    // legend at 80 % of the width.
    const QPointF centre(size * 0.40, size * 0.52);
    const double maxRadius = size * 0.31;
    double largest = 0;
    for (const auto& sector : figures.percent) {
        double total = 0;
        for (const double v : sector) {
            total += v;
        }
        largest = std::max(largest, total);
    }
    // The 1 % floor gives an all-zero rose one ring and keeps top from being zero in the radius
    // division. top is the longest petal rounded up to a whole step: 13 % with step 5 gives 15, so
    // rings fall at 5, 10 and 15.
    const double step = ringStep(std::max(largest, 1.0));
    const double top = std::ceil(std::max(largest, 1.0) / step) * step;
    const auto radius = [&](double percent) { return maxRadius * percent / top; };

    // Rings with their percentages, and the spokes of the sector centres.
    p.setFont(font);
    QPen thin(QColor(0x99, 0x99, 0x99));
    thin.setWidthF(0.15 * unit);
    p.setPen(thin);
    p.setBrush(Qt::NoBrush);
    // The small margin keeps the last ring when repeated addition lands just above top.
    for (double v = step; v <= top + 1e-9; v += step) {
        p.drawEllipse(centre, radius(v), radius(v));
    }
    for (int s = 0; s < calculation::kWindRoseSectors; ++s) {
        p.drawLine(centre, at(centre, maxRadius, s * 30.0));
    }
    // Petals, the calmest class innermost.
    p.setPen(QPen(Qt::black, 0.12 * unit));
    // Each class starts where the previous one ended, so a petal's outer radius is its sector's
    // total. Classes of zero or less are skipped.
    for (int s = 0; s < calculation::kWindRoseSectors; ++s) {
        double inner = 0;
        for (int c = 0; c < calculation::kWindRoseClasses; ++c) {
            const double v = figures.percent[static_cast<size_t>(s)][static_cast<size_t>(c)];
            if (v <= 0) {
                continue;
            }
            p.setBrush(kClassColours[static_cast<size_t>(c)]);
            p.drawPath(petal(centre, radius(inner), radius(inner + v), s * 30.0));
            inner += v;
        }
    }
    // Ring labels along the spoke between north-north-east sectors, on white.
    p.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    for (double v = step; v <= top + 1e-9; v += step) {
        const QString text = percentText(v);
        // Labels sit at 15 degrees, in the gap between the north and 30-degree petals. Each stands
        // on a white box just right of its ring, so lines do not cross the text.
        const QPointF where = at(centre, radius(v), 15.0);
        const QRectF box(where.x() + 0.3 * unit, where.y() - metrics.height(),
                         metrics.horizontalAdvance(text) + 0.4 * unit, metrics.height());
        p.fillRect(box, Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }
    // Directions: the compass points at the four quarters, degrees between.
    static const std::array<const char*, 12> kNames = {"N", "30",  "60",  "O", "120", "150",
                                                       "Z", "210", "240", "W", "300", "330"};
    for (int s = 0; s < calculation::kWindRoseSectors; ++s) {
        const QPointF where = at(centre, maxRadius + 5.0 * unit, s * 30.0);
        const QRectF box(where.x() - 5 * unit, where.y() - 2 * unit, 10 * unit, 4 * unit);
        // Sectors 0, 3, 6 and 9 (N, O, Z, W) are bold. The others show their degrees.
        p.setFont(s % 3 == 0 ? bold : font);
        p.drawText(box, Qt::AlignCenter, QString::fromLatin1(kNames[static_cast<size_t>(s)]));
    }

    // Legend at the right: the speed classes, darkest at the top as in the petals' tips.
    p.setFont(font);
    const double lx = size * 0.80;
    double ly = size * 0.30;
    p.drawText(QPointF(lx, ly), text::kWindsnelheid);
    ly += 2.0 * unit;
    // Counts the classes down so the darkest colour comes first, at the top.
    for (int c = calculation::kWindRoseClasses - 1; c >= 0; --c) {
        p.setBrush(kClassColours[static_cast<size_t>(c)]);
        p.setPen(QPen(Qt::black, 0.12 * unit));
        p.drawRect(QRectF(lx, ly, 3 * unit, 3 * unit));
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + 4 * unit, ly, 16 * unit, 3 * unit), Qt::AlignVCenter,
                   figures.classNames.value(c));
        ly += 4.2 * unit;
    }
    p.drawText(QRectF(lx, ly + 1 * unit, 19 * unit, 10 * unit), Qt::TextWordWrap,
               text::kRichtingWind);

    // Below the rose: what the petals leave out.
    const QString below = text::kWindstilVeranderlijk.arg(
        percentText(figures.calmPercent), percentText(figures.variablePercent),
        QLocale(QLocale::Dutch).toString(static_cast<qlonglong>(figures.validHours)));
    // This line is drawn in a band between 7 and 3 units above the bottom edge. The valid hours
    // use Dutch digit grouping.
    p.drawText(QRectF(0, size - 7 * unit, size, 4 * unit), Qt::AlignHCenter | Qt::AlignVCenter,
               below);
    return image;
}

bool writeWindRoseOfResult(const QString& versionLine, const QString& path, QString& title,
                           QString& error) {
    // Without figures, `title` is left untouched and `error` keeps what windRoseOfResult put
    // there.
    const auto figures = calculation::windRoseOfResult(versionLine, error);
    if (!figures) {
        return false;
    }
    // The title is set before saving, so it is filled even when writing the PNG fails.
    title = calculation::windRoseTitle(*figures);
    if (!windRoseImage(*figures).save(path, "PNG")) {
        error = text::kWindroosNietGeschreven.arg(path);
        return false;
    }
    return true;
}

}  // namespace presentation::ui
