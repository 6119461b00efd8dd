#pragma once
// The contour map of the report, drawn from the calculation's data without a window: the bubble
// chart of the result grid with the contour lines under its bubbles and its axes in metres of the
// national grid, and beside it the legend of the levels with the scale bar. Nothing of the screen
// is used: the windows and the command line draw the same picture at the same size.

#include "calculation/contours.h"
#include "calculation/gridq.h"
#include "presentation/report.h"

#include <QImage>
#include <QString>

namespace presentation::ui {

// The width of the map in the report, in pixels at 96 per inch: about the text width of the page,
// so that its texts print at their own size (its height follows from the chart's square plot);
// drawn at twice that for print.
inline constexpr int kContourMapWidth = 720;
inline constexpr int kContourMapScale = 2;

// The map of `gridq` and `map`, `width` pixels wide, drawn at `scale` times that (the image
// carries the scale as its device pixel ratio): the chart with its plot as wide as it can be and
// the legend at its right. Needs a QApplication (the "offscreen" platform where there is no
// display). A null image for an empty map.
[[nodiscard]] QImage contourMapImage(const calculation::Gridq& gridq, const QString& bedNaam,
                                     const calculation::ContourMap& map,
                                     int width = kContourMapWidth, int scale = kContourMapScale);

// contourMapImage() written as a PNG to `path`; false when nothing could be written.
[[nodiscard]] bool drawContourMapPicture(const calculation::Gridq& gridq, const QString& bedNaam,
                                         const calculation::ContourMap& map, const QString& path);

// The map of a report's input, when it has one, as kContourMapFile in `dir` (an existing picture
// is replaced), set as the input's picture of the map; the path, or empty when there is no map or
// the picture cannot be written.
QString writeContourMapOf(ReportInput& input, const QString& dir);

}  // namespace presentation::ui
