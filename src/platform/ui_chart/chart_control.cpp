/*
 * Draws a ChartModel with Qt Charts. The constructor builds one chart with two value axes, a chart
 * view, a legend row and a footnote label, stacked top to bottom. Each model change reaches
 * changed() and then rebuild(). rebuild() recreates the series only when the model's data
 * generation differs from the one last drawn; it always updates the axes, footnote, legend, plot
 * rectangle and label places. placePlot() fixes a square plot area inside plotMargins(), and
 * placeLabels() then puts each bubble's label clear of the bubbles. placeLabels() also runs on
 * every resize and every change of the plot area.
 */
#include "platform/ui_chart/chart_control.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace platform::ui_chart {
namespace {

// Red comes from the low byte, green from the next and blue from the third; the top byte is
// ignored. For example, 0x0000FF gives (255, 0, 0).
QColor fromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The colours the legend names, in its order.
struct LegendEntry {
    uint32_t colour;
    const char* text;
};
constexpr LegendEntry kLegend[] = {
    {0xFF0000, "Emissiepunt"}, {0x00FF00, "Binnen de geurnorm"}, {0x0000FF, "Boven de geurnorm"}};

// The parent must already have a QHBoxLayout, because the icon, the text and the spacing are
// appended to it. The constructor creates that row before its first call. The spacing of twice the
// icon's side separates one entry from the next.
QLabel* legendEntry(QWidget* parent, const QFont& font, uint32_t value, const QString& text) {
    const int side = QFontMetrics(font).height() - 2;
    QPixmap dot(side, side);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = fromColourValue(value);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    // The half-pixel inset and the side less one keep the whole outline inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    painter.end();
    auto* icon = new QLabel(parent);
    icon->setPixmap(dot);
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setObjectName(QStringLiteral("legend:") + text);
    auto* row = qobject_cast<QHBoxLayout*>(parent->layout());
    row->addWidget(icon);
    row->addWidget(label);
    row->addSpacing(side * 2);
    return label;
}

}  // namespace

// The axes are added to the chart before the series, so rebuildSeries() can attach every series to
// them. The closing rebuild() draws the empty model once, so the control has axes, a plot area and
// a legend state from the start.
ChartControl::ChartControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("?OLECONTROL"));
    m_chart = new QChart();
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundPen(QPen(Qt::darkGray));
    m_chart->setPlotAreaBackgroundVisible(true);
    QFont font = this->font();
    font.setPointSize(9);
    // Index a of m_axes matches kAxisX and kAxisY, which lets later code index the axes by the
    // model's axis numbers. The "%.0f" format shows tick labels as whole numbers.
    for (int a : {kAxisX, kAxisY}) {
        auto* axis = new QValueAxis(m_chart);
        axis->setLabelFormat(QStringLiteral("%.0f"));
        axis->setLabelsFont(font);
        QFont titleFont = font;
        titleFont.setBold(true);
        axis->setTitleFont(titleFont);
        axis->setTitleText(a == kAxisX ? QStringLiteral("X-co\u00f6rdinaat (m, RD)")
                                       : QStringLiteral("Y-co\u00f6rdinaat (m, RD)"));
        axis->setMinorGridLineVisible(false);
        m_chart->addAxis(axis, a == kAxisX ? Qt::AlignBottom : Qt::AlignLeft);
        m_axes[a] = axis;
    }
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(Qt::white);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    m_legend->setAutoFillBackground(true);
    {
        QPalette white = m_legend->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        m_legend->setPalette(white);
        // The row is installed as m_legend's layout before legendEntry() is called, because
        // legendEntry() looks it up through parent->layout(). The stretches at both ends centre
        // the entries.
        auto* row = new QHBoxLayout(m_legend);
        row->setContentsMargins(8, 2, 8, 2);
        row->addStretch(1);
        for (const LegendEntry& e : kLegend) {
            legendEntry(m_legend, font, e.colour, QString::fromUtf8(e.text));
        }
        row->addStretch(1);
        // Like the footnote, the legend never makes the chart wider.
        m_legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_legend->setMinimumWidth(1);
    }
    m_footnote = new QLabel(this);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    m_footnote->setAlignment(Qt::AlignCenter);
    m_footnote->setTextFormat(Qt::PlainText);
    m_footnote->setAutoFillBackground(true);
    QPalette palette = m_footnote->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    m_footnote->setPalette(palette);
    m_footnote->setContentsMargins(0, 2, 0, 6);
    QFont footnoteFont = font;
    footnoteFont.setPointSize(10);
    m_footnote->setFont(footnoteFont);
    // A long name is cut to the chart's width; it never makes the chart wider.
    m_footnote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_footnote->setMinimumWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the view has a stretch factor, so it takes all spare height and the legend and footnote
    // keep their natural height.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend, 0);
    layout->addWidget(m_footnote, 0);
    // The ring is a child of the chart so it moves with the plot. Z 20 puts it above the labels (Z
    // 10) and the bubbles. It stays hidden until placeLabels() finds the marked label.
    m_mark = new QGraphicsEllipseItem(m_chart);
    m_mark->setPen(QPen(Qt::black, 2.5));
    m_mark->setBrush(Qt::NoBrush);
    m_mark->setZValue(20);
    m_mark->hide();
    // The chart moves its plot area after layouts and resizes; re-placing then keeps the labels
    // and the ring on their bubbles.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    // A new chart stays hidden until it is first shown.
    QWidget::setVisible(false);
    rebuild();
}

