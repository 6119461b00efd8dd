/*
 * Collects what a reader could not see whole in a drawn chart by walking every item of the chart's
 * scene and reading its text, whether rich or simple. Each text is judged on its scene bounding
 * box against the chart's own rectangle, and numeric texts are counted as tick labels by where
 * they sit relative to the plot area. Non-numeric texts are gathered as titles and then checked
 * against both axis titles, and the legend's labels are checked separately against the width their
 * text needs.
 */
#include "support/chart_readability.h"

#include "platform/ui_chart/chart_control.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QValueAxis>

namespace test_support {

using platform::ui_chart::kAxisX;
using platform::ui_chart::kAxisY;

QStringList unreadableChartTexts(platform::ui_chart::ChartControl& chart) {
    QStringList out;
    // The chart's own rectangle in scene coordinates starts at the origin, so a text whose box is
    // not fully inside it runs out of the chart.
    const QRectF inside(QPointF(0, 0), chart.chart()->size());
    const QRectF plot = chart.chart()->plotArea();
    int xTicks = 0;
    int yTicks = 0;
    QStringList titles;
    for (QGraphicsItem* item : chart.chart()->scene()->items()) {
        QString text;
        if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) {
            text = rich->toPlainText();
        } else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            text = simple->text();
        }
        if (!item->isVisible() || text.isEmpty()) {
            continue;
        }
        const QRectF r = item->sceneBoundingRect();
        // A text holding an ellipsis, as one character or as three dots, is reported as cut, and
        // the out-of-chart check is then skipped for it.
        if (text.contains(QChar(0x2026)) || text.contains(QStringLiteral("..."))) {
            out << QStringLiteral("\"%1\" cut").arg(text);
        } else if (!inside.contains(r)) {
            out << QStringLiteral("\"%1\" runs out of the chart").arg(text);
        }
        // Only numbers of at least five characters count as ticks: one centred below the plot
        // counts for the x axis, one left of it for the y axis. Shorter numbers count as neither
        // ticks nor titles.
        bool number = false;
        (void)text.toDouble(&number);
        if (number && text.size() >= 5) {
            xTicks += r.center().y() > plot.bottom() ? 1 : 0;
            yTicks += r.center().x() < plot.left() ? 1 : 0;
        } else if (!number) {
            titles << text;
        }
    }
    if (xTicks < 3 || yTicks < 3) {
        out << QStringLiteral("tick labels: %1 across, %2 up").arg(xTicks).arg(yTicks);
    }
    // An axis title must appear among the non-numeric texts found above, matched exactly.
    for (const QValueAxis* axis : {chart.axis(kAxisX), chart.axis(kAxisY)}) {
        if (!titles.contains(axis->titleText())) {
            out << axis->titleText() + QStringLiteral(" not shown");
        }
    }
    // A legend label narrower than the advance of its text in its own font is reported as
    // squeezed; empty labels are skipped.
    for (const QLabel* label : chart.legend()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() &&
            label->width() < label->fontMetrics().horizontalAdvance(label->text())) {
            out << QStringLiteral("legend \"%1\" squeezed").arg(label->text());
        }
    }
    return out;
}

}  // namespace test_support
