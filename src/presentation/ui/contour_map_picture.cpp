#include "presentation/ui/contour_map_picture.h"

#include "platform/ui_chart/chart_control.h"
#include "presentation/bubble_chart.h"
#include "presentation/contour_page.h"
#include "presentation/ui/contour_legend.h"

#include <QChart>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace presentation::ui {

namespace {

// The height at which the chart's square plot takes the whole width: the plot's side when the
// width limits it, plus the room above and below the plot (axes, bubble legend, footnote), which
// is the height less the side when the height limits it.
int fittedHeight(platform::ui_chart::ChartControl& chart, int width) {
    auto plotSide = [&chart, width](int height) {
        chart.resize(width, height);
        (void)chart.grab();  // laid out at that size
        return chart.chart()->plotArea().height();
    };
    const double side = plotSide(width * 2);
    const int low = std::max(1, width / 2);
    const double room = low - plotSide(low);
    return static_cast<int>(std::ceil(side + std::max(0.0, room)));
}

}  // namespace

QImage contourMapImage(const calculation::Gridq& gridq, const QString& bedNaam,
                       const calculation::ContourMap& map, int width, int scale) {
    if (map.empty() || width < 1 || scale < 1) {
        return {};
    }
    // The chart on a parent that is never shown, so that drawing it opens no window.
    QWidget holder;
    platform::ui_chart::ChartControl chart(&holder);
    QFont font = chart.font();
    font.setPointSize(9);
    const QSize legend = legendSize(font, map);
    const int chartWidth = std::max(width / 2, width - legend.width() - 8);
    chart.resize(chartWidth, chartWidth);
    layoutChart(&chart);
    drawBubble(chart, gridq, bedNaam, true, false, &map);
    const int height = fittedHeight(chart, chartWidth);
    chart.resize(chartWidth, height);
    (void)chart.grab();  // laid out at its size before the plot's scale is read
    const QRectF plot = chart.chart()->plotArea();
    // Beside the chart, level with the top of its plot.
    const QRect box(QPoint(chartWidth + 4, static_cast<int>(plot.top())), legend);

    QImage image(QSize(width, std::max(height, box.bottom() + 4)) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    paintLegend(painter, font, map, box, metresPerPixel(chart.chart()));
    painter.end();
    return image;
}

bool drawContourMapPicture(const calculation::Gridq& gridq, const QString& bedNaam,
                           const calculation::ContourMap& map, const QString& path) {
    const QImage image = contourMapImage(gridq, bedNaam, map);
    return !image.isNull() && image.save(path, "PNG");
}

QString writeContourMapOf(ReportInput& input, const QString& dir) {
    input.contourPicturePath.clear();
    if (!input.contours || input.contours->empty()) {
        return {};
    }
    const QString path = QDir(dir.trimmed()).filePath(kContourMapFile);
    if (drawContourMapPicture(input.gridq, input.bedNaam, *input.contours, path)) {
        input.contourPicturePath = path;
    }
    return input.contourPicturePath;
}

}  // namespace presentation::ui