ChartControl::~ChartControl() = default;

QValueAxis* ChartControl::axis(int a) const {
    return a == kAxisX || a == kAxisY ? m_axes[a] : nullptr;
}

void ChartControl::changed() {
    rebuild();
}

// The model part records the shown state and rebuilds if drawing is on; only then does the widget
// become visible.
void ChartControl::showChart() {
    ChartModel::showChart();
    QWidget::setVisible(true);
}

// Painting is held off while the chart changes, so no half-built state is drawn. Series and labels
// are recreated only after a data-generation change, so a change of scale, grid or footnote leaves
// them in place. The layout is activated before placePlot() so the view already has its final
// size. At the end, updates come back only when drawing is on, so with drawing off the widget
// keeps its last picture.
void ChartControl::rebuild() {
    setUpdatesEnabled(false);
    if (m_drawnGeneration != dataGeneration()) {
        rebuildSeries();
        m_drawnGeneration = dataGeneration();
    }
    updateAxes();
    showFootnote();
    m_legend->setVisible(!bubbles().empty());
    if (QLayout* l = layout()) {
        l->activate();
    }
    placePlot();
    placeLabels();
    setUpdatesEnabled(repaintOn());
}

// The footnote's width is the control's width less 8 pixels, and at least 1; for example, a
// control 300 pixels wide gives 292. The tool tip holds the full text only when that text had to
// be cut.
void ChartControl::showFootnote() {
    const QString& text = footnote();
    m_footnote->setVisible(!text.isEmpty());
    const int room = std::max(1, width() - 8);
    const QString shown = m_footnote->fontMetrics().elidedText(text, Qt::ElideRight, room);
    m_footnote->setText(shown);
    m_footnote->setToolTip(shown == text ? QString() : text);
}

// Only the labels and the ring are re-placed; the series stay as they are.
void ChartControl::setMarkedLabel(const QString& label) {
    m_marked = label;
    placeLabels();
}

