#pragma once
// The chart control: a ChartModel drawn with Qt Charts as a map of the site. Every series is one
// round marker of a fixed size in pixels (3 size units make 15 pixels, whatever the scale), with
// its tool tip while the pointer rests on it. The plot is a square, so equal spans on both axes
// give as many pixels per metre across as up. Axis titles name the metres of the national grid.
// Labels stand above their bubble, or beside or below it where that is taken; a label that
// finds no free place is left out (its bubble keeps its tool tip), so that no two overlap. A
// legend names the three colours; the footnote sits under the plot, cut at its end with "..."
// when it is wider than the chart (the whole text is its tool tip). One bubble can be marked
// with a ring, as the highlighted row of a point list. Drawing happens when drawing is on
// (setRepaint(true)) and after every change made while it is on.

#include "platform/ui_chart/chart_model.h"

#include <QWidget>
#include <vector>

class QGraphicsEllipseItem;
class QGraphicsSimpleTextItem;
class QLabel;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QValueAxis;
QT_END_NAMESPACE

namespace platform::ui_chart {

class ChartControl : public QWidget, public ChartModel {
    Q_OBJECT
public:
    static constexpr double kPixelsPerSizeUnit = 5.0;

    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    void showChart() override;
    // The smallest size at which the chart reads whole: a plot as wide as several tick labels and
    // its axis titles, with the room round it for the tick labels and titles, the colour legend
    // on one line and the footnote.
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The control as drawn now, at its present size, as a Windows bitmap.
    [[nodiscard]] bool writePictureToFile(const QString& path) override;

    // Marks the bubble whose label is `label` with a ring; an empty text marks none.
    void setMarkedLabel(const QString& label);
    [[nodiscard]] const QString& markedLabel() const { return m_marked; }

    // For tests and for the window: the Qt Charts objects behind the drawing.
    [[nodiscard]] QChart* chart() const { return m_chart; }
    [[nodiscard]] QValueAxis* axis(int axis) const;
    [[nodiscard]] QLabel* footnoteLabel() const { return m_footnote; }
    [[nodiscard]] QWidget* legend() const { return m_legend; }
    // The labels as drawn, in the chart's coordinates; a label left out is not visible.
    [[nodiscard]] const std::vector<QGraphicsSimpleTextItem*>& labelItems() const {
        return m_labels;
    }
    // The ring round the marked bubble; hidden while none is marked.
    [[nodiscard]] QGraphicsEllipseItem* markItem() const { return m_mark; }

protected:
    void changed() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildSeries();
    void updateAxes();
    void placePlot();
    // The room placePlot() leaves round the plot for the tick labels, axis titles and the labels
    // of the bubbles at its edges.
    [[nodiscard]] QMargins plotMargins() const;
    // Labels and the ring follow the bubbles' places in the plot.
    void placeLabels();
    void showFootnote();

    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QValueAxis* m_axes[2] = {nullptr, nullptr};
    QLabel* m_footnote = nullptr;
    QWidget* m_legend = nullptr;
    std::vector<QGraphicsSimpleTextItem*> m_labels;  // one per series, in series order
    QGraphicsEllipseItem* m_mark = nullptr;
    QString m_marked;
    uint64_t m_drawnGeneration = ~uint64_t{0};
};

}  // namespace platform::ui_chart
