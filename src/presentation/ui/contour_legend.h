#pragma once
// The legend of the contour map: a line in each level's colour with the level and the area inside
// its contour, the grid and its extent, and a scale bar in metres at the chart's present scale.
// In a window it lies beside the plot where the chart leaves room for it, else in a corner of the
// plot that covers no bubble; the report's map paints the same legend beside its chart.

#include "calculation/contours.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace presentation::ui {

// The legend's texts, one per line: its title, one line per level, the grid, and its extent
// across and up.
[[nodiscard]] QStringList legendLines(const calculation::ContourMap& map);
// The room the legend takes in `font`, its scale bar included.
[[nodiscard]] QSize legendSize(const QFont& font, const calculation::ContourMap& map);
// The legend painted into `box` on a white ground; the scale bar at `metresPerPixel` of the map
// drawn on the same painter (none at 0).
void paintLegend(QPainter& painter, const QFont& font, const calculation::ContourMap& map,
                 const QRect& box, double metresPerPixel);
// Metres of the national grid per pixel of the chart's plot, across; 0 without a plot.
[[nodiscard]] double metresPerPixel(const QChart* chart);

// Where a legend of `size` goes on a chart of `chartSize` with its plot at `plot`: beside the plot
// on the right where that leaves room, else the corner of the plot (top right, top left, bottom
// right, bottom left) that meets none of `taken` (the bubbles with their labels), else the corner
// that meets fewest.
[[nodiscard]] QRect legendPlace(const QSize& size, const QSize& chartSize, const QRectF& plot,
                                const std::vector<QRectF>& taken);

class ContourLegend : public QWidget {
    Q_OBJECT
public:
    // `chart` gives the scale (metres per pixel of its plot) and the places of the bubbles.
    ContourLegend(QChart* chart, QWidget* parent);

    // The map shown (empty: the legend hides).
    void setMap(const calculation::ContourMap& map);
    // Its place on the parent (legendPlace()), its size fitted to its texts.
    void place();

    [[nodiscard]] QSize sizeHint() const override;
    // The texts shown, one per line, for tests.
    [[nodiscard]] QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bubbles of the chart with room for their labels, in the parent's coordinates.
    [[nodiscard]] std::vector<QRectF> bubbleRects() const;

    QChart* m_chart;
    calculation::ContourMap m_map;
};

}  // namespace presentation::ui
