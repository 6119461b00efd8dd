// The chart as the windows show it: the Qt Charts objects after DRAWBUBBLE, the map scale, the
// grid toggle, the exported bitmap, CREATEOCX's failure and the resize rule on a real window.

#include "platform/ui_chart/chart_control.h"
#include "docx_reader.h"
#include "platform/busy_cursor.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/growing_panel.h"
#include "presentation/ui/bubble_chart_host.h"
#include "support/chart_readability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineF>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {

using calculation::Gridq;
using calculation::GridqRow;
using platform::ui_chart::ChartControl;
using platform::ui_chart::kAxisX;
using platform::ui_chart::kAxisY;
using namespace presentation::ui;
using namespace presentation;

// Fills only the fields these tests read; limit and value default to 0, which the 'B' rows below
// leave as they are.
GridqRow row(int nr, QChar type, int x, int y, double limit = 0, double value = 0) {
    GridqRow r;
    r.volgnummer = nr;
    r.type = type;
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    r.value = value;
    return r;
}

// Two 'B' rows and two 'G' rows with limit 3: row 3 has value 2, under its limit, and row 4 has
// value 4.5, over it. The colour checks in StateAfterDrawBubble expect blue, blue, green and red
// for these rows in this order.
const Gridq kSite = {row(1, u'B', 155000, 463000), row(2, u'B', 155400, 463100),
                     row(3, u'G', 156800, 463300, 3, 2), row(4, u'G', 155100, 463700, 3, 4.5)};

// A series that is not a QScatterSeries comes back as nullptr rather than being dropped, so the
// vector's size counts every series and index i still names the chart's i-th series.
std::vector<QScatterSeries*> scatter(const ChartControl& c) {
    std::vector<QScatterSeries*> out;
    for (auto* s : c.chart()->series()) {
        out.push_back(qobject_cast<QScatterSeries*>(s));
    }
    return out;
}

// The chart is laid out but not shown; drawBubble itself must make it visible, as the checks
// before and after the draw show.
TEST(ChartControl, StateAfterDrawBubble) {
    ChartControl chart;
    chart.resize(700, 500);
    layoutChart(&chart);
    EXPECT_FALSE(chart.isVisible());
    // The footnote must keep the angle brackets and the ampersand as literal text and drop the
    // trailing spaces.
    drawBubble(chart, kSite, QStringLiteral("Maatschap <Jansen> & Zn  "), true, false);

    const auto series = scatter(chart);
    // One series per row, in row order, each holding a single point at the row's coordinates.
    ASSERT_EQ(series.size(), 4u);
    const QColor colours[] = {Qt::blue, Qt::blue, Qt::green, Qt::red};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(series[i], nullptr);
        ASSERT_EQ(series[i]->count(), 1);
        EXPECT_EQ(series[i]->at(0), QPointF(kSite[i].xPos, kSite[i].yPos));
        EXPECT_EQ(series[i]->color(), colours[i]);
        // Labels are one per row, parallel to the series, showing the row's volgnummer.
        ASSERT_EQ(chart.labelItems().size(), 4u);
        EXPECT_EQ(chart.labelItems()[i]->text(), QString::number(kSite[i].volgnummer));
        EXPECT_TRUE(chart.labelItems()[i]->isVisible());
        EXPECT_EQ(series[i]->markerSize(), 15.0);
    }
    // Each axis takes its range from chart.scale(a). The tick count is the major division count
    // plus one because a tick marks both ends: 4 divisions give 5 ticks. The fifth drawBubble
    // argument was false, so no grid lines are drawn.
    for (int a : {kAxisX, kAxisY}) {
        const auto s = chart.scale(a);
        EXPECT_EQ(chart.axis(a)->min(), s.minimum);
        EXPECT_EQ(chart.axis(a)->max(), s.maximum);
        EXPECT_EQ(chart.axis(a)->tickCount(), s.majorDivision + 1);
        EXPECT_FALSE(chart.axis(a)->isGridLineVisible());
        EXPECT_FALSE(chart.axis(a)->titleText().isEmpty());
    }
    EXPECT_EQ(chart.footnoteLabel()->text(), QStringLiteral("Maatschap <Jansen> & Zn"));
    EXPECT_TRUE(chart.isVisible());
}

