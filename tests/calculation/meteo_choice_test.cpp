/*
 * Checks the two weather choices: the stored value and the shown label of each, turning a stored
 * value back into a choice, keeping the choice in a settings file, and what warnings, attribution
 * and weather text a result's version line yields. A value is matched after trimming surrounding
 * blanks, and any other text gives no choice. Reading the settings gives 1995-1999 when the key is
 * absent or holds an unknown value. Writing the choice replaces or appends only the Meteo key and
 * leaves the other keys of the section in place.
 */
#include "calculation/meteo_choice.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

using calculation::MeteoChoice;

TEST(MeteoChoice, ValuesAndLabels) {
    EXPECT_EQ(calculation::meteoValue(MeteoChoice::Synthetic1995), QStringLiteral("1995-1999"));
    EXPECT_EQ(calculation::meteoValue(MeteoChoice::Knmi2011), QStringLiteral("2011-2020"));
    EXPECT_EQ(calculation::meteoLabel(MeteoChoice::Synthetic1995),
              QStringLiteral("1995\u20131999 (synthetisch)"));
    EXPECT_EQ(calculation::meteoLabel(MeteoChoice::Knmi2011),
              QStringLiteral("2011\u20132020 (KNMI, gemeten)"));
    // Each text is paired with what meteoFromValue must return. nullopt marks text that must be
    // refused: a year alone, a wrong end year, an empty string, or the label's spelling instead of
    // the value's.
    const struct {
        const char* text;
        std::optional<MeteoChoice> choice;
    } cases[] = {{"1995-1999", MeteoChoice::Synthetic1995},
                 {" 2011-2020 ", MeteoChoice::Knmi2011},
                 {"2011\xe2\x80\x93"
                  "2020",
                  std::nullopt},  // the label's dash is not the value
                 {"2011", std::nullopt},
                 {"2011-2021", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        // The text is streamed so that a failure shows which case broke.
        EXPECT_EQ(calculation::meteoFromValue(QString::fromUtf8(c.text)), c.choice) << c.text;
    }
}

// The choice kept in the Calculation window's section of the settings file, the file read back
// as bytes: other keys of the section stay, and an unknown value reads as 1995-1999.
TEST(MeteoChoice, KeptInTheSettingsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("V-Wolkan-Vaduvevedu.INI"));
    platform::SettingsFile settings(path);
    // The file does not exist yet, so this read shows the default choice.
    EXPECT_EQ(calculation::readMeteoChoice(settings), MeteoChoice::Synthetic1995);
    // A key written first proves that writing the choice keeps the other keys of the section and
    // appends Meteo after them.
    ASSERT_TRUE(settings.setValue(u"Berekenen", u"Maximize", u"No"));
    ASSERT_TRUE(calculation::writeMeteoChoice(settings, MeteoChoice::Knmi2011));
    // Bytes are compared, not values, so the CRLF line ends, the section header and the order of
    // keys are all fixed.
    EXPECT_EQ(calctest::readBytes(path), QByteArray("[Berekenen]\r\nMaximize=No\r\n"
                                                    "Meteo=2011-2020\r\n"));
    // A fresh SettingsFile on the same path shows that the value is on disk and not only held by
    // the first object.
    EXPECT_EQ(calculation::readMeteoChoice(platform::SettingsFile(path)), MeteoChoice::Knmi2011);
    // Writing the other choice rewrites the Meteo line in place rather than adding a second one.
    ASSERT_TRUE(calculation::writeMeteoChoice(settings, MeteoChoice::Synthetic1995));
    EXPECT_EQ(calctest::readBytes(path), QByteArray("[Berekenen]\r\nMaximize=No\r\n"
                                                    "Meteo=1995-1999\r\n"));
    // An unknown stored value is no error: it reads as the synthetic default.
    ASSERT_TRUE(settings.setValue(u"Berekenen", u"Meteo", u"2030-2040"));
    EXPECT_EQ(calculation::readMeteoChoice(settings), MeteoChoice::Synthetic1995);
}

// What a version line says about the weather: the warnings and the KNMI's attribution.
TEST(MeteoChoice, WarningsAndAttributionFromTheVersionLine) {
    // Five lines: synthetic weather, measured weather at two stations, an unknown station code
    // with other years, and the initial line, which names no weather.
    const QString synthetic = QStringLiteral(
        "V-WOLKAN rekenkern versie 1.0, meteo Eindhoven 1995-1999 SYNTHETISCHE METEO");
    const QString eindhoven =
        QStringLiteral("V-WOLKAN rekenkern versie 1.0, meteo Eindhoven 2011-2020");
    const QString schiphol =
        QStringLiteral("V-WOLKAN rekenkern versie 1.0, meteo Schiphol 2011-2020");
    const QString other = QStringLiteral("V-WOLKAN rekenkern versie 1.0, meteo 260 2001-2010");
    const QString initial = QStringLiteral("V-WOLKAN Vaduvevedu   Release 12/2006 versie 1.1");
    const QString meteo = calculation::kSyntheticMeteoWarning;
    const QString grid = calculation::kSyntheticRoughnessWarning;
    // The table shows the meteo warning for every synthetic line whatever derived is. The grid
    // warning needs both derived and gridSynthetic, and it comes after the meteo warning. For
    // example, the Schiphol line with derived false gives no warning at all.
    const struct {
        QString line;
        bool derived, gridSynthetic;
        QStringList warnings;
        QString attribution;
        QString weather;
    } cases[] = {
        {synthetic,
         true,
         true,
         {meteo, grid},
         {},
         QStringLiteral("Eindhoven 1995-1999, synthetisch")},
        {synthetic, false, true, {meteo}, {}, QStringLiteral("Eindhoven 1995-1999, synthetisch")},
        {eindhoven,
         true,
         false,
         {},
         QStringLiteral("Meteorologische gegevens: KNMI, uurgegevens "
                        "station 370 Eindhoven, 2011\u20132020 (CC BY 4.0)"),
         QStringLiteral("Eindhoven 2011-2020, gemeten (KNMI)")},
        {eindhoven,
         true,
         true,
         {grid},
         QStringLiteral("Meteorologische gegevens: KNMI, uurgegevens "
                        "station 370 Eindhoven, 2011\u20132020 (CC BY 4.0)"),
         QStringLiteral("Eindhoven 2011-2020, gemeten (KNMI)")},
        {schiphol,
         false,
         true,
         {},
         QStringLiteral("Meteorologische gegevens: KNMI, uurgegevens "
                        "station 240 Schiphol, 2011\u20132020 (CC BY 4.0)"),
         QStringLiteral("Schiphol 2011-2020, gemeten (KNMI)")},
        {other, true, false, {}, {}, QStringLiteral("260 2001-2010, gemeten")},
        {initial, true, false, {}, {}, {}},
    };
    // The trace tags all three checks with the line, so failures can be told apart by case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(calculation::resultWarnings(c.line, c.derived, c.gridSynthetic), c.warnings);
        EXPECT_EQ(calculation::knmiAttribution(c.line), c.attribution);
        EXPECT_EQ(calculation::resultWeatherText(c.line), c.weather);
    }
}

}  // namespace
