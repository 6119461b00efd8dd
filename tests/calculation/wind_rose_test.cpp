#include "calculation/wind_rose.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

// A small weather file with known counts over one year: 40 hours from 210 degrees at 5 m/s, 20
// from 90 degrees at 1.5 m/s, 10 from 0 degrees at 7 m/s, 20 calm, 10 variable; the figures are
// their shares of the 100 valid hours, the remaining hours of the year being absent.
TEST(WindRose, FiguresOfASmallFile) {
    QTemporaryDir dir;
    QByteArray text = "# SYNTHETISCH testbestand\r\n# STN,YYYYMMDD,   HH,   DD,   FH\r\n";
    int hour = 0;
    const auto add = [&](int count, int dd, int fh) {
        for (int i = 0; i < count; ++i, ++hour) {
            text += QStringLiteral("  240,201101%1,%2,%3,%4\r\n")
                        .arg(1 + hour / 24, 2, 10, QLatin1Char('0'))
                        .arg(1 + hour % 24)
                        .arg(dd)
                        .arg(fh)
                        .toLatin1();
        }
    };
    add(40, 210, 50);
    add(20, 90, 15);
    add(10, 360, 70);
    add(20, 0, 0);
    add(10, 990, 20);
    const QString path = dir.filePath(QStringLiteral("weer.txt"));
    calctest::writeBytes(path, text);

    QString error;
    const auto figures = calculation::windRoseOfFile(path, 2011, 2011, error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->station, QStringLiteral("Schiphol"));
    EXPECT_TRUE(figures->synthetic);
    EXPECT_EQ(figures->validHours, 100);
    std::array<std::array<double, calculation::kWindRoseClasses>, calculation::kWindRoseSectors>
        expected{};
    expected[7][2] = 40.0;  // 210 degrees, 4-6 m/s
    expected[3][0] = 20.0;  // 90 degrees, below 2 m/s
    expected[0][3] = 10.0;  // north, 6 m/s and more
    EXPECT_EQ(figures->percent, expected);
    EXPECT_DOUBLE_EQ(figures->calmPercent, 20.0);
    EXPECT_DOUBLE_EQ(figures->variablePercent, 10.0);
    EXPECT_EQ(figures->classNames,
              QStringList({QStringLiteral("< 2 m/s"), QStringLiteral("2\u20134 m/s"),
                           QStringLiteral("4\u20136 m/s"), QStringLiteral("\u2265 6 m/s")}));
    EXPECT_EQ(calculation::windRoseTitle(*figures),
              QStringLiteral("Windroos Schiphol 2011\u20132011 (synthetisch)"));

    // Years without a valid hour, a missing file, a file without its column line.
    EXPECT_FALSE(calculation::windRoseOfFile(path, 2012, 2013, error));
    EXPECT_TRUE(error.contains(QStringLiteral("geen geldige uren"))) << error.toStdString();
    EXPECT_FALSE(
        calculation::windRoseOfFile(dir.filePath(QStringLiteral("geen.txt")), 2011, 2011, error));
    calctest::writeBytes(path, "  240,20110101,1,210,50\r\n");
    EXPECT_FALSE(calculation::windRoseOfFile(path, 2011, 2011, error));
}

}  // namespace
