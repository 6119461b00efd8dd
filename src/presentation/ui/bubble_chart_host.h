#pragma once
// The bubble chart inside a window: the Calculation window and the viewer each own one host,
// which creates the chart control right of the window's hidden ?HEADER region, keeps it placed
// whenever the window is resized, draws the window's result grid into it, follows the two check
// boxes "Grid aan" (?SHOWGRID) and "Gelijke schaal" (?LOC:EQUALSCALE), and exports the drawn chart
// for the report.
//
//     BubbleChartHost chart(window, presentation::kBerekenenHeader, messages);
//     chart.createOcx();                                  // once, while the window opens
//     chart.bindCheckBoxes(showGridBox, equalScaleBox, [&] { chart.drawBubble(gridq, naam); });
//     chart.drawBubble(gridq, bedNaam);                   // after a load or a model run

#include "presentation/bubble_chart.h"
#include "presentation/desktop_opener.h"
#include "presentation/report.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

class QCheckBox;
class QWidget;

namespace platform::ui_chart {
class ChartControl;
}

namespace platform {
class BusyCursor;
}

namespace platform::ui {
class GrowingPanel;
}

namespace presentation::ui {

class BubbleChartHost : public QObject {
    Q_OBJECT
public:
    // Creates the control as a child of `parent`; on failure returns nullptr and says why in
    // `error`.
    using Factory = std::function<std::unique_ptr<platform::ui_chart::ChartControl>(
        QWidget* parent, QString* error)>;

    // `header` is the window's ?HEADER region in dialog units of the window's font. The host
    // places the chart after every resize of `window`.
    BubbleChartHost(QWidget& window, const DialogRect& header, platform::MessageSink& messages,
                    Factory factory = {});
    ~BubbleChartHost() override;

    // CREATEOCX: replaces any chart by a new, hidden one and lays it out. When the control
    // cannot be created the window gets the message and works on without a chart.
    void createOcx();
    // RESIZEWINDOW: the window at least its minimum size, the chart right of the region. The
    // minimum also leaves the chart its smallest readable size (ChartControl::minimumSizeHint(),
    // at least the least width set) right of the left-hand controls at their least.
    void resizeWindow();
    // DRAWBUBBLE with the host's flags; shows the "Grid aan" box and the chart. With `contours`
    // its lines lie under the bubbles and its legend over the chart's top right.
    void drawBubble(const calculation::Gridq& gridq, const QString& bedNaam,
                    const calculation::ContourMap* contours = nullptr);
    // The legend of the contours drawn last (nullptr before the chart exists).
    [[nodiscard]] class ContourLegend* legend() const { return m_legend; }
    // The grid lines follow showGrid(), without redrawing the data.
    void gridToggle();
    // Marks the bubble of the point-list row numbered `volgnummer` (0: none) on the chart.
    void markRow(int32_t volgnummer);
    // The drawn chart as "WordPlot.bmp" in `homeDir` (an existing picture is replaced): its path,
    // or empty when there is no chart or the file cannot be written.
    [[nodiscard]] QString writePicture(const QString& homeDir);
    // The chart of `gridq` drawn anew at the report's size with the host's flags, whatever the
    // window shows, as "WordPlot.bmp" in `homeDir`: its path, or empty when there is no chart or
    // the file cannot be written.
    [[nodiscard]] QString writeReportPicture(const QString& homeDir,
                                             const calculation::Gridq& gridq,
                                             const QString& bedNaam);

    // SHOWGRID (0 when the window opens) and LOC:EQUALSCALE (1 when it opens).
    [[nodiscard]] bool showGrid() const { return m_showGrid; }
    [[nodiscard]] bool equalScale() const { return m_equalScale; }
    void setShowGrid(bool on) { m_showGrid = on; }
    void setEqualScale(bool on) { m_equalScale = on; }

    // Sets the boxes to the flags and follows them: "Grid aan" clicked runs gridToggle(),
    // "Gelijke schaal" clicked runs `redraw`, which draws the window's grid again. The "Grid aan"
    // box stays hidden until the first drawing.
    void bindCheckBoxes(QCheckBox* showGridBox, QCheckBox* equalScaleBox,
                        std::function<void()> redraw);

    [[nodiscard]] platform::ui_chart::ChartControl* chart() const { return m_chart.get(); }
    // The left-hand controls of a window whose panel grows: the chart keeps its gap to the
    // panel's right edge, and the panel leaves the chart its smallest readable size. Without it
    // the chart keeps its gap to the controls left of it.
    void setPanel(platform::ui::GrowingPanel& panel);
    // The chart is never narrower than `pixels` (what the window places under it), also at the
    // window's minimum size.
    void setLeastWidth(int pixels) { m_leastWidth = pixels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    DialogRect m_header;
    platform::MessageSink& m_messages;
    Factory m_factory;
    std::unique_ptr<platform::ui_chart::ChartControl> m_chart;
    QPointer<QCheckBox> m_showGridBox;
    bool m_showGrid = false;
    bool m_equalScale = true;
    bool m_resizing = false;
    class ContourLegend* m_legend = nullptr;
    QPointer<platform::ui::GrowingPanel> m_panel;
    int m_leastWidth = 0;

    // The chart's smallest readable size, and the pixels the window needs right of the panel for
    // it (its gap, the chart, the margin right of it).
    [[nodiscard]] QSize chartMinimum() const;
    [[nodiscard]] int roomRightOfPanel() const;
};

// The size of the chart's picture in a report, in pixels.
inline constexpr QSize kReportPictureSize(900, 820);

// The report of a window: the chart of the report's data drawn at the report's size into
// `homeDir` (left out when that fails), then writeReport() into `outputDir`.
ReportResult makeReport(BubbleChartHost& chart, ReportInput input, const QString& homeDir,
                        const QString& outputDir, platform::MessageSink& messages,
                        DocumentOpener& opener, platform::BusyCursor* busy = nullptr);

// The chart of `gridq` drawn without a window, at `size` pixels, with equal scale and without
// grid lines unless asked, written as a Windows bitmap to `path`. Needs a QApplication (on a
// machine without a display, the "offscreen" platform). False when nothing could be written.
[[nodiscard]] bool drawChartPicture(const calculation::Gridq& gridq, const QString& bedNaam,
                                    const QString& path, QSize size = kReportPictureSize,
                                    bool equalScale = true, bool showGrid = false);

}  // namespace presentation::ui
