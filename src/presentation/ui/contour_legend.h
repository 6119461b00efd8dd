#pragma once
// The legend of the contour map, laid over the top right of the chart: a line in each level's
// colour with the level and the area inside its contour, the grid and its extent, and a scale bar
// in metres that follows the chart's present scale.

#include "calculation/contours.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace presentation::ui {

class ContourLegend : public QWidget {
    Q_OBJECT
public:
    // `chart` gives the scale: metres per pixel of its plot.
    ContourLegend(QChart* chart, QWidget* parent);

    // The map shown (empty: the legend hides).
    void setMap(const calculation::ContourMap& map);
    // Its place at the top right of the parent, its size fitted to its texts.
    void place();

    [[nodiscard]] QSize sizeHint() const override;
    // The texts shown, one per line, for tests.
    [[nodiscard]] QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] double metresPerPixel() const;

    QChart* m_chart;
    calculation::ContourMap m_map;
};

}  // namespace presentation::ui
