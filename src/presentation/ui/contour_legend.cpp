/*
 * Builds the contour legend's lines from a ContourMap in one of three forms, measures them and
 * paints them with a scale bar, and decides where the legend widget sits on a chart. layout() is
 * the one source of lines: legendLines(), legendSize() and paintLegend() all walk it, so the
 * texts, the measured size and the painting agree. ContourLegend::place() asks legendPlace() for a
 * spot for each form, scores the spots by the bubbles from bubbleRects() they would cover, and
 * keeps the best form and rectangle. paintEvent() then paints at the scale that metresPerPixel()
 * reads at that moment, and the widget places itself again when the plot area changes while it is
 * visible.
 */
#include "presentation/ui/contour_legend.h"

#include "presentation/contour_layer.h"
#include "presentation/messages.h"

#include <QChart>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <limits>
#include <optional>

namespace presentation::ui {

namespace {

constexpr int kPad = 6;
constexpr int kSwatch = 22;
constexpr int kBarRoom = 28;  // the scale bar with its text
constexpr int kGap = 6;       // between the legend and the plot's frame

// Red comes from the lowest byte, green from the next and blue from the third; any higher bits are
// ignored, so 0x0000FF gives pure red.
QColor fromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                  static_cast<int>(value >> 16 & 0xFF));
}

// One line of the legend: a title in bold, a level after the swatch of its colour, or a text
// (an area under its level, indented like the level's text).
struct Line {
    QString text;
    bool title = false;
    std::optional<uint32_t> swatch;
    bool indented = false;
};

// An empty map gives no lines, so legendSize() then returns only the padding and the scale bar's
// room (12 by 40 pixels).
std::vector<Line> layout(const calculation::ContourMap& map, LegendForm form) {
    std::vector<Line> lines;
    if (map.empty()) {
        return lines;
    }
    const bool full = form == LegendForm::Full;
    if (full) {
        lines.push_back({text::kGeurcontouren, true, std::nullopt, false});
    }
    for (const LegendRow& row : legendRows(map)) {
        // Narrow puts each area on its own indented line under its level, which doubles the rows
        // but shortens the widest one; Compact and Full join level and area with two spaces.
        if (form == LegendForm::Narrow) {
            lines.push_back({row.level, false, row.colour, false});
            lines.push_back({row.area, false, std::nullopt, true});
        } else {
            lines.push_back(
                {row.level + QStringLiteral("  ") + row.area, false, row.colour, false});
        }
    }
    if (full) {
        // The extent on two lines, so that the legend stays narrow.
        lines.push_back({gridLine(map.geometry), false, std::nullopt, false});
        // Each part of the extent text between ", " separators becomes a line of its own.
        for (const QString& part : extentLine(map.geometry).split(QStringLiteral(", "))) {
            lines.push_back({part, false, std::nullopt, false});
        }
    }
    return lines;
}

}  // namespace

QStringList legendLines(const calculation::ContourMap& map, LegendForm form) {
    QStringList out;
    for (const Line& line : layout(map, form)) {
        out << line.text;
    }
    return out;
}

QSize legendSize(const QFont& font, const calculation::ContourMap& map, LegendForm form) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(font);
    const std::vector<Line> lines = layout(map, form);
    int width = 0;
    for (const Line& line : lines) {
        // A title is painted in bold, so it is measured in bold; every other line is measured in
        // the plain font.
        const int text = (line.title ? QFontMetrics(bold) : fm).horizontalAdvance(line.text);
        const bool shifted = line.swatch.has_value() || line.indented;
        // Lines with a swatch or an indent start kSwatch + kPad = 28 pixels further right, and
        // that shift counts toward the width.
        width = std::max(width, text + (shifted ? kSwatch + kPad : 0));
    }
    // Every line, the bold title included, takes one plain line height; for example 3 lines of 16
    // pixels give 48 + 12 + 28 = 88 pixels of height.
    return QSize(width + 2 * kPad,
                 static_cast<int>(lines.size()) * fm.height() + 2 * kPad + kBarRoom);
}