// Contours lie under the bubbles: their lines come first, the scales take in the grid's extent,
// and every label stays with its own bubble.
TEST(ChartControl, ContoursUnderTheBubbles) {
    ChartControl chart;
    chart.resize(700, 500);
    layoutChart(&chart);
    calculation::ContourMap map;
    // The extent follows from the step: 154000 + 25 × 160 = 158000 across and 462000 + 25 × 120 =
    // 465000 up.
    map.geometry = {154000, 462000, 25, 161, 121};  // to 158000, 465000
    map.levels = {1, 3};
    // Level 1 is a closed line of four points, the count checked below; level 3 is a tiny
    // three-point loop that still yields its own series.
    map.lines = {{1, {{154500, 462500}, {157500, 462500}, {157500, 464500}, {154500, 462500}}},
                 {3, {{155000, 463000}, {155100, 463000}, {155000, 463000}}}};
    map.areas = {{1, 300}, {3, 0.5}};
    drawBubble(chart, kSite, QString(), true, false, &map);

    const auto all = chart.chart()->series();
    // Two line series, one per level, come first so they are painted under the four bubble series
    // that follow.
    ASSERT_EQ(all.size(), 6);
    EXPECT_NE(qobject_cast<QLineSeries*>(all[0]), nullptr);
    EXPECT_NE(qobject_cast<QLineSeries*>(all[1]), nullptr);
    EXPECT_EQ(qobject_cast<QLineSeries*>(all[0])->count(), 4);
    // Each level has its own pen colour, so the two lines can be told apart.
    EXPECT_NE(qobject_cast<QLineSeries*>(all[0])->pen().color(),
              qobject_cast<QLineSeries*>(all[1])->pen().color());
    // The bubbles alone span only 155000–156800 by 463000–463700, so these bounds pass only if the
    // scales include the contour grid's full extent.
    EXPECT_LE(chart.axis(kAxisX)->min(), 154000);
    EXPECT_GE(chart.axis(kAxisX)->max(), 158000);
    EXPECT_LE(chart.axis(kAxisY)->min(), 462000);
    EXPECT_GE(chart.axis(kAxisY)->max(), 465000);
    ASSERT_EQ(chart.labelItems().size(), kSite.size());
    for (size_t i = 0; i < kSite.size(); ++i) {
        // The bubble for row i sits at index i + 2, after the two line series.
        auto* bubble = qobject_cast<QScatterSeries*>(all[static_cast<qsizetype>(i) + 2]);
        ASSERT_NE(bubble, nullptr);
        const QPointF centre = chart.chart()->mapToPosition(bubble->at(0), bubble);
        const QRectF label = chart.labelItems()[i]->sceneBoundingRect();
        // The label's centre must lie within 40 pixels of the bubble's centre in scene
        // coordinates.
        EXPECT_LT(QLineF(centre, label.center()).length(), 40) << i;
    }

    // Drawn again without a map: no lines, the scales of the bubbles alone.
    drawBubble(chart, kSite, QString(), true, false);
    // Redrawing without a map removes the line series. The lowest bubble is at 463000, so the y
    // scale then starts above the grid's 462000.
    EXPECT_EQ(chart.chart()->series().size(), 4);
    EXPECT_GT(chart.axis(kAxisY)->min(), 462000);
}

// A map: equal spans in a square plot give as many pixels per metre across as up, and the
// bubbles keep their size in pixels whatever the span.
TEST(ChartControl, SquarePlotWithEqualScaleReadsAsAMap) {
    // One wide and one tall widget, so the equal scale must hold whichever side limits the plot.
    for (const QSize size : {QSize(700, 500), QSize(400, 900)}) {
        ChartControl chart;
        chart.resize(size);
        layoutChart(&chart);
        drawBubble(chart, kSite, QString(), true, false);
        const QRectF plot = chart.chart()->plotArea();
        ASSERT_GT(plot.width(), 100);
        // Pixels per metre on each axis: plot extent divided by axis span. The two must agree to
        // 1e-9, and the plot must stay inside the widget.
        const double perMetreX =
            plot.width() / (chart.axis(kAxisX)->max() - chart.axis(kAxisX)->min());
        const double perMetreY =
            plot.height() / (chart.axis(kAxisY)->max() - chart.axis(kAxisY)->min());
        EXPECT_NEAR(perMetreX, perMetreY, 1e-9) << size.width();
        EXPECT_LE(plot.right(), size.width());
        EXPECT_LE(plot.bottom(), size.height());
    }
    // A default-sized chart spanning 270000 m across and 320000 m up: the marker stays 15 pixels
    // and does not scale with the span.
    ChartControl wide;
    layoutChart(&wide);
    drawBubble(wide, {row(1, u'B', 10000, 300000), row(2, u'G', 280000, 620000)}, QString(), true,
               false);
    for (auto* s : scatter(wide)) {
        EXPECT_EQ(s->markerSize(), 15.0);
    }
}

