#include "presentation/ui/contour_legend.h"

#include "presentation/contour_layer.h"

#include <QChart>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <limits>

namespace presentation::ui {

namespace {

constexpr int kPad = 6;
constexpr int kSwatch = 22;
constexpr int kBarRoom = 28;  // the scale bar with its text
constexpr int kGap = 6;       // between the legend and the plot's frame

QColor fromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                  static_cast<int>(value >> 16 & 0xFF));
}

}  // namespace

QStringList legendLines(const calculation::ContourMap& map) {
    QStringList out;
    if (map.empty()) {
        return out;
    }
    out << QStringLiteral("Geurcontouren");
    for (const LegendRow& row : legendRows(map)) {
        out << row.level + QStringLiteral("  ") + row.area;
    }
    // The extent on two lines, so that the legend stays narrow.
    out << gridLine(map.geometry);
    out << extentLine(map.geometry).split(QStringLiteral(", "));
    return out;
}

QSize legendSize(const QFont& font, const calculation::ContourMap& map) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(font);
    const QStringList texts = legendLines(map);
    int width = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QFontMetrics& m = i == 0 ? QFontMetrics(bold) : fm;
        const bool level = i > 0 && i <= static_cast<qsizetype>(map.levels.size());
        width = std::max(width, m.horizontalAdvance(texts[i]) + (level ? kSwatch + kPad : 0));
    }
    return QSize(width + 2 * kPad,
                 static_cast<int>(texts.size()) * fm.height() + 2 * kPad + kBarRoom);
}

void paintLegend(QPainter& p, const QFont& font, const calculation::ContourMap& map,
                 const QRect& box, double metresPerPixel) {
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), box.size()), QColor(255, 255, 255, 225));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(QRect(QPoint(0, 0), box.size()).adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font);
    const QStringList texts = legendLines(map);
    const std::vector<LegendRow> rows = legendRows(map);
    int y = kPad;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        int x = kPad;
        const qsizetype row = i - 1;
        if (row >= 0 && row < static_cast<qsizetype>(rows.size())) {
            QPen pen(fromColourValue(rows[static_cast<std::size_t>(row)].colour));
            pen.setWidthF(3);
            p.setPen(pen);
            p.drawLine(x, y + fm.height() / 2, x + kSwatch - 4, y + fm.height() / 2);
            x += kSwatch + kPad;
        }
        QFont f = font;
        f.setBold(i == 0);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(x, y + fm.ascent(), texts[i]);
        y += fm.height();
    }
    // The scale bar: a round number of metres at the map's scale.
    const double metres =
        metresPerPixel > 0 ? scaleBarMetres(metresPerPixel * (box.width() - 2 * kPad)) : 0;
    if (metres > 0) {
        const int length = static_cast<int>(metres / metresPerPixel);
        const int base = y + kBarRoom - fm.height() - 2;
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(kPad, base, kPad + length, base);
        p.drawLine(kPad, base - 4, kPad, base + 4);
        p.drawLine(kPad + length, base - 4, kPad + length, base + 4);
        p.setFont(font);
        p.drawText(kPad, base + fm.ascent() + 2,
                   QStringLiteral("%1 m").arg(static_cast<qint64>(metres)));
    }
    p.restore();
}

double metresPerPixel(const QChart* chart) {
    if (chart == nullptr) {
        return 0;
    }
    const auto axes = chart->axes(Qt::Horizontal);
    const auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    const double pixels = chart->plotArea().width();
    if (axis == nullptr || pixels < 1) {
        return 0;
    }
    return (axis->max() - axis->min()) / pixels;
}

QRect legendPlace(const QSize& size, const QSize& chartSize, const QRectF& plot,
                  const std::vector<QRectF>& taken) {
    if (plot.isEmpty()) {
        return QRect(QPoint(std::max(0, chartSize.width() - size.width() - 8), 8), size);
    }
    const int left = static_cast<int>(plot.left());
    const int top = static_cast<int>(plot.top());
    const int right = static_cast<int>(plot.right());
    const int bottom = static_cast<int>(plot.bottom());
    if (chartSize.width() - right - 2 * kGap >= size.width()) {
        return QRect(QPoint(right + 2 * kGap, top), size);
    }
    const QRect corners[] = {
        QRect(QPoint(right - kGap - size.width(), top + kGap), size),
        QRect(QPoint(left + kGap, top + kGap), size),
        QRect(QPoint(right - kGap - size.width(), bottom - kGap - size.height()), size),
        QRect(QPoint(left + kGap, bottom - kGap - size.height()), size),
    };
    const QRect* best = &corners[0];
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const QRect& corner : corners) {
        const QRectF at(corner);
        const auto covered = static_cast<std::size_t>(std::count_if(
            taken.begin(), taken.end(), [&at](const QRectF& t) { return t.intersects(at); }));
        if (covered < fewest) {
            fewest = covered;
            best = &corner;
        }
        if (covered == 0) {
            break;
        }
    }
    return *best;
}

ContourLegend::ContourLegend(QChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
    setObjectName(QStringLiteral("?CONTOURLEGEND"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_chart != nullptr) {
        // The plot moves when the chart is resized: the legend finds its place again.
        connect(m_chart, &QChart::plotAreaChanged, this, [this] {
            if (isVisible()) {
                place();
            }
        });
    }
    hide();
}

void ContourLegend::setMap(const calculation::ContourMap& map) {
    m_map = map;
    setVisible(!m_map.empty());
    place();
    update();
}

QStringList ContourLegend::lines() const {
    return legendLines(m_map);
}

QSize ContourLegend::sizeHint() const {
    return legendSize(font(), m_map);
}

std::vector<QRectF> ContourLegend::bubbleRects() const {
    std::vector<QRectF> rects;
    if (m_chart == nullptr) {
        return rects;
    }
    // A label stands beside its bubble: the room of one line of text all round.
    const double label = QFontMetrics(font()).height() + 2;
    for (QAbstractSeries* s : m_chart->series()) {
        const auto* scatter = qobject_cast<QScatterSeries*>(s);
        if (scatter == nullptr || scatter->count() == 0) {
            continue;
        }
        const QPointF c = m_chart->mapToPosition(scatter->at(0), s);
        const double r = scatter->markerSize() / 2 + label;
        rects.emplace_back(c.x() - r, c.y() - r, 2 * r, 2 * r);
    }
    return rects;
}

void ContourLegend::place() {
    if (parentWidget() == nullptr) {
        return;
    }
    const QRectF plot = m_chart != nullptr ? m_chart->plotArea() : QRectF();
    setGeometry(legendPlace(sizeHint(), parentWidget()->size(), plot, bubbleRects()));
    raise();
}

void ContourLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLegend(p, font(), m_map, rect(), metresPerPixel(m_chart));
}

}  // namespace presentation::ui
