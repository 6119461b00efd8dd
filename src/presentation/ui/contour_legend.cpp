#include "presentation/ui/contour_legend.h"

#include "presentation/contour_layer.h"

#include <QChart>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

namespace presentation::ui {

namespace {

constexpr int kPad = 6;
constexpr int kSwatch = 22;
constexpr int kBarRoom = 28;  // the scale bar with its text

QColor fromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                  static_cast<int>(value >> 16 & 0xFF));
}

}  // namespace

ContourLegend::ContourLegend(QChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
    setObjectName(QStringLiteral("?CONTOURLEGEND"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ContourLegend::setMap(const calculation::ContourMap& map) {
    m_map = map;
    setVisible(!m_map.empty());
    place();
    update();
}

QStringList ContourLegend::lines() const {
    QStringList out;
    if (m_map.empty()) {
        return out;
    }
    out << QStringLiteral("Geurcontouren");
    for (const LegendRow& row : legendRows(m_map)) {
        out << row.level + QStringLiteral("  ") + row.area;
    }
    out << gridLine(m_map.geometry) << extentLine(m_map.geometry);
    return out;
}

QSize ContourLegend::sizeHint() const {
    const QFontMetrics fm(font());
    int width = 0;
    const QStringList texts = lines();
    for (const QString& text : texts) {
        width = std::max(width, fm.horizontalAdvance(text));
    }
    return QSize(width + kSwatch + 3 * kPad,
                 static_cast<int>(texts.size()) * fm.height() + 2 * kPad + kBarRoom);
}

void ContourLegend::place() {
    if (parentWidget() == nullptr) {
        return;
    }
    const QSize size = sizeHint();
    // Beside the plot where the chart leaves room for it, else over the plot's top right.
    const QRectF plot = m_chart != nullptr ? m_chart->plotArea() : QRectF();
    const int room = parentWidget()->width() - static_cast<int>(plot.right()) - 16;
    if (!plot.isEmpty() && room >= size.width()) {
        setGeometry(static_cast<int>(plot.right()) + 12, static_cast<int>(plot.top()), size.width(),
                    size.height());
    } else {
        setGeometry(parentWidget()->width() - size.width() - 8, 8, size.width(), size.height());
    }
    raise();
}

double ContourLegend::metresPerPixel() const {
    if (m_chart == nullptr) {
        return 0;
    }
    const auto axes = m_chart->axes(Qt::Horizontal);
    const auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    const double pixels = m_chart->plotArea().width();
    if (axis == nullptr || pixels < 1) {
        return 0;
    }
    return (axis->max() - axis->min()) / pixels;
}

void ContourLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(255, 255, 255, 225));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font());
    const QStringList texts = lines();
    const std::vector<LegendRow> rows = legendRows(m_map);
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
        QFont f = font();
        f.setBold(i == 0);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(x, y + fm.ascent(), texts[i]);
        y += fm.height();
    }
    // The scale bar: a round number of metres at the chart's present scale.
    const double mpp = metresPerPixel();
    const double metres = mpp > 0 ? scaleBarMetres(mpp * (width() - 2 * kPad)) : 0;
    if (metres > 0) {
        const int length = static_cast<int>(metres / mpp);
        const int base = y + kBarRoom - fm.height() - 2;
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(kPad, base, kPad + length, base);
        p.drawLine(kPad, base - 4, kPad, base + 4);
        p.drawLine(kPad + length, base - 4, kPad + length, base + 4);
        p.setFont(font());
        p.drawText(kPad, base + fm.ascent() + 2,
                   QStringLiteral("%1 m").arg(static_cast<qint64>(metres)));
    }
}

}  // namespace presentation::ui