// gridToggle only switches the axes' grid lines. Comparing series pointers before and after proves
// the bubbles were not rebuilt.
TEST(ChartControl, GridToggleKeepsTheSeries) {
    ChartControl chart;
    layoutChart(&chart);
    drawBubble(chart, kSite, QString(), true, false);
    const auto before = scatter(chart);
    gridToggle(chart, true);
    EXPECT_TRUE(chart.axis(kAxisX)->isGridLineVisible());
    EXPECT_TRUE(chart.axis(kAxisY)->isGridLineVisible());
    // The same series objects: the data were not drawn again.
    EXPECT_EQ(scatter(chart), before);
    gridToggle(chart, false);
    EXPECT_FALSE(chart.axis(kAxisX)->isGridLineVisible());
    // The fifth drawBubble argument carries the grid setting into a fresh draw.
    drawBubble(chart, kSite, QString(), true, true);
    EXPECT_TRUE(chart.axis(kAxisY)->isGridLineVisible());
}

// Works without layoutChart: an empty grid still shows the chart and its footnote, with no series.
TEST(ChartControl, EmptyGridIsAnEmptyChart) {
    ChartControl chart;
    drawBubble(chart, {}, QStringLiteral("Leeg"), true, false);
    EXPECT_TRUE(chart.chart()->series().isEmpty());
    EXPECT_TRUE(chart.isVisible());
    EXPECT_EQ(chart.footnoteLabel()->text(), QStringLiteral("Leeg"));
}

// Counts pixels equal to colour exactly, so antialiased edges in blended shades are not counted.
int countPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// Counts the windows that are shown while it lives.
class ShownWindows : public QObject {
public:
    // Installed on the whole application, so Show events of every object pass through eventFilter.
    // The destructor removes it, so the filter never outlives the object.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;
    int count = 0;

protected:
    // Only top-level windows are counted. Returning false lets every event continue to its target
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->isWindow()) {
                ++count;
            }
        }
        return false;
    }
};

// drawChartPicture renders to a file without showing anything. The result must be a BMP, as the
// "BM" signature shows, at exactly the requested 640 × 560, with more than 50 pure blue, red and
// green pixels from the three kinds of bubble.
TEST(ChartControl, WritesTheDrawnChartAsBitmap) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WordPlot.bmp"));
    ShownWindows shown;
    ASSERT_TRUE(drawChartPicture(kSite, QStringLiteral("Maatschap Jansen"), path, QSize(640, 560)));
    // Drawn without a window appearing on the desktop.
    EXPECT_EQ(shown.count, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "BM");
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(640, 560));
    // The bubbles' fills are in the picture.
    EXPECT_GT(countPixels(image, qRgb(0, 0, 255)), 50);
    EXPECT_GT(countPixels(image, qRgb(255, 0, 0)), 50);
    EXPECT_GT(countPixels(image, qRgb(0, 255, 0)), 50);
    // A path that cannot be written.
    ChartControl chart;
    // The directory does not exist and is not created, so writing reports false.
    EXPECT_FALSE(chart.writePictureToFile(dir.filePath(QStringLiteral("no/such/dir/x.bmp"))));
}

// Pairs the host's parent widget with a RecordingSink that collects every message the host shows.
struct Window {
    QWidget widget;
    platform::RecordingSink messages;
};

// The factory sets an error text and returns null, standing for a chart that cannot be created.
TEST(BubbleChartHost, CreateOcxFailureIsReportedAndTheWindowWorksOn) {
    Window w;
    BubbleChartHost host(w.widget, kBekijkenHeader, w.messages,
                         [](QWidget*, QString* error) -> std::unique_ptr<ChartControl> {
                             *error = QStringLiteral("klasse niet geregistreerd");
                             return nullptr;
                         });
    // The failure is reported once, with createOcxErrorText around the factory's text and an empty
    // title. The chart stays null, and the later calls must return without using it; writePicture
    // gives an empty path.
    host.createOcx();
    ASSERT_EQ(w.messages.texts(),
              QStringList{createOcxErrorText(QStringLiteral("klasse niet geregistreerd"))});
    EXPECT_EQ(w.messages.titles(), QStringList{QString()});
    EXPECT_EQ(host.chart(), nullptr);
    host.drawBubble(kSite, QStringLiteral("A"));
    host.gridToggle();
    EXPECT_TRUE(host.writePicture(QDir::tempPath()).isEmpty());
    // The minimum size holds without a chart too.
    const platform::ui::DialogUnits units(w.widget.font());
    // The window's minimum of 315 × 399 dialog units is set whether or not a chart exists.
    EXPECT_EQ(w.widget.minimumSize(), units.size(315, 399));
}