// All labels are placed from one radius, the largest marker radius of any bubble.
void ChartControl::placeLabels() {
    const QList<QAbstractSeries*> series = m_chart->series();
    const QRectF plot = m_chart->plotArea();
    const QRectF room = QRectF(QPointF(0, 0), m_chart->size()).adjusted(2, 2, -2, -2);
    // The bubbles first, so that no label covers one; then each label at the first free place.
    std::vector<QRectF> taken;
    std::vector<QPointF> centres;
    double radius = 0;
    for (QAbstractSeries* s : series) {
        auto* scatter = qobject_cast<QScatterSeries*>(s);
        if (scatter == nullptr) {
            // Line series are skipped, so index i of centres stays aligned with m_labels, which
            // holds one label per bubble.
            continue;  // a line of the map under the bubbles: no label
        }
        if (scatter->count() == 0) {
            // An empty bubble series still takes a place far outside the plot, which keeps the
            // indexes aligned; its label then never finds a free spot.
            centres.emplace_back(-1e9, -1e9);
            continue;
        }
        const QPointF c = m_chart->mapToPosition(scatter->at(0), scatter);
        const double r = scatter->markerSize() / 2;
        radius = std::max(radius, r);
        centres.push_back(c);
        taken.emplace_back(c.x() - r, c.y() - r, 2 * r, 2 * r);
    }
    m_mark->hide();
    for (size_t i = 0; i < m_labels.size() && i < centres.size(); ++i) {
        QGraphicsSimpleTextItem* label = m_labels[i];
        const QPointF c = centres[i];
        const QRectF box = label->boundingRect();
        // Worked example: a 15-pixel marker gives radius 7.5 and r 8.5. A 40 by 12 label on a
        // bubble centred at (100, 100) is first tried at (80, 79.5), directly above the bubble.
        const double r = radius + 1;
        const QPointF places[] = {
            {c.x() - box.width() / 2, c.y() - r - box.height()},  // above
            {c.x() + r, c.y() - box.height() / 2},                // right
            {c.x() - box.width() / 2, c.y() + r},                 // below
            {c.x() - r - box.width(), c.y() - box.height() / 2},  // left
            {c.x() + r * 0.7, c.y() - r * 0.7 - box.height()},    // above right
            {c.x() - r * 0.7 - box.width(), c.y() - r * 0.7 - box.height()},
            {c.x() + r * 0.7, c.y() + r * 0.7},  // below right
            {c.x() - r * 0.7 - box.width(), c.y() + r * 0.7},
        };
        bool placed = false;
        // Only a bubble inside the plot grown by r gets a label. A candidate place must lie fully
        // within the chart less a 2-pixel border and must overlap no bubble and no label placed
        // earlier. Labels earlier in series order therefore win contested spots.
        const bool inPlot = plot.adjusted(-r, -r, r, r).contains(c);
        for (const QPointF& p : places) {
            const QRectF at(p, box.size());
            if (!inPlot || !room.contains(at)) {
                continue;
            }
            bool free = true;
            for (const QRectF& t : taken) {
                if (t.intersects(at)) {
                    free = false;
                    break;
                }
            }
            if (free) {
                label->setPos(p);
                taken.push_back(at);
                placed = true;
                break;
            }
        }
        label->setVisible(placed && !label->text().isEmpty());
        // Each label whose text equals the marked text moves the ring, so if several match, the
        // last one in series order keeps it.
        if (!m_marked.isEmpty() && label->text() == m_marked && inPlot) {
            const double ring = radius + 4;
            m_mark->setRect(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring);
            m_mark->show();
        }
    }
}

