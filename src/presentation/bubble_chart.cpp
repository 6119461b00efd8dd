/*
 * Draws a calculation's result grid as a bubble chart, through the ChartComponent interface alone,
 * and works out where the chart sits in its window. drawBubble is the main path: it switches
 * drawing off, rebuilds the chart from the template, puts each row's X, Y and size into its own
 * three columns with the label, colour and tool tip from bubbleColour and bubbleToolTip, then
 * shows and refreshes the chart. With an equal scale it must refresh in the middle, because the
 * automatic bounds it copies exist only after that. gridToggle and layoutChart change one setting
 * each between switching drawing off and on.
 */
#include "presentation/bubble_chart.h"

#include "platform/pictures.h"
#include "platform/text.h"
#include "presentation/contour_layer.h"
#include "presentation/messages.h"

#include <cmath>

namespace presentation {

using platform::ui_chart::ChartComponent;
using platform::ui_chart::kAxisX;
using platform::ui_chart::kAxisY;
using platform::ui_chart::LabelComponent;
using platform::ui_chart::LabelLocation;

QString bubbleToolTip(const calculation::GridqRow& row) {
    namespace pic = platform::pictures;
    // The head is the sequence number and the ID without trailing blanks, for example "12 ABC";
    // both kinds of row begin with it.
    const QString head = QString::number(row.volgnummer) + u' ' + platform::trimRight(row.userId);
    if (row.type == calculation::kTypeBron) {
        return head + QStringLiteral(": emissiepunt, ") +
               pic::format(row.eVergund, u"@N11_").trimmed() + QStringLiteral(" ouE/s");
    }
    return head + QStringLiteral(": geurbelasting ") +
           pic::format(row.value, u"@N10_`1").trimmed() + QStringLiteral(" ouE/m\u00b3, norm ") +
           pic::format(row.limit, u"@N10_`1").trimmed() + QStringLiteral(" ouE/m\u00b3");
}

uint32_t bubbleColour(const calculation::GridqRow& row) {
    if (row.type == calculation::kTypeBron) {
        return kBubbleBlue;
    }
    // A load equal to its standard still counts as within it: value 3 and limit 3 give green,
    // while value 3.5 and limit 3 give red.
    return row.limit >= row.value ? kBubbleGreen : kBubbleRed;
}

void drawBubble(ChartComponent& chart, const calculation::Gridq& gridq, const QString& bedNaam,
                bool equalScale, bool showGrid, const calculation::ContourMap* contours) {
    // Drawing stays off while the template, contours and data go in, so the chart is not redrawn
    // after every single call.
    chart.setRepaint(false);
    chart.applyTemplate();
    if (contours != nullptr && !contours->empty()) {
        drawContours(chart, *contours);
    }
    chart.setAxisScaleVisible(kAxisY, true);
    chart.setAxisScaleVisible(kAxisX, true);
    chart.setFootnote(platform::trimRight(bedNaam));

    // Each series takes three columns from seriesColumn(i) = 3i + 1, so the last one ends at 3n +
    // 3; with n = 2 the series fill columns 4 to 9 and the grid has 9 columns.
    const int n = static_cast<int>(gridq.size());
    chart.setRepaint(false);
    chart.setDataGridSize(1, 3 * n + 3);
    chart.setAxisAuto(kAxisY, true);
    chart.setAxisAuto(kAxisX, true);

    // The loop counts from 1 to match seriesColumn, so row i of the loop is entry i - 1 of the
    // grid.
    for (int i = 1; i <= n; ++i) {
        const calculation::GridqRow& row = gridq[static_cast<size_t>(i - 1)];
        const int c = seriesColumn(i);
        chart.setColumnLabel(c, QString::number(row.volgnummer));
        chart.setData(1, c, row.xPos);
        chart.setData(1, c + 1, row.yPos);
        chart.setData(1, c + 2, kBubbleSize);
        chart.setSeriesPointLabel(c, LabelLocation::Above, LabelComponent::SeriesName);
        chart.setSeriesFillColor(c, bubbleColour(row));
        chart.setSeriesToolTip(c, bubbleToolTip(row));
    }

    if (equalScale) {
        // The automatic bounds exist only once the chart has taken in the new data.
        chart.setRepaint(true);
        chart.refresh();
        // The bounds are cut to whole numbers toward zero, so -12.7 becomes -12. For example X
        // from 0 to 1000 (span 1000) and Y from 200 to 600 (span 400) leave X automatic and fix Y
        // at 200 to 1200.
        const double xmin = std::trunc(chart.axisMinimum(kAxisX));
        const double xmax = std::trunc(chart.axisMaximum(kAxisX));
        const double ymin = std::trunc(chart.axisMinimum(kAxisY));
        const double ymax = std::trunc(chart.axisMaximum(kAxisY));
        if (xmax - xmin > ymax - ymin) {
            // Automatic mode is switched off before the divisions and bounds are written, and the
            // divisions are copied from the wider axis so that both axes step alike.
            chart.setAxisAuto(kAxisY, false);
            chart.setMajorDivision(kAxisY, chart.majorDivision(kAxisX));
            chart.setMinorDivision(kAxisY, chart.minorDivision(kAxisX));
            chart.setAxisMinimum(kAxisY, ymin);
            chart.setAxisMaximum(kAxisY, ymin + (xmax - xmin));
        } else {
            chart.setAxisAuto(kAxisX, false);
            chart.setMajorDivision(kAxisX, chart.majorDivision(kAxisY));
            chart.setMinorDivision(kAxisX, chart.minorDivision(kAxisY));
            chart.setAxisMinimum(kAxisX, xmin);
            chart.setAxisMaximum(kAxisX, xmin + (ymax - ymin));
        }
    }

    // The grid lines are set after the scales, so they apply both to an automatic axis and to a
    // fixed one.
    chart.setAxisGridVisible(kAxisX, showGrid);
    chart.setAxisGridVisible(kAxisY, showGrid);
    // Drawing comes back on only once every setting is in place; the chart is then shown and
    // refreshed so that it takes in all of them together.
    chart.setRepaint(true);
    chart.showChart();
    chart.refresh();
}

void gridToggle(ChartComponent& chart, bool showGrid) {
    // There is no refresh here. On a ChartModel it is switching drawing back on that calls
    // changed().
    chart.setRepaint(false);
    chart.setAxisGridVisible(kAxisX, showGrid);
    chart.setAxisGridVisible(kAxisY, showGrid);
    chart.setRepaint(true);
}

WindowLayout resizeLayout(const DialogRect& header, int windowWidth, int windowHeight) {
    WindowLayout out;
    out.windowWidth = windowWidth;
    out.windowHeight = windowHeight;
    // For kBerekenenHeader {0, -15, 265, 345} and a window of 200 by 300, the width grows to 315
    // and the height to -15 + 345 + 10 = 340. The chart then lands at {269, 1, 42, 320}.
    if (header.x + header.width + 50 > out.windowWidth) {
        out.windowWidth = header.x + header.width + 50;
    }
    if (header.y + header.height + 10 > out.windowHeight) {
        out.windowHeight = header.y + header.height + 10;
    }
    out.chart = DialogRect{header.x + header.width + 4, 1, out.windowWidth - header.width - 8,
                           out.windowHeight - 20};
    return out;
}

void layoutChart(ChartComponent* chart) {
    if (chart == nullptr) {
        return;
    }
    chart->setPlotAutoLayout(false);
    // The plot rectangle runs from corner (0, 0) to corner (90, 90), whatever the control's size.
    chart->setPlotLocationRect(QRectF(QPointF(0, 0), QPointF(90, 90)));
    chart->setRepaint(true);
}

QString createOcxErrorText(const QString& error) {
    // The message is the fixed text with the component's own error appended.
    return text::kGrafischeComponentFout + error;
}

}  // namespace presentation