void paintLegend(QPainter& p, const QFont& font, const calculation::ContourMap& map,
                 const QRect& box, double metresPerPixel, LegendForm form) {
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    // Alpha 225 leaves the ground slightly translucent over the plot.
    p.fillRect(QRect(QPoint(0, 0), box.size()), QColor(255, 255, 255, 225));
    p.setPen(QColor(120, 120, 120));
    // Shrinking by one pixel keeps the right and bottom edges of the frame inside the box.
    p.drawRect(QRect(QPoint(0, 0), box.size()).adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font);
    int y = kPad;
    for (const Line& line : layout(map, form)) {
        int x = kPad;
        if (line.swatch) {
            QPen pen(fromColourValue(*line.swatch));
            pen.setWidthF(3);
            p.setPen(pen);
            // The swatch is an 18-pixel stroke, 3 pixels thick, centred on the text line's height.
            p.drawLine(x, y + fm.height() / 2, x + kSwatch - 4, y + fm.height() / 2);
        }
        if (line.swatch || line.indented) {
            x += kSwatch + kPad;
        }
        QFont f = font;
        f.setBold(line.title);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(x, y + fm.ascent(), line.text);
        y += fm.height();
    }
    // The scale bar: a round number of metres at the map's scale.
    const double metres =
        metresPerPixel > 0 ? scaleBarMetres(metresPerPixel * (box.width() - 2 * kPad)) : 0;
    if (metres > 0) {
        // A round length in metres is turned back into pixels: 500 metres at 2.5 metres per pixel
        // gives a 200-pixel bar.
        const int length = static_cast<int>(metres / metresPerPixel);
        // The bar sits inside the kBarRoom below the last text line, leaving one line height under
        // it for its label.
        const int base = y + kBarRoom - fm.height() - 2;
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(kPad, base, kPad + length, base);
        p.drawLine(kPad, base - 4, kPad, base + 4);
        p.drawLine(kPad + length, base - 4, kPad + length, base + 4);
        p.setFont(font);
        p.drawText(kPad, base + fm.ascent() + 2,
                   text::kSchaalMeter.arg(static_cast<qint64>(metres)));
    }
    p.restore();
}

// Only the first horizontal axis is used, and only when it is a QValueAxis; for example a range of
// 0 to 9000 over a 600-pixel plot gives 15.
double metresPerPixel(const QChart* chart) {
    if (chart == nullptr) {
        return 0;
    }
    const auto axes = chart->axes(Qt::Horizontal);
    const auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    const double pixels = chart->plotArea().width();
    // A plot narrower than one pixel would make the division meaningless, so it returns 0, and
    // paintLegend() then draws no bar.
    if (axis == nullptr || pixels < 1) {
        return 0;
    }
    return (axis->max() - axis->min()) / pixels;
}

LegendPlace legendPlace(const QSize& size, const QSize& chartSize, const QRectF& plot,
                        const std::vector<QRectF>& bubbles, double labelRoom) {
    // Without a plot, the legend goes 8 pixels in from the chart's top right, never past its left
    // edge, and covers nothing.
    if (plot.isEmpty()) {
        return {QRect(QPoint(std::max(0, chartSize.width() - size.width() - 8), 8), size), 0};
    }
    const int left = static_cast<int>(plot.left());
    const int top = static_cast<int>(plot.top());
    const int right = static_cast<int>(plot.right());
    const int bottom = static_cast<int>(plot.bottom());
    // When the legend and two gaps fit right of the plot, it goes there level with the plot's top,
    // and no bubbles are checked.
    if (chartSize.width() - right - 2 * kGap >= size.width()) {
        return {QRect(QPoint(right + 2 * kGap, top), size), 0};
    }
    // The corners first, then places along the edges, from the top right round the plot.
    // A legend larger than the plot still stays on the chart.
    const int xLow = std::max(0, std::min(left + kGap, chartSize.width() - size.width()));
    const int xHigh = std::max(xLow, right - kGap - size.width());
    const int yLow = std::max(0, std::min(top + kGap, chartSize.height() - size.height()));
    const int yHigh = std::max(yLow, bottom - kGap - size.height());
    // The order of this list breaks ties: because only a strictly smaller cover replaces the best,
    // the earliest place with the least cover wins.
    std::vector<QPoint> places = {{xHigh, yLow}, {xLow, yLow}, {xHigh, yHigh}, {xLow, yHigh}};
    constexpr int kStep = 8;
    for (int x = xHigh - kStep; x > xLow; x -= kStep) {
        places.emplace_back(x, yLow);
        places.emplace_back(x, yHigh);
    }
    for (int y = yLow + kStep; y < yHigh; y += kStep) {
        places.emplace_back(xHigh, y);
        places.emplace_back(xLow, y);
    }
    // The starting cover is the largest double, so the first place always replaces it.
    LegendPlace best{QRect(places.front(), size), std::numeric_limits<double>::max()};
    for (const QPoint& at : places) {
        const QRectF box(at, size);
        double cover = 0;
        for (const QRectF& b : bubbles) {
            if (box.intersects(b)) {
                cover += 1;
            } else if (box.intersects(b.adjusted(-labelRoom, -labelRoom, labelRoom, labelRoom))) {
                cover += 0.01;
            }
        }
        if (cover < best.cover) {
            best = {QRect(at, size), cover};
            // No place can beat zero cover, so the search stops there.
            if (cover == 0) {
                break;
            }
        }
    }
    return best;
}

