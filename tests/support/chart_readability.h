#pragma once
// Whether a drawn chart reads whole, for the tests of the chart and of the windows that hold one.

#include <QStringList>

namespace platform::ui_chart {
class ChartControl;
}

namespace test_support {

// What of the drawn chart cannot be read whole, one line each: a text cut short or running out
// of the chart, an axis with fewer than three tick labels, an axis title not shown, a legend entry
// squeezed.
[[nodiscard]] QStringList unreadableChartTexts(platform::ui_chart::ChartControl& chart);

}  // namespace test_support