// The chart sits at (269, 1) in dialog units and fills the window's remaining width and height.
TEST(BubbleChartHost, ChartPlacedRightOfTheRegionAfterEveryResize) {
    Window w;
    BubbleChartHost host(w.widget, kBerekenenHeader, w.messages);
    const platform::ui::DialogUnits units(w.widget.font());
    w.widget.resize(units.size(665, 330));
    host.createOcx();
    ASSERT_NE(host.chart(), nullptr);
    EXPECT_TRUE(w.messages.messages.empty());
    EXPECT_FALSE(host.chart()->isVisibleTo(&w.widget));
    // Resizing to 665 × 330 before createOcx is raised to the 340-unit minimum height. The chart
    // gets 392 × 320 and stays hidden until something is drawn.
    EXPECT_EQ(w.widget.size(), units.size(665, 340));  // raised to the minimum height
    EXPECT_EQ(host.chart()->geometry(), units.rect(269, 1, 392, 320));

    w.widget.show();
    w.widget.resize(units.size(900, 600));
    // At 900 × 600 the chart is 900 − 273 = 627 units wide, so 269 + 627 leaves 4 units to the
    // right edge. Its height is 580 units.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return host.chart()->geometry() == units.rect(269, 1, 900 - 273, 580); }));
    // Made smaller than the minimum: enlarged again, to the minimum that leaves the chart its
    // smallest readable size right of the region, 4 units from the region and the window's edge.
    w.widget.resize(units.size(100, 100));
    const QSize least = host.chart()->minimumSizeHint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.widget.size() == w.widget.minimumSize(); }));
    EXPECT_GT(w.widget.minimumWidth(), units.x(315));
    const QRect place = host.chart()->geometry();
    EXPECT_EQ(place.topLeft(), units.point(269, 1));
    EXPECT_GE(place.width(), least.width());
    EXPECT_GE(place.height(), least.height());
    // QRect::right() is left + width − 1, so this is the gap right of the chart. It may be the
    // 4-unit margin plus 2 units of rounding.
    EXPECT_LE(w.widget.width() - place.right() - 1, units.x(4 + 2));
    EXPECT_LE(place.width(), least.width() + units.x(2));

    // CREATEOCX again replaces the chart.
    const auto* first = host.chart();
    host.createOcx();
    EXPECT_NE(host.chart(), nullptr);
    EXPECT_EQ(w.widget.findChildren<ChartControl*>().size(), 1);
    (void)first;
}

// The check boxes are made by the test and handed to the host. The callback counts how often the
// host asks for a full redraw and performs that redraw itself.
TEST(BubbleChartHost, CheckBoxesFollowTheFlags) {
    Window w;
    BubbleChartHost host(w.widget, kBekijkenHeader, w.messages);
    host.createOcx();
    auto* grid = new QCheckBox(QStringLiteral("Grid aan"), &w.widget);
    grid->setObjectName(QStringLiteral("?SHOWGRID"));
    auto* equal = new QCheckBox(QStringLiteral("Gelijke schaal"), &w.widget);
    equal->setObjectName(QStringLiteral("?LOC:EQUALSCALE"));
    int redraws = 0;
    host.bindCheckBoxes(grid, equal, [&] {
        ++redraws;
        host.drawBubble(kSite, QStringLiteral("A"));
    });
    w.widget.show();
    // Their initial states are grid off and equal scale on. The grid box stays hidden until a
    // chart is drawn.
    EXPECT_FALSE(grid->isChecked());
    EXPECT_TRUE(equal->isChecked());
    EXPECT_FALSE(grid->isVisible());

    host.drawBubble(kSite, QStringLiteral("A"));
    EXPECT_TRUE(grid->isVisible());
    // With equal scale on, at least one axis does not take its automatic range.
    EXPECT_FALSE(host.chart()->axisAuto(kAxisX) && host.chart()->axisAuto(kAxisY));

    const auto seriesBefore = host.chart()->chart()->series();
    // The grid box only toggles grid lines and must not trigger a redraw.
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_TRUE(host.showGrid());
    EXPECT_TRUE(host.chart()->axis(kAxisX)->isGridLineVisible());
    EXPECT_EQ(redraws, 0);

    // The equal-scale box triggers exactly one redraw, after which both axes return to automatic
    // ranges. The grid setting from the earlier click survives the redraw.
    QTest::mouseClick(equal, Qt::LeftButton);
    EXPECT_FALSE(host.equalScale());
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(host.chart()->axisAuto(kAxisX));
    EXPECT_TRUE(host.chart()->axisAuto(kAxisY));
    EXPECT_TRUE(host.chart()->axis(kAxisY)->isGridLineVisible());
}