// removeAllSeries() deletes the old series. The labels are free text items owned by the chart, so
// they are deleted here one by one.
void ChartControl::rebuildSeries() {
    m_chart->removeAllSeries();
    for (QGraphicsSimpleTextItem* label : m_labels) {
        delete label;
    }
    m_labels.clear();
    // The map's lines first, so that the bubbles are drawn over them.
    for (const MapLine& line : underlay()) {
        auto* series = new QLineSeries();
        QPen pen(fromColourValue(line.colour));
        pen.setWidthF(1.6);
        series->setPen(pen);
        for (const QPointF& p : line.points) {
            series->append(p);
        }
        m_chart->addSeries(series);
        series->attachAxis(m_axes[kAxisX]);
        series->attachAxis(m_axes[kAxisY]);
    }
    QFont labelFont = font();
    labelFont.setPointSize(9);
    labelFont.setBold(true);
    // Each bubble becomes its own scatter series holding one point. Its marker is size times
    // kPixelsPerSizeUnit pixels, at least 1; for example, size 3 gives 15 pixels.
    for (const Bubble& b : bubbles()) {
        auto* series = new QScatterSeries();
        series->setName(b.label);
        series->append(b.x, b.y);
        series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        series->setMarkerSize(std::max(1.0, b.size * kPixelsPerSizeUnit));
        const QColor colour = fromColourValue(b.colour);
        series->setColor(colour);
        series->setBorderColor(colour.darker(160));
        // The labels are placed by placeLabels(), clear of each other and of the bubbles.
        series->setPointLabelsVisible(false);
        auto* label = new QGraphicsSimpleTextItem(b.label, m_chart);
        label->setFont(labelFont);
        label->setBrush(Qt::black);
        label->setZValue(10);
        m_labels.push_back(label);
        const QString tip = b.toolTip;
        // The lambda captures its own copy of the tool tip. It shows that text at the pointer
        // while the pointer rests on the bubble and hides it when the pointer leaves or the text
        // is empty.
        connect(series, &QScatterSeries::hovered, this, [tip](const QPointF&, bool state) {
            if (state && !tip.isEmpty()) {
                QToolTip::showText(QCursor::pos(), tip);
            } else {
                QToolTip::hideText();
            }
        });
        series->setProperty("toolTip", tip);
        m_chart->addSeries(series);
        // The axes are attached after addSeries(), because Qt Charts attaches only series that
        // already belong to the chart.
        series->attachAxis(m_axes[kAxisX]);
        series->attachAxis(m_axes[kAxisY]);
    }
}

// A maximum that is not above the minimum becomes the minimum plus 1, so the range is never empty;
// for example, a fixed 500..500 becomes 500..501. The tick count is major divisions plus 1, for
// both end lines. Qt counts minor ticks between two major ticks, so n minor divisions give n - 1
// ticks; the clamps keep these at 2..101 and 0..19.
void ChartControl::updateAxes() {
    for (int a : {kAxisX, kAxisY}) {
        const Scale s = scale(a);
        QValueAxis* axis = m_axes[a];
        axis->setTickType(QValueAxis::TicksFixed);
        const double maximum = s.maximum > s.minimum ? s.maximum : s.minimum + 1;
        axis->setRange(s.minimum, maximum);
        axis->setTickCount(std::clamp(s.majorDivision, 1, 100) + 1);
        axis->setMinorTickCount(std::clamp(s.minorDivision, 1, 20) - 1);
        axis->setGridLineVisible(axisGridVisible(a));
        axis->setLabelsVisible(axisScaleVisible(a));
    }
}

// After a resize the footnote is cut again for the new width, the plot is re-placed, and the
// labels follow.
void ChartControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showFootnote();
    placePlot();
    placeLabels();
}

