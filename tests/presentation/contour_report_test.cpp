// The contour map in the report: its page read back from the .docx (title, picture, areas), no
// page for a calculation without a map, and the legend's place on the chart.

#include "docx_reader.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/bubble_chart.h"
#include "presentation/contour_layer.h"
#include "presentation/contour_page.h"
#include "presentation/ui/contour_legend.h"
#include "presentation/ui/contour_map_picture.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

using namespace presentation;
using namespace presentation::ui;
using calculation::GridqRow;

GridqRow point(int nr, QChar type, int32_t x, int32_t y, double limit = 0, double value = 0) {
    GridqRow r;
    r.volgnummer = nr;
    r.type = type;
    r.userId = calculation::padUserId(QStringLiteral("P%1").arg(nr));
    r.xPos = x;
    r.yPos = y;
    r.limit = limit;
    r.value = value;
    return r;
}

// A farm at (155000, 463000) with a load falling off with the distance: 100 / (1 + (r / 80)^2).
struct Farm {
    calculation::Gridq gridq{
        point(1, calculation::kTypeBron, 155000, 463000),
        point(2, calculation::kTypeGgl, 155300, 463100, 3, 6.1),
        point(3, calculation::kTypeGgl, 154500, 462600, 2, 1.1),
    };
    calculation::ContourMap map;

    Farm() {
        calculation::OdourGrid grid;
        grid.geometry = {154000, 462000, 25, 81, 81};
        const auto& g = grid.geometry;
        grid.values.resize(static_cast<std::size_t>(g.points()));
        for (int32_t r = 0; r < g.rows; ++r) {
            for (int32_t c = 0; c < g.columns; ++c) {
                const double d = std::hypot(g.x(c) - 155000, g.y(r) - 463000);
                grid.values[static_cast<std::size_t>(g.rows - 1 - r) * g.columns + c] =
                    100.0 / (1.0 + (d / 80) * (d / 80));
            }
        }
        QString error;
        auto made = calculation::makeContours(grid, calculation::contourLevels(gridq), &error);
        EXPECT_TRUE(made.has_value()) << error.toStdString();
        map = made.value_or(calculation::ContourMap{});
    }

    ReportInput input() const {
        ReportInput in;
        in.variant = ReportVariant::Bekijken;
        in.facts.naam = QStringLiteral("Met kaart");
        in.bedNaam = QStringLiteral("Maatschap De Eik");
        in.gridq = gridq;
        in.moment = QDateTime(QDate(2026, 12, 11), QTime(14, 30));
        return in;
    }
};

docx_test::ReadDocument readBack(const platform::docx::Document& doc,
                                 std::map<QString, QByteArray>* parts = nullptr) {
    auto all = docx_test::unzip(doc.toBytes());
    auto read = docx_test::readDocument(all[QStringLiteral("word/document.xml")]);
    if (parts != nullptr) {
        *parts = std::move(all);
    }
    return read;
}

// A number as the report shows it ("1 234,56").
double number(QString text) {
    return text.remove(u' ').replace(u',', u'.').toDouble();
}