// Records every path it is asked to open and returns result, so reports complete without starting
// another program.
class ScriptedOpener : public DocumentOpener {
public:
    bool open(const QString& path) override {
        opened << path;
        return result;
    }
    QStringList opened;
    bool result = true;
};

// "Bekijk in Word" of a window: the drawn chart goes to WordPlot.bmp in the home directory and
// into the document; without a chart no picture is put in, not even one left by an earlier report.
// What the chart shows, read from its scene: the centre of every tick label of an axis with its
// value, and the centre of every bubble drawn.
struct Drawn {
    // Each entry holds the numeric value of a tick label and the centre of its bounding rectangle
    // in scene coordinates.
    std::vector<std::pair<double, QPointF>> xLabels;  // value, centre in the view
    std::vector<std::pair<double, QPointF>> yLabels;
    std::vector<QPointF> bubbles;
};

// Walks every visible scene item. Text from rich or simple text items counts as a tick label only
// if it parses as a number of at least 5 characters, which keeps bubble labels such as "3" out.
// Its side of the plot then decides the axis: below the plot bottom means x, left of the plot
// means y.
Drawn drawnChart(ChartControl& chart) {
    Drawn d;
    const QRectF plot = chart.chart()->plotArea();
    for (QGraphicsItem* item : chart.chart()->scene()->items()) {
        if (!item->isVisible()) {
            continue;
        }
        QString text;
        if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) {
            text = rich->toPlainText();
        } else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            text = simple->text();
        }
        bool number = false;
        const double value = text.toDouble(&number);
        const QPointF centre = item->sceneBoundingRect().center();
        if (number && text.size() >= 5) {
            if (centre.y() > plot.bottom()) {
                d.xLabels.emplace_back(value, centre);
            } else if (centre.x() < plot.left()) {
                d.yLabels.emplace_back(value, centre);
            }
        }
        // Every visible ellipse item is taken as a bubble; the test using this compares their
        // count with the number of rows.
        if (dynamic_cast<QGraphicsEllipseItem*>(item) != nullptr) {
            d.bubbles.push_back(centre);
        }
    }
    return d;
}

TEST(BubbleChartHost, AxesAndBubblesAgreeAfterEveryResize) {
    Window w;
    BubbleChartHost host(w.widget, kBerekenenHeader, w.messages);
    const platform::ui::DialogUnits units(w.widget.font());
    w.widget.resize(units.size(665, 340));
    host.createOcx();
    w.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.widget));
    host.drawBubble(kSite, QStringLiteral("A"));
    // Three sizes, each followed by a 50 ms wait so that layout and redraw finish before the scene
    // is read.
    for (const QSize size : {units.size(1100, 700), units.size(665, 340), units.size(700, 900)}) {
        w.widget.resize(size);
        QTest::qWait(50);
        ChartControl& chart = *host.chart();
        const Drawn d = drawnChart(chart);
        const QRectF plot = chart.chart()->plotArea();
        const double xmin = chart.axis(kAxisX)->min(), xmax = chart.axis(kAxisX)->max();
        const double ymin = chart.axis(kAxisY)->min(), ymax = chart.axis(kAxisY)->max();
        // Every tick label stands where its value lies on the plot of the new size.
        ASSERT_GE(d.xLabels.size(), 2u) << size.width();
        ASSERT_GE(d.yLabels.size(), 2u) << size.width();
        for (const auto& [value, centre] : d.xLabels) {
            // A linear mapping: a value halfway between min and max should sit at the plot's
            // horizontal centre, within 2 pixels.
            EXPECT_NEAR(centre.x(), plot.left() + (value - xmin) / (xmax - xmin) * plot.width(),
                        2.0)
                << size.width() << " x label " << value;
            EXPECT_LT(centre.y() - plot.bottom(), 40) << size.width() << " x label " << value;
        }
        for (const auto& [value, centre] : d.yLabels) {
            // Scene y grows downward, so a value is measured up from the plot's bottom.
            EXPECT_NEAR(centre.y(), plot.bottom() - (value - ymin) / (ymax - ymin) * plot.height(),
                        2.0)
                << size.width() << " y label " << value;
        }
        // And every bubble where its coordinates lie on that plot.
        ASSERT_EQ(d.bubbles.size(), kSite.size());
        for (const GridqRow& r : kSite) {
            const QPointF expected(plot.left() + (r.xPos - xmin) / (xmax - xmin) * plot.width(),
                                   plot.bottom() - (r.yPos - ymin) / (ymax - ymin) * plot.height());
            // Bubbles are matched by position, in any order, each within 2 pixels of its expected
            // point.
            const bool drawn = std::any_of(d.bubbles.begin(), d.bubbles.end(), [&](QPointF b) {
                return QLineF(b, expected).length() < 2.0;
            });
            EXPECT_TRUE(drawn) << size.width() << " bubble " << r.volgnummer;
        }
    }
}