// With automatic layout, an empty rectangle hands the placing of the plot back to the chart.
void ChartControl::placePlot() {
    if (plotAutoLayout()) {
        m_chart->setPlotArea(QRectF());
        return;
    }
    const QMargins m = plotMargins();
    const int left = m.left();
    const int top = m.top();
    const QSize size =
        m_view->size().isValid() && !m_view->size().isEmpty() ? m_view->size() : this->size();
    const double w = std::max(1, size.width() - left - m.right());
    const double h = std::max(1, size.height() - top - m.bottom());
    // The plot rectangle is given in percent of a square; that square is made as large as the
    // rectangle's extent allows in the room left, and the plot is centred in that room.
    const QRectF r = plotLocationRect();
    // Worked example: a 600 by 500 view with margins 100, 30, 40, 70 leaves w = 460 and h = 400.
    // For a rectangle (0,0)-(90,90), extent is 90 and side is 444.4, giving a 400 by 400 plot. The
    // shift is (130, 30), which centres the plot across and fills it down.
    const double extent = std::max({r.right(), r.bottom(), 1.0});
    const double side = std::min(w, h) * 100.0 / extent;
    const QRectF plot(side * r.left() / 100.0, side * r.top() / 100.0, side * r.width() / 100.0,
                      side * r.height() / 100.0);
    const QPointF shift(left + (w - plot.width()) / 2 - plot.left(),
                        top + (h - plot.height()) / 2 - plot.top());
    // A rectangle under one pixel in either direction falls back to the whole room left by the
    // margins.
    m_chart->setPlotArea(plot.width() >= 1 && plot.height() >= 1 ? plot.translated(shift)
                                                                 : QRectF(left, top, w, h));
    // The chart lays out its axes when it is resized, which happens before the plot rectangle
    // of the new size is known: laid out again now, the axes follow the plot and the bubbles
    // rather than keeping the previous size.
    if (QGraphicsLayout* l = m_chart->layout()) {
        l->invalidate();
        l->activate();
    }
}

// Both axes' room is measured with the Y axis's label and title fonts.
QMargins ChartControl::plotMargins() const {
    // Room for the tick labels and titles at the left and below, for the labels of the top row of
    // bubbles above, and for the last tick label at the right.
    const QFontMetrics labels(m_axes[kAxisY]->labelsFont());
    const QFontMetrics titles(m_axes[kAxisY]->titleFont());
    return QMargins(labels.horizontalAdvance(QStringLiteral("0000000")) + titles.height() + 20,
                    labels.height() + 16,
                    labels.horizontalAdvance(QStringLiteral("000000")) / 2 + 12,
                    labels.height() + titles.height() + 20);
}

// For example, a plot rectangle 45 wide within an extent of 90 gives a share of 0.5, which doubles
// the side. The share is at least 0.1, so the side grows tenfold at most. The width is never below
// the legend's preferred width.
QSize ChartControl::minimumSizeHint() const {
    // A plot that shows five tick labels of seven digits side by side and either axis title
    // whole, in the square the plot rectangle asks for.
    const QFontMetrics labels(m_axes[kAxisX]->labelsFont());
    const QFontMetrics titles(m_axes[kAxisX]->titleFont());
    int side = 5 * labels.horizontalAdvance(QStringLiteral("0000000 "));
    for (const QValueAxis* axis : m_axes) {
        side = std::max(side, titles.horizontalAdvance(axis->titleText()) + titles.height());
    }
    const QRectF r = plotLocationRect();
    const double extent = std::max({r.right(), r.bottom(), 1.0});
    const double share = std::max(std::min(r.width(), r.height()) / extent, 0.1);
    side = static_cast<int>(std::ceil(side / share));
    const QMargins m = plotMargins();
    const int width = std::max(m.left() + side + m.right(), m_legend->sizeHint().width());
    const QMargins footnote = m_footnote->contentsMargins();
    const int height = m.top() + side + m.bottom() + m_legend->sizeHint().height() +
                       m_footnote->fontMetrics().height() + footnote.top() + footnote.bottom();
    return {width, height};
}

// Updates are on during the grab even when drawing is off, and both layouts are brought up to
// date, so the file shows the chart at its present size. The previous update state is restored
// before the result is checked.
bool ChartControl::writePictureToFile(const QString& path) {
    const bool wasOn = updatesEnabled();
    setUpdatesEnabled(true);
    if (QLayout* l = layout()) {
        l->activate();
    }
    placePlot();
    if (QGraphicsLayout* l = m_chart->layout()) {
        l->activate();
    }
    const QPixmap picture = grab();
    setUpdatesEnabled(wasOn);
    if (picture.isNull()) {
        return false;
    }
    // The picture is converted to 24-bit RGB before saving as BMP. The result is false when grab()
    // gave nothing or the save failed.
    return picture.toImage().convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

}  // namespace platform::ui_chart
