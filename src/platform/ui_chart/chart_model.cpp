/*
 * Holds the state set through the chart interface: a sparse data grid keyed by row and column,
 * column labels, a look per series keyed by its first column, two axes that are each automatic or
 * fixed, a footnote and a map underlay. Each setter stores its value and calls touch(), which
 * calls changed() only while drawing is on. With drawing off, changes pile up and setRepaint(true)
 * shows them at once. Changes that alter the bubbles or the underlay raise the data generation, so
 * a view can tell when its series must be rebuilt. Scales are computed on demand from the bubbles
 * and the underlay extent.
 */
#include "platform/ui_chart/chart_model.h"

#include <algorithm>
#include <cmath>

namespace platform::ui_chart {

// With no values on an axis the result is 0..1000 with 5 major and 2 minor divisions. Otherwise
// the range is widened by 5% of its span on each side, or by 50 when the span is zero. The step is
// 1, 2 or 5 times a power of ten, near a fifth of the widened range, and the bounds are rounded
// outward to multiples of the step. Worked example: 1000..2000 widens to 950..2050, raw is 220,
// the mantissa is 2.2, so the unit is 5. The step of 500 gives 500..2500 with 4 major and 5 minor
// divisions.
Scale automaticScale(std::optional<double> low, std::optional<double> high) {
    if (!low || !high) {
        return Scale{0, 1000, 5, 2};
    }
    double lo = std::min(*low, *high);
    double hi = std::max(*low, *high);
    const double span = hi - lo;
    const double room = span > 0 ? span * 0.05 : 50.0;
    lo -= room;
    hi += room;

    // About five divisions of 1, 2 or 5 times a power of ten.
    const double raw = (hi - lo) / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / magnitude;
    const double unit = mantissa <= 1.0   ? 1.0
                        : mantissa <= 2.0 ? 2.0
                        : mantissa <= 5.0 ? 5.0
                                          : 10.0;
    // The step is never below 1; a span of 0.1, for example, would otherwise give a step of 0.05.
    const double step = std::max(unit * magnitude, 1.0);
    const double minimum = std::floor(lo / step) * step;
    const double maximum = std::ceil(hi / step) * step;
    const int major = std::max(1, static_cast<int>(std::lround((maximum - minimum) / step)));
    return Scale{minimum, maximum, major, unit == 2.0 ? 4 : 5};
}

void ChartModel::touch() {
    if (m_repaint) {
        changed();
    }
}

void ChartModel::setRepaint(bool on) {
    m_repaint = on;
    touch();
}

void ChartModel::setPlotAutoLayout(bool on) {
    m_plotAutoLayout = on;
    touch();
}

// The rectangle is normalized, so a negative width or height is stored as a positive one.
void ChartModel::setPlotLocationRect(const QRectF& rect) {
    m_plotRect = rect.normalized();
    touch();
}

// Drawing on or off, the plot layout and rectangle, and the shown state all survive; everything
// else goes back to its start value.
void ChartModel::applyTemplate() {
    m_rows = 0;
    m_columns = 0;
    m_data.clear();
    m_columnLabels.clear();
    m_series.clear();
    m_footnote.clear();
    for (Axis& a : m_axes) {
        a = Axis{};
    }
    m_underlay.clear();
    m_underlayExtent = QRectF();
    ++m_dataGeneration;
    touch();
}

// The extent joins the bubbles in the automatic scales; the generation rises so the lines are
// drawn again.
void ChartModel::setUnderlay(std::vector<MapLine> lines, const QRectF& extent) {
    m_underlay = std::move(lines);
    m_underlayExtent = extent;
    ++m_dataGeneration;
    touch();
}

void ChartModel::setAxisScaleVisible(int axis, bool visible) {
    if (validAxis(axis)) {
        m_axes[axis].scaleVisible = visible;
        touch();
    }
}

void ChartModel::setFootnote(const QString& text) {
    m_footnote = text;
    touch();
}

// Negative counts become 0. Cells, labels and series looks beyond the new size are dropped, so
// growing the grid again does not bring them back.
void ChartModel::setDataGridSize(int rows, int columns) {
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    std::erase_if(m_data, [&](const auto& cell) {
        return cell.first.first > m_rows || cell.first.second > m_columns;
    });
    std::erase_if(m_columnLabels, [&](const auto& l) { return l.first > m_columns; });
    std::erase_if(m_series, [&](const auto& s) { return s.first > m_columns; });
    ++m_dataGeneration;
    touch();
}

// Switching off first freezes the present automatic scale through fix(), so the bounds read
// afterwards stay the same. Switching on leaves the fixed values stored but unused.
void ChartModel::setAxisAuto(int axis, bool on) {
    if (!validAxis(axis)) {
        return;
    }
    if (!on) {
        fix(axis);
    }
    m_axes[axis].automatic = on;
    touch();
}

void ChartModel::setColumnLabel(int column, const QString& label) {
    if (column >= 1 && column <= m_columns) {
        m_columnLabels[column] = label;
        ++m_dataGeneration;
        touch();
    }
}

// A value outside the grid, or one that is not finite (NaN, infinity), is ignored; a cell set
// again is overwritten.
void ChartModel::setData(int row, int column, double value) {
    if (row >= 1 && row <= m_rows && column >= 1 && column <= m_columns && std::isfinite(value)) {
        m_data[{row, column}] = value;
        ++m_dataGeneration;
        touch();
    }
}

void ChartModel::setSeriesPointLabel(int column, LabelLocation location, LabelComponent component) {
    if (column >= 1 && column <= m_columns) {
        SeriesLook& s = m_series[column];
        s.location = location;
        s.component = component;
        ++m_dataGeneration;
        touch();
    }
}

void ChartModel::setSeriesFillColor(int column, uint32_t colour) {
    if (column >= 1 && column <= m_columns) {
        // Only the low 24 bits are kept. A look set on a column that does not begin a triple is
        // stored but is never read by bubbles().
        m_series[column].colour = colour & 0xFFFFFFu;
        ++m_dataGeneration;
        touch();
    }
}

void ChartModel::setSeriesToolTip(int column, const QString& text) {
    if (column >= 1 && column <= m_columns) {
        m_series[column].toolTip = text;
        ++m_dataGeneration;
        touch();
    }
}

Scale ChartModel::automatic(int axis) const {
    std::optional<double> low;
    std::optional<double> high;
    for (const Bubble& b : bubbles()) {
        const double v = axis == kAxisX ? b.x : b.y;
        low = low ? std::min(*low, v) : v;
        high = high ? std::max(*high, v) : v;
    }
    // In data coordinates the rectangle's top is the smaller Y, so it widens the low end of the Y
    // axis.
    if (!m_underlayExtent.isEmpty()) {
        const double a = axis == kAxisX ? m_underlayExtent.left() : m_underlayExtent.top();
        const double b = axis == kAxisX ? m_underlayExtent.right() : m_underlayExtent.bottom();
        low = low ? std::min(*low, a) : a;
        high = high ? std::max(*high, b) : b;
    }
    return automaticScale(low, high);
}

Scale ChartModel::scale(int axis) const {
    if (!validAxis(axis)) {
        return Scale{};
    }
    return m_axes[axis].automatic ? automatic(axis) : m_axes[axis].fixed;
}

// Only an automatic axis is frozen. Because of that, setAxisMinimum(0, 100) followed by
// setAxisMaximum(0, 900) keeps the 100 already set.
void ChartModel::fix(int axis) {
    if (m_axes[axis].automatic) {
        m_axes[axis].fixed = automatic(axis);
        m_axes[axis].automatic = false;
    }
}

double ChartModel::axisMinimum(int axis) const {
    return scale(axis).minimum;
}
double ChartModel::axisMaximum(int axis) const {
    return scale(axis).maximum;
}
int ChartModel::majorDivision(int axis) const {
    return scale(axis).majorDivision;
}
int ChartModel::minorDivision(int axis) const {
    return scale(axis).minorDivision;
}

void ChartModel::setMajorDivision(int axis, int divisions) {
    if (validAxis(axis) && divisions >= 1) {
        fix(axis);
        m_axes[axis].fixed.majorDivision = divisions;
        touch();
    }
}

void ChartModel::setMinorDivision(int axis, int divisions) {
    if (validAxis(axis) && divisions >= 1) {
        fix(axis);
        m_axes[axis].fixed.minorDivision = divisions;
        touch();
    }
}

void ChartModel::setAxisMinimum(int axis, double value) {
    if (validAxis(axis) && std::isfinite(value)) {
        fix(axis);
        m_axes[axis].fixed.minimum = value;
        touch();
    }
}

void ChartModel::setAxisMaximum(int axis, double value) {
    if (validAxis(axis) && std::isfinite(value)) {
        fix(axis);
        m_axes[axis].fixed.maximum = value;
        touch();
    }
}

void ChartModel::setAxisGridVisible(int axis, bool visible) {
    if (validAxis(axis)) {
        m_axes[axis].gridVisible = visible;
        touch();
    }
}

void ChartModel::showChart() {
    m_shown = true;
    touch();
}

void ChartModel::refresh() {
    touch();
}

// The model alone writes no picture; ChartControl overrides this.
bool ChartModel::writePictureToFile(const QString&) {
    return false;
}

std::optional<double> ChartModel::data(int row, int column) const {
    const auto it = m_data.find({row, column});
    if (it == m_data.end()) {
        return std::nullopt;
    }
    return it->second;
}

QString ChartModel::columnLabel(int column) const {
    const auto it = m_columnLabels.find(column);
    return it == m_columnLabels.end() ? QString() : it->second;
}

bool ChartModel::axisAuto(int axis) const {
    return validAxis(axis) && m_axes[axis].automatic;
}
bool ChartModel::axisScaleVisible(int axis) const {
    return validAxis(axis) && m_axes[axis].scaleVisible;
}
bool ChartModel::axisGridVisible(int axis) const {
    return validAxis(axis) && m_axes[axis].gridVisible;
}

// Columns 1, 4, 7 and so on each begin a series. A row gives a bubble only when both its X and its
// Y are set; a missing size counts as 0, and a missing colour takes the default. Bubbles come out
// by column, then by row, the order in which ChartControl pairs them with its labels. The label is
// the column label only for a series set to show its name above.
std::vector<Bubble> ChartModel::bubbles() const {
    std::vector<Bubble> out;
    for (int c = 1; c <= m_columns; c += 3) {
        const auto look = m_series.find(c);
        for (int r = 1; r <= m_rows; ++r) {
            const auto x = data(r, c);
            const auto y = data(r, c + 1);
            if (!x || !y) {
                continue;
            }
            Bubble b;
            b.column = c;
            b.x = *x;
            b.y = *y;
            b.size = data(r, c + 2).value_or(0);
            b.colour = kDefaultSeriesColour;
            if (look != m_series.end()) {
                if (look->second.colour) {
                    b.colour = *look->second.colour;
                }
                b.toolTip = look->second.toolTip;
                if (look->second.location == LabelLocation::Above &&
                    look->second.component == LabelComponent::SeriesName) {
                    b.label = columnLabel(c);
                }
            }
            out.push_back(b);
        }
    }
    return out;
}

}  // namespace platform::ui_chart