// At the window's minimum size, and in a large window, the chart reads whole: in either window,
// also beside a panel whose list wants all the room it can get.
TEST(BubbleChartHost, TheChartReadsWholeAtTheWindowsMinimumSize) {
    // Covers both headers, with and without a panel. The panel's list asks for 5000 pixels, more
    // than any window can give, and each panel layout asks the host to resize the window again.
    for (const bool withPanel : {false, true}) {
        for (const DialogRect& header : {kBerekenenHeader, kBekijkenHeader}) {
            SCOPED_TRACE(header.height);
            SCOPED_TRACE(withPanel);
            Window w;
            const platform::ui::DialogUnits units(w.widget.font());
            BubbleChartHost host(w.widget, header, w.messages);
            platform::ui::GrowingPanel* panel = nullptr;
            if (withPanel) {
                auto* list = new QWidget(&w.widget);
                list->setGeometry(units.rect(3, 43, 257, 162));
                panel = new platform::ui::GrowingPanel(w.widget, units.size(665, 340),
                                                       units.x(header.x + header.width));
                panel->addList(list, 1, [] { return 5000; });
                host.setPanel(*panel);
                QObject::connect(panel, &platform::ui::GrowingPanel::laidOut, &host,
                                 [&host] { host.resizeWindow(); });
            }
            w.widget.resize(units.size(665, 340));
            host.createOcx();
            w.widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.widget));
            host.drawBubble(kSite, QStringLiteral("Zeeman"));
            for (const QSize size : {units.size(100, 100), units.size(1100, 700)}) {
                SCOPED_TRACE(size.width());
                w.widget.resize(size);
                QTest::qWait(50);
                ChartControl& chart = *host.chart();
                // At both the smallest and a large window, the chart must keep its minimum size
                // hint, end inside the window, and stand at least 4 units right of the panel. Each
                // text flagged by unreadableChartTexts is reported as its own failure.
                EXPECT_GE(chart.width(), chart.minimumSizeHint().width());
                EXPECT_GE(chart.height(), chart.minimumSizeHint().height());
                EXPECT_LE(chart.geometry().right(), w.widget.width());
                if (panel != nullptr) {
                    EXPECT_LE(panel->right() + units.x(4), chart.x());
                }
                for (const QString& p : test_support::unreadableChartTexts(chart)) {
                    ADD_FAILURE() << p.toStdString();
                }
            }
        }
    }
}

// A site as a consultant meets it: 25 emission points in a yard and 60 locations around it, some
// above their standard, with labels as long as the fields hold.
Gridq busySite() {
    // 25 'B' rows in a 5 × 5 block 15 m apart across and 12 m up; for example i = 7 lands at
    // (155030, 463012). Their volgnummers run 1–25.
    Gridq g;
    int nr = 1;
    for (int i = 0; i < 25; ++i) {
        GridqRow r = row(nr++, u'B', 155000 + 15 * (i % 5), 463000 + 12 * (i / 5));
        r.userId = QStringLiteral("Stal %1").arg(i + 1);
        r.eVergund = 1000.0 * (i + 1);
        g.push_back(r);
    }
    // 60 'G' rows at 6-degree steps on an ellipse with half-axes 700 and 500 around (155030,
    // 463030). Rows with i % 7 == 0, nine in all, have value 5.5 over limit 3; the rest have 1.2.
    // Their volgnummers run 26–85.
    for (int i = 0; i < 60; ++i) {
        const double angle = i * 6.283185307 / 60;
        GridqRow r =
            row(nr++, u'G', 155030 + static_cast<int>(700 * std::cos(angle)),
                463030 + static_cast<int>(500 * std::sin(angle)), 3.0, i % 7 == 0 ? 5.5 : 1.2);
        r.userId = QStringLiteral("Woning %1").arg(i + 1);
        g.push_back(r);
    }
    return g;
}