ContourLegend::ContourLegend(QChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
    setObjectName(QStringLiteral("?CONTOURLEGEND"));
    // Mouse events pass through the legend to the chart underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_chart != nullptr) {
        // The plot moves when the chart is resized: the legend finds its place again.
        connect(m_chart, &QChart::plotAreaChanged, this, [this] {
            if (isVisible()) {
                place();
            }
        });
    }
    // The legend stays hidden until setMap() gives it a map that is not empty.
    hide();
}

void ContourLegend::setMap(const calculation::ContourMap& map) {
    m_map = map;
    setVisible(!m_map.empty());
    place();
    update();
}

QStringList ContourLegend::lines() const {
    return legendLines(m_map, m_form);
}

QSize ContourLegend::sizeHint() const {
    return legendSize(font(), m_map, m_form);
}

std::vector<QRectF> ContourLegend::bubbleRects() const {
    std::vector<QRectF> rects;
    if (m_chart == nullptr) {
        return rects;
    }
    for (QAbstractSeries* s : m_chart->series()) {
        const auto* scatter = qobject_cast<QScatterSeries*>(s);
        // A series with no points adds no rectangle; otherwise only its first point counts, as a
        // square of its marker size.
        if (scatter == nullptr || scatter->count() == 0) {
            continue;
        }
        const QPointF c = m_chart->mapToPosition(scatter->at(0), s);
        const double r = scatter->markerSize() / 2;
        rects.emplace_back(c.x() - r, c.y() - r, 2 * r, 2 * r);
    }
    return rects;
}

void ContourLegend::place() {
    if (parentWidget() == nullptr) {
        return;
    }
    const QRectF plot = m_chart != nullptr ? m_chart->plotArea() : QRectF();
    const std::vector<QRectF> bubbles = bubbleRects();
    // A label stands beside its bubble: the room of one line of text.
    const double labelRoom = QFontMetrics(font()).height() + 2;
    const QSize chart = parentWidget()->size();
    // In full where that covers no bubble, else in the form that covers fewest (the smallest of
    // those that cover as few).
    m_form = LegendForm::Full;
    // Full is tried first; Compact and then Narrow are tried only while the cover is above zero.
    LegendPlace at =
        legendPlace(legendSize(font(), m_map, m_form), chart, plot, bubbles, labelRoom);
    for (const LegendForm form : {LegendForm::Compact, LegendForm::Narrow}) {
        if (at.cover == 0) {
            break;
        }
        const LegendPlace other =
            legendPlace(legendSize(font(), m_map, form), chart, plot, bubbles, labelRoom);
        // Covering as much, the smaller form leaves more of the map in sight.
        if (other.cover <= at.cover) {
            at = other;
            m_form = form;
        }
    }
    setGeometry(at.rect);
    // Raising the legend keeps it above the chart after it moves.
    raise();
    update();
}

void ContourLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scale is read at each paint, so the bar follows the chart's current axis range.
    paintLegend(p, font(), m_map, rect(), metresPerPixel(m_chart), m_form);
}

}  // namespace presentation::ui
