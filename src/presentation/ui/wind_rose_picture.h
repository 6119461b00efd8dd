#pragma once
// The picture of a wind rose, drawn with QPainter for print: 12 petals of stacked speed classes
// (their length the frequency in per cent), rings with their percentages, the directions, a
// legend of the classes and the calm and variable hours stated apart below the rose.

#include "calculation/wind_rose.h"

#include <QImage>
#include <QString>

namespace presentation::ui {

// The wind rose's picture file of a report, in the home directory beside the chart's.
inline const QString kWindRoseFile = QStringLiteral("Windroos.png");

// The rose on a white square of `size` pixels, its title along the top. Needs a
// QGuiApplication (fonts).
[[nodiscard]] QImage windRoseImage(const calculation::WindRoseFigures& figures, int size = 1400);

// Writes the rose of a result's weather (named by its version line) as PNG to `path`; false when
// the line names no shipped weather or the file cannot be read or written, with the reason in
// `error`. `title` gets the title for the report.
bool writeWindRoseOfResult(const QString& versionLine, const QString& path, QString& title,
                           QString& error);

}  // namespace presentation::ui