TEST(ChartControl, BusySiteStaysReadable) {
    const Gridq site = busySite();
    // As long as BED:NAAM holds.
    const QString longName = QStringLiteral(
        "Maatschap W.M. van Wijngaarden-Mostertman en Zonen, Varkenshouderij De Wolfshoeve, "
        "Oude Rijksstraatweg achter de Molen 128, Oosterwijk-Mostertsveld, gemeente "
        "Wijk en Aalburg, provincie Noord-Brabant, vestiging Wolfshoeve-Noord, afdeling Varkens "
        "en Zeug");
    // The chart fills a shown window of each size, and processEvents lets the layout settle before
    // the scene is read.
    for (const QSize size : {QSize(640, 560), QSize(1200, 900)}) {
        SCOPED_TRACE(size.width());
        QWidget window;
        window.resize(size);
        ChartControl chart(&window);
        chart.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        layoutChart(&chart);
        drawBubble(chart, site, longName, true, false);
        QCoreApplication::processEvents();

        // Labels never overlap one another, nor a bubble; those shown stand next to their own.
        const auto series = scatter(chart);
        ASSERT_EQ(series.size(), site.size());
        std::vector<QRectF> shown;
        int visible = 0;
        // Each visible label must not overlap an earlier visible label or any bubble's 15 × 15
        // box, which is marker 15 centred, hence the 7.5 offsets.
        for (size_t i = 0; i < site.size(); ++i) {
            const QGraphicsSimpleTextItem* label = chart.labelItems().at(i);
            EXPECT_EQ(label->text(), QString::number(site[i].volgnummer));
            if (!label->isVisible()) {
                continue;
            }
            ++visible;
            const QRectF r = label->sceneBoundingRect();
            for (const QRectF& other : shown) {
                EXPECT_FALSE(r.intersects(other)) << "label " << i + 1;
            }
            shown.push_back(r);
            const QPointF centre = chart.chart()->mapToPosition(series[i]->at(0), series[i]);
            for (size_t j = 0; j < series.size(); ++j) {
                const QPointF c = chart.chart()->mapToPosition(series[j]->at(0), series[j]);
                const QRectF bubble(c.x() - 7.5, c.y() - 7.5, 15, 15);
                EXPECT_FALSE(r.intersects(bubble)) << "label " << i + 1 << " on bubble " << j + 1;
            }
            // The clamp gives the label rectangle's point nearest the bubble centre, which must be
            // under 12 pixels away.
            const QPointF nearest(std::clamp(centre.x(), r.left(), r.right()),
                                  std::clamp(centre.y(), r.top(), r.bottom()));
            EXPECT_LT(QLineF(centre, nearest).length(), 12.0) << "label " << i + 1;
        }
        // Thinned where the bubbles crowd, but most stand where there is room.
        EXPECT_GE(visible, size.width() > 1000 ? 50 : 12);

        // Every bubble tells its ID and its emission or load.
        for (size_t i = 0; i < site.size(); ++i) {
            // The tooltip is read from the series' "toolTip" property. It must hold the trimmed
            // userId and, depending on isGgl, either the load wording or the emission unit.
            const QString tip = series[i]->property("toolTip").toString();
            EXPECT_TRUE(tip.contains(site[i].userId.trimmed())) << tip.toStdString();
            EXPECT_TRUE(tip.contains(site[i].isGgl() ? QStringLiteral("geurbelasting")
                                                     : QStringLiteral("ouE/s")))
                << tip.toStdString();
        }
        // series[25] is volgnummer 26, the ring's first row (i = 0, value 5.5, limit 3). The
        // numbers use a decimal comma.
        const QString tip = series[25]->property("toolTip").toString();
        EXPECT_EQ(tip, QStringLiteral(
                           "26 Woning 1: geurbelasting 5,5 ouE/m\u00b3, norm 3,0 ouE/m\u00b3"));

        // The legend names the three colours.
        ASSERT_NE(chart.legend(), nullptr);
        EXPECT_TRUE(chart.legend()->isVisible());
        for (const char* text : {"Emissiepunt", "Binnen de geurnorm", "Boven de geurnorm"}) {
            EXPECT_NE(chart.legend()->findChild<QLabel*>(QStringLiteral("legend:") +
                                                         QString::fromLatin1(text)),
                      nullptr)
                << text;
        }

        // The long name keeps its start, is cut at its end and never widens the chart.
        const QLabel* footnote = chart.footnoteLabel();
        EXPECT_EQ(chart.width(), size.width());
        EXPECT_LE(footnote->fontMetrics().horizontalAdvance(footnote->text()), chart.width());
        EXPECT_TRUE(footnote->text().startsWith(QStringLiteral("Maatschap W.M.")));
        EXPECT_NE(footnote->text(), longName);
        EXPECT_EQ(footnote->toolTip(), longName);

        // The highlighted row is marked on its bubble.
        chart.setMarkedLabel(QStringLiteral("40"));
        ASSERT_TRUE(chart.markItem()->isVisible());
        const QPointF marked = chart.chart()->mapToPosition(series[39]->at(0), series[39]);
        EXPECT_LT(QLineF(chart.markItem()->rect().center(), marked).length(), 0.5);
        chart.setMarkedLabel(QString());
        EXPECT_FALSE(chart.markItem()->isVisible());
    }
}

