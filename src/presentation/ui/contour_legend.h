#pragma once
// The legend of the contour map: a line in each level's colour with the level and the area inside
// its contour, the grid and its extent, and a scale bar in metres at the chart's present scale.
// In a window it lies beside the plot where the chart leaves room for it, else inside the plot
// where it covers no bubble (made compact where that helps); the report's map paints the same
// legend beside its chart.

#include "calculation/contours.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace presentation::ui {

// The legend in full (its title, a line per level with its area, the grid, its extent across and
// up, the scale bar), compact (the levels with their areas and the scale bar) or narrow (each
// level with its area under it, and the scale bar), for a chart with little room.
enum class LegendForm { Full, Compact, Narrow };

// The legend's texts, one per line.
[[nodiscard]] QStringList legendLines(const calculation::ContourMap& map,
                                      LegendForm form = LegendForm::Full);
// The room the legend takes in `font`, its scale bar included.
[[nodiscard]] QSize legendSize(const QFont& font, const calculation::ContourMap& map,
                               LegendForm form = LegendForm::Full);
// The legend painted into `box` on a white ground; the scale bar at `metresPerPixel` of the map
// drawn on the same painter (none at 0).
void paintLegend(QPainter& painter, const QFont& font, const calculation::ContourMap& map,
                 const QRect& box, double metresPerPixel, LegendForm form = LegendForm::Full);
// Metres of the national grid per pixel of the chart's plot, across; 0 without a plot.
[[nodiscard]] double metresPerPixel(const QChart* chart);

struct LegendPlace {
    QRect rect;
    // How much it covers: 1 for every bubble under it, a hundredth for every bubble whose label
    // may stand under it.
    double cover = 0;
};
// Where a legend of `size` goes on a chart of `chartSize` with its plot at `plot`: beside the plot
// on the right where that leaves room; else inside the plot, in the first of its corners (top
// right, top left, bottom right, bottom left) or places along its edges that covers least of the
// `bubbles`, each with `labelRoom` pixels round it for its label.
[[nodiscard]] LegendPlace legendPlace(const QSize& size, const QSize& chartSize, const QRectF& plot,
                                      const std::vector<QRectF>& bubbles, double labelRoom);

class ContourLegend : public QWidget {
    Q_OBJECT
public:
    // `chart` gives the scale (metres per pixel of its plot) and the places of the bubbles.
    ContourLegend(QChart* chart, QWidget* parent);

    // The map shown (empty: the legend hides).
    void setMap(const calculation::ContourMap& map);
    // Its place on the parent (legendPlace()), its size fitted to its texts: in full where that
    // covers no bubble, else in the form that covers fewest (the smallest of those that cover as
    // few).
    void place();
    [[nodiscard]] LegendForm form() const { return m_form; }

    [[nodiscard]] QSize sizeHint() const override;
    // The texts shown, one per line, for tests.
    [[nodiscard]] QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bubbles of the chart, in the parent's coordinates.
    [[nodiscard]] std::vector<QRectF> bubbleRects() const;

    QChart* m_chart;
    calculation::ContourMap m_map;
    LegendForm m_form = LegendForm::Full;
};

}  // namespace presentation::ui