// The block that carries `text`, or -1.
int blockOf(const docx_test::ReadDocument& doc, const QString& text) {
    for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
        if (!doc.blocks[i].isTable && doc.blocks[i].paragraph.text() == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(ContourReport, MapPageWithPictureGridAndAreas) {
    const Farm farm;
    ASSERT_FALSE(farm.map.empty());
    QTemporaryDir dir;
    ReportInput input = farm.input();
    input.contours = farm.map;
    const QString picture = writeContourMapOf(input, dir.path());
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(input.contourPicturePath, picture);
    const QImage image(picture);
    // As wide as asked, and high enough for a square plot beside the legend but not much more.
    ASSERT_EQ(image.width(), kContourMapWidth * kContourMapScale);
    EXPECT_GT(image.height(), image.width() / 2);
    EXPECT_LT(image.height(), image.width() * 3 / 4);
    // Drawn, not blank: the contour lines in their colours and the bubbles in theirs.
    auto has = [&image](uint32_t colourValue) {
        const QColor c(static_cast<int>(colourValue & 0xFF),
                       static_cast<int>(colourValue >> 8 & 0xFF),
                       static_cast<int>(colourValue >> 16 & 0xFF));
        int hits = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                hits += image.pixelColor(x, y) == c ? 1 : 0;
            }
        }
        return hits;
    };
    EXPECT_GT(has(kBubbleBlue), 20);
    EXPECT_GT(has(kBubbleRed), 20);
    EXPECT_GT(has(kBubbleGreen), 20);
    for (std::size_t i = 0; i < farm.map.levels.size(); ++i) {
        EXPECT_GT(has(contourColour(i, farm.map.levels.size())), 20) << "level " << i;
    }

    std::map<QString, QByteArray> parts;
    const auto doc = readBack(buildReport(input), &parts);
    const int title = blockOf(doc, kContourPageTitle);
    ASSERT_GE(title, 0);
    EXPECT_TRUE(doc.blocks[static_cast<std::size_t>(title)].paragraph.pageBreakBefore);
    // The picture on the page, as wide as the text and in the map's proportions.
    int pictureBlock = -1;
    for (std::size_t i = static_cast<std::size_t>(title); i < doc.blocks.size(); ++i) {
        if (!doc.blocks[i].isTable && doc.blocks[i].paragraph.hasPicture) {
            pictureBlock = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GT(pictureBlock, title);
    const QSizeF emu = doc.blocks[static_cast<std::size_t>(pictureBlock)].paragraph.pictureEmu;
    const double textWidthPoints = 595.3 - 60;
    EXPECT_NEAR(emu.width() / platform::docx::kEmuPerPoint, textWidthPoints, 2);
    EXPECT_NEAR(emu.height() / emu.width(), double(image.height()) / image.width(), 0.01);
    bool png = false;
    for (const auto& [name, bytes] : parts) {
        png =
            png || (name.startsWith(QStringLiteral("word/media/")) && bytes.startsWith("\x89PNG"));
    }
    EXPECT_TRUE(png);

    // The table of areas: one row per level with the computed area in hectares.
    const docx_test::ReadTable* areas = nullptr;
    for (std::size_t i = static_cast<std::size_t>(pictureBlock); i < doc.blocks.size(); ++i) {
        if (doc.blocks[i].isTable) {
            areas = &doc.blocks[i].table;
        }
    }
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->rows.size(), farm.map.levels.size() + 1);
    EXPECT_TRUE(areas->rows[0].header);
    for (std::size_t i = 0; i < farm.map.areas.size(); ++i) {
        const QStringList cells = areas->rows[i + 1].texts();
        ASSERT_EQ(cells.size(), 2);
        EXPECT_DOUBLE_EQ(number(cells[0]), farm.map.levels[i]);
        EXPECT_NEAR(number(cells[1]), farm.map.areas[i].hectares, 0.005) << "level " << i;
    }
    // Level 3 (a location's standard) lies 80 * sqrt(100 / 3 - 1) m from the farm.
    const double r3 = 80 * std::sqrt(100.0 / 3 - 1);
    EXPECT_EQ(areas->rows[4].texts()[0], QStringLiteral("3"));
    const double exact = std::numbers::pi * r3 * r3 / 1e4;
    EXPECT_NEAR(number(areas->rows[4].texts()[1]), exact, 0.02 * exact);
}

TEST(ContourReport, NoPageWithoutAMap) {
    const Farm farm;
    QTemporaryDir dir;
    ReportInput input = farm.input();
    EXPECT_TRUE(writeContourMapOf(input, dir.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(kContourMapFile)));
    const auto doc = readBack(buildReport(input));
    EXPECT_EQ(blockOf(doc, kContourPageTitle), -1);
    for (const auto& block : doc.blocks) {
        EXPECT_FALSE(block.paragraph.pageBreakBefore);
    }
    // A map whose picture could not be drawn keeps its page with the areas.
    input.contours = farm.map;
    const auto without = readBack(buildReport(input));
    const int title = blockOf(without, kContourPageTitle);
    ASSERT_GE(title, 0);
    int tables = 0;
    for (std::size_t i = static_cast<std::size_t>(title); i < without.blocks.size(); ++i) {
        EXPECT_FALSE(without.blocks[i].paragraph.hasPicture);
        if (without.blocks[i].isTable) {
            ++tables;
            EXPECT_EQ(without.blocks[i].table.rows.size(), farm.map.levels.size() + 1);
        }
    }
    EXPECT_EQ(tables, 1);
}

TEST(ContourLegend, PlaceBesideThePlotOrWhereItCoversNoBubble) {
    const QSize legend(200, 150);
    const QRectF plot(100, 20, 400, 400);
    auto at = [](double x, double y) { return QRectF(x - 8, y - 8, 16, 16); };
    struct Case {
        const char* name;
        int chartWidth;
        std::vector<QRectF> bubbles;
        QPoint expected;
        double cover;
    };
    const Case cases[] = {
        {"room_beside", 1000, {at(480, 40)}, {512, 20}, 0},
        {"top_right_free", 520, {at(150, 50)}, {294, 26}, 0},
        {"top_right_taken", 520, {at(480, 40)}, {106, 26}, 0},
        {"top_taken", 520, {at(480, 40), at(120, 40)}, {294, 264}, 0},
        {"only_bottom_left_free", 520, {at(480, 40), at(120, 40), at(480, 400)}, {106, 264}, 0},
        // Every corner taken: along the top edge, between the two bubbles there.
        {"along_an_edge",
         520,
         {at(480, 40), at(120, 40), at(480, 400), at(120, 400)},
         {270, 26},
         0},
        // A bubble beside the top right corner: its label may stand there, so the bottom right.
        {"label_room_kept_free", 520, {at(280, 100)}, {294, 264}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LegendPlace place =
            legendPlace(legend, QSize(c.chartWidth, 500), plot, c.bubbles,
                        std::string_view(c.name) == "label_room_kept_free" ? 20 : 0);
        EXPECT_EQ(place.rect.topLeft(), c.expected);
        EXPECT_EQ(place.rect.size(), legend);
        EXPECT_DOUBLE_EQ(place.cover, c.cover);
    }
    // No free place at all: inside the plot, over as few bubbles as there must be.
    std::vector<QRectF> everywhere;
    for (int x = 110; x < 500; x += 60) {
        for (int y = 30; y < 420; y += 60) {
            everywhere.push_back(at(x, y));
        }
    }
    const LegendPlace crowded = legendPlace(legend, QSize(520, 500), plot, everywhere, 0);
    EXPECT_TRUE(plot.contains(QRectF(crowded.rect)));
    EXPECT_GE(crowded.cover, 1);
    EXPECT_LE(crowded.cover, 9);
    // A plot narrower than the legend: the legend still on the chart.
    const LegendPlace narrow =
        legendPlace(legend, QSize(230, 300), QRectF(80, 20, 120, 120), {at(140, 80)}, 0);
    EXPECT_EQ(narrow.rect.topLeft(), QPoint(30, 26));
}

// The chart of a farm at the window's normal size, with no room beside its plot: the legend finds
// a place that covers no bubble, made compact where it must be.
TEST(ContourLegend, CoversNoBubbleOnTheChart) {
    const Farm farm;
    const calculation::Gridq gridq = {
        point(1, calculation::kTypeBron, 155000, 463000),
        point(2, calculation::kTypeBron, 155060, 463080),
        point(3, calculation::kTypeGgl, 155300, 463000, 2, 4.6),
        point(4, calculation::kTypeGgl, 154800, 463250, 3, 1.8),
        point(5, calculation::kTypeGgl, 155150, 462750, 14, 1.4),
    };
    QWidget holder;
    platform::ui_chart::ChartControl chart(&holder);
    ContourLegend legend(chart.chart(), &chart);
    for (const QSize size : {QSize(260, 320), QSize(470, 520), QSize(560, 640), QSize(1100, 640)}) {
        SCOPED_TRACE(size.width());
        chart.resize(size);
        layoutChart(&chart);
        drawBubble(chart, gridq, QStringLiteral("Kaart"), true, false, &farm.map);
        (void)chart.grab();
        legend.setMap(farm.map);
        ASSERT_TRUE(legend.isVisibleTo(&chart));
        const QRectF plot = chart.chart()->plotArea();
        const QRect place = legend.geometry();
        EXPECT_EQ(place.size(), legend.sizeHint());
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(place));
        if (size.width() < 300) {
            // A plot far smaller than the legend: the smallest legend, covering what it must.
            EXPECT_EQ(legend.form(), LegendForm::Narrow);
            continue;
        }
        if (size.width() > 1000) {
            // Room beside the plot: the whole legend there.
            EXPECT_GE(place.left(), plot.right());
            EXPECT_EQ(legend.form(), LegendForm::Full);
        } else {
            EXPECT_TRUE(plot.contains(QRectF(place)));
        }
        int bubbles = 0;
        for (QAbstractSeries* s : chart.chart()->series()) {
            auto* scatter = qobject_cast<QScatterSeries*>(s);
            if (scatter == nullptr) {
                continue;
            }
            ++bubbles;
            const QPointF c = chart.chart()->mapToPosition(scatter->at(0), s);
            const double r = scatter->markerSize() / 2;
            EXPECT_FALSE(QRectF(place).intersects(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)))
                << scatter->name().toStdString();
        }
        EXPECT_EQ(bubbles, 5);
    }
}

}  // namespace