TEST(BubbleChartHost, ReportOfTheWindowCarriesTheDrawnChart) {
    QTemporaryDir home;
    QTemporaryDir out;
    const QString plot = QDir(home.path()).filePath(QStringLiteral("WordPlot.bmp"));
    ReportInput in;
    in.facts = unsavedFacts(false, 0.1, 0, QStringLiteral("v"), QDateTime::currentDateTime());
    in.gridq = kSite;
    in.moment = QDateTime(QDate(2026, 12, 11), QTime(14, 0));

    Window w;
    BubbleChartHost host(w.widget, kBerekenenHeader, w.messages);
    host.createOcx();
    w.widget.resize(900, 700);
    host.drawBubble(kSite, QStringLiteral("A"));
    ScriptedOpener opener;
    platform::RecordingBusyCursor busy;
    // The home path is given with two trailing spaces, yet the picture must be written as
    // WordPlot.bmp inside the home directory itself. The busy cursor must be released when the
    // report is done.
    const ReportResult r = makeReport(host, in, home.path() + QStringLiteral("  "), out.path(),
                                      w.messages, opener, &busy);
    ASSERT_EQ(r.status, ReportStatus::Opened);
    EXPECT_FALSE(busy.busy());
    QFile picture(plot);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    QFile doc(r.path);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    auto parts = docx_test::unzip(doc.readAll());
    // The picture stored in the document must be byte for byte the WordPlot.bmp written to the
    // home directory.
    EXPECT_EQ(parts[QStringLiteral("word/media/picture1.bmp")], picture.readAll());
    picture.close();

    // Whatever size the window has (here tall and narrow, with another company on screen), the
    // report's picture is the chart of the report's data, drawn at the report's own size.
    w.widget.resize(420, 1100);
    host.drawBubble({row(1, u'B', 120000, 480000)}, QStringLiteral("Ander bedrijf"));
    QTest::qWait(20);
    in.moment = in.moment.addSecs(2);
    const ReportResult again =
        makeReport(host, in, home.path(), out.path(), w.messages, opener, &busy);
    ASSERT_EQ(again.status, ReportStatus::Opened);
    const QString reference = QDir(out.path()).filePath(QStringLiteral("reference.bmp"));
    ASSERT_TRUE(drawChartPicture(in.gridq, in.bedNaam, reference));
    EXPECT_EQ(QImage(plot).size(), kReportPictureSize);
    EXPECT_EQ(QImage(plot), QImage(reference));

    // This host's factory fails, so there is no chart. The report still opens but must contain no
    // picture1.bmp, even though the WordPlot.bmp from the earlier reports is still in the home
    // directory.
    Window broken;
    BubbleChartHost none(broken.widget, kBerekenenHeader, broken.messages,
                         [](QWidget*, QString*) { return std::unique_ptr<ChartControl>(); });
    none.createOcx();
    in.moment = in.moment.addSecs(1);
    const ReportResult without =
        makeReport(none, in, home.path(), out.path(), broken.messages, opener);
    ASSERT_EQ(without.status, ReportStatus::Opened);
    QFile second(without.path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_FALSE(
        docx_test::unzip(second.readAll()).count(QStringLiteral("word/media/picture1.bmp")));
}

}  // namespace

int main(int argc, char** argv) {
    // Without a platform chosen by the environment, Qt uses offscreen rendering, so the tests need
    // no display. An explicit choice is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The QApplication must exist before any widget is made in the tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
