// Importing companies from JSON: what is refused and how it is said, the defaults of the keys
// that may be left out, and a seeded stream of fuzzed files.

#include "definitions/company_exchange.h"
#include "definitions/range_checks.h"
#include "platform/calendar.h"
#include "platform/cp1252.h"
#include "store/dictionary.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// This lets googletest print a QString as quoted text in failure output.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The store goes under /dev/shm when that is writable, and otherwise under the system temp
// directory. QTemporaryDir replaces the trailing XXXXXX with random characters.
QString temporaryBase() {
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        return QStringLiteral("/dev/shm/vv-import-XXXXXX");
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("vv-import-XXXXXX"));
}

// A home directory with the company files open, and the messages of the import recorded apart
// from those of the store.
struct Home {
    // Members are built in declaration order, and dict uses dir.path() and errors. Moving dict
    // above them would hand it members that are not yet constructed.
    QTemporaryDir dir{temporaryBase()};
    platform::RecordingSink storeSink;
    platform::ErrorManager errors{storeSink};
    store::Dictionary dict{dir.path(), errors};
    platform::RecordingSink sink;
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};

    // The company files stay open for the whole life of a Home and are closed before its members
    // are destroyed.
    Home() { dict.bedrijvenRelations().open(); }
    ~Home() { dict.bedrijvenRelations().close(); }

    // The result is the ids of the stored companies, or nullopt when the file is refused.
    // unchecked goes straight into the import options.
    std::optional<QList<int32_t>> import(const QByteArray& json, bool unchecked = false) {
        definitions::ImportOptions options;
        options.unchecked = unchecked;
        return definitions::importCompanies(dict, sink, json, clock, options);
    }
    // The sum over all three files lets a test see whether a refused import stored anything at
    // all.
    int64_t records() {
        return dict.bedrijven().records() + dict.bronnen().records() + dict.geurgevloc().records();
    }
};

// kBron and kGgl hold every required key of their level plus "id", so a case that changes one key
// changes only that key.
const char* const kBron =
    R"("id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5,"e_aanvraag":12000)";
const char* const kGgl = R"("id":"W1","x":155300,"y":463000,"geurnorm":2)";

// A file of one company "Jansen" with one emission point and one location, the given texts put
// inside the objects: `company`, `bron` and `ggl` replace their defaults when not null.
QByteArray file(const char* company, const char* bron = nullptr, const char* ggl = nullptr) {
    // With no arguments the result is {"bedrijven":[{<naam>,"bronnen":[{kBron}],"ggl":[{kGgl}]}]}.
    // A company text replaces the whole "naam" part, which is how the missing-name case leaves it
    // out.
    return QByteArray(R"({"bedrijven":[{)") + (company ? company : R"("naam":"Jansen")") +
           R"(,"bronnen":[{)" + (bron ? bron : kBron) + R"(}],"ggl":[{)" + (ggl ? ggl : kGgl) +
           "}]}]}";
}

// message is matched only as a prefix of the shown text, so many cases give just the start of it.
struct RefusedCase {
    const char* name;
    QByteArray json;
    const char* message;
};

// kBronKeys is the tail of the message for an unknown bron key: all eight keys in the order the
// message lists them.
const char* const kBronKeys =
    R"(bekend zijn "id", "x", "y", "ep_hoogte", "gem_gebouwhoogte", "ep_diameter", )"
    R"("ep_uittreesnelheid", "e_aanvraag".)";

const RefusedCase kRefused[] = {
    // Misspelt keys used to be ignored, the field stored as 0.
    {"misspelt_emission",
     file(
         nullptr,
         R"("id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5,"E_aanvraag":1)"),
     "Bedrijf 1 (Jansen), bron 1 (EP1): onbekende sleutel \"E_aanvraag\"; "},
    {"misspelt_stack_height",
     file(
         nullptr,
         R"("id":"EP1","x":155000,"y":463000,"EP_hoogte":6.5,"gem_gebouwhoogte":5,"e_aanvraag":1)"),
     "Bedrijf 1 (Jansen), bron 1 (EP1): onbekende sleutel \"EP_hoogte\"; "},
    {"misspelt_standard",
     file(nullptr, nullptr, R"("id":"W1","x":155300,"y":463000,"geur_norm":2)"),
     "Bedrijf 1 (Jansen), GGL 1 (W1): onbekende sleutel \"geur_norm\"; bekend zijn \"id\", \"x\", "
     "\"y\", \"geurnorm\"."},
    {"unknown_company_key", file(R"("naam":"Jansen","plaats":"Uden")"),
     "Bedrijf 1 (Jansen): onbekende sleutel \"plaats\"; bekend zijn \"naam\", \"meteo\", "
     "\"aanmaakdatum\", \"bronnen\", \"ggl\"."},
    {"unknown_file_key", R"({"bedrijven":[],"versie":2})",
     "onbekende sleutel \"versie\"; bekend zijn \"bedrijven\"."},
    {"unknown_key_with_a_line_break_shown_blank", file(R"("naam":"Jansen","a\nb":1)"),
     "Bedrijf 1 (Jansen): onbekende sleutel \"a b\"; "},
    // Required keys.
    {"missing_name", file(R"("meteo":"Schiphol")"), "Bedrijf 1: \"naam\" ontbreekt."},
    {"missing_emission",
     file(nullptr, R"("id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5)"),
     "Bedrijf 1 (Jansen), bron 1 (EP1): \"e_aanvraag\" ontbreekt."},
    {"missing_stack_height",
     file(nullptr, R"("id":"EP1","x":155000,"y":463000,"gem_gebouwhoogte":5,"e_aanvraag":1)"),
     "Bedrijf 1 (Jansen), bron 1 (EP1): \"ep_hoogte\" ontbreekt."},
    {"missing_building_height",
     file(nullptr, R"("id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"e_aanvraag":1)"),
     "Bedrijf 1 (Jansen), bron 1 (EP1): \"gem_gebouwhoogte\" ontbreekt."},
    {"missing_standard", file(nullptr, nullptr, R"("id":"W1","x":155300,"y":463000)"),
     "Bedrijf 1 (Jansen), GGL 1 (W1): \"geurnorm\" ontbreekt."},
    {"missing_y", file(nullptr, nullptr, R"("id":"W1","x":155300,"geurnorm":2)"),
     "Bedrijf 1 (Jansen), GGL 1 (W1): \"y\" ontbreekt."},
    {"null_is_missing",
     file(nullptr, nullptr, R"("id":"W1","x":155300,"y":463000,"geurnorm":null)"),
     "Bedrijf 1 (Jansen), GGL 1 (W1): \"geurnorm\" ontbreekt."},
    // Control characters in names and labels.
    {"line_feed_in_name", file(R"("naam":"Jansen\nBV")"),
     "Bedrijf 1: \"naam\" bevat een stuurteken (zoals een regelovergang of tab); dat kan niet in "
     "een naam of label."},
    {"carriage_return_in_meteo", file(R"("naam":"Jansen","meteo":"Schiphol\r")"),
     "Bedrijf 1 (Jansen): \"meteo\" bevat een stuurteken "},
    {"tab_in_point_label",
     file(
         nullptr,
         R"("id":"EP\t1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5,"e_aanvraag":1)"),
     "Bedrijf 1 (Jansen), bron 1: \"id\" bevat een stuurteken "},
    {"next_line_in_location_label",
     file(nullptr, nullptr, R"("id":"W\u00851","x":155300,"y":463000,"geurnorm":2)"),
     "Bedrijf 1 (Jansen), GGL 1: \"id\" bevat een stuurteken "},
    {"nul_in_location_label",
     file(nullptr, nullptr, R"("id":"W\u0000","x":155300,"y":463000,"geurnorm":2)"),
     "Bedrijf 1 (Jansen), GGL 1: \"id\" bevat een stuurteken "},
    // A number too large for a double is no number at all.
    {"emission_overflows",
     file(
         nullptr,
         R"("id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5,"e_aanvraag":1e999)"),
     "Het bestand is geen geldige JSON (teken 131): illegal number"},
};

// This names a failing case by its name instead of by the bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public testing::TestWithParam<RefusedCase> {};

// Each file is imported once with range checks and once without, so each refusal has to come from
// the format itself. Each run must show exactly one message titled "Importeren", store nothing and
// leave the store's own sink empty.
TEST_P(Refused, NamesTheKeyAndTheCompanyAndStoresNothing) {
    for (const bool unchecked : {false, true}) {
        SCOPED_TRACE(unchecked ? "unchecked" : "checked");
        // A fresh Home per mode keeps rows or messages from the first run out of the second.
        Home h;
        EXPECT_EQ(h.import(GetParam().json, unchecked), std::nullopt);
        ASSERT_EQ(h.sink.messages.size(), 1u);
        EXPECT_EQ(h.sink.messages[0].title, QStringLiteral("Importeren"));
        EXPECT_TRUE(h.sink.messages[0].text.startsWith(QString::fromUtf8(GetParam().message)))
            << h.sink.messages[0].text.toStdString();
        EXPECT_EQ(h.records(), 0);
        EXPECT_TRUE(h.storeSink.messages.empty());
    }
}

// The case name becomes the test's name suffix, which googletest allows only letters, digits and
// underscores in.
struct CaseName {
    std::string operator()(const testing::TestParamInfo<RefusedCase>& param) const {
        return param.param.name;
    }
};

INSTANTIATE_TEST_SUITE_P(Files, Refused, testing::ValuesIn(kRefused), CaseName());

TEST(Import, TheFullBronKeyListIsShown) {
    Home h;
    // This bron lacks x, y and other required keys, yet the one message is about the unknown key
    // "hoogte" and ends with the full key list.
    EXPECT_EQ(h.import(file(nullptr, R"("id":"EP1","hoogte":1)")), std::nullopt);
    ASSERT_EQ(h.sink.messages.size(), 1u);
    EXPECT_EQ(h.sink.messages[0].text,
              QStringLiteral("Bedrijf 1 (Jansen), bron 1 (EP1): onbekende sleutel \"hoogte\"; ") +
                  QString::fromUtf8(kBronKeys));
}

// The company leaves out "meteo" and "aanmaakdatum", the bron leaves out "id", "ep_diameter" and
// "ep_uittreesnelheid", and the location leaves out "id". The expected values are a meteo of
// "Schiphol", the fixed clock's day, an inner diameter of 0.5, an exit speed of 4 and an empty
// label.
TEST(Import, KeysThatMayBeLeftOutGetTheValuesOfANewRecord) {
    Home h;
    const auto ids = h.import(
        file(R"("naam":"Jansen")",
             R"("x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5,"e_aanvraag":12000)",
             R"("x":155300,"y":463000,"geurnorm":2)"));
    ASSERT_TRUE(ids.has_value());
    ASSERT_EQ(ids->size(), 1);
    auto& bed = h.dict.bedrijven();
    ASSERT_EQ(bed.fetch(store::Key::BED_By_Id, store::KeyValue(ids->front())), store::Status::Ok);
    EXPECT_EQ(store::text(bed.record().meteo), QStringLiteral("Schiphol"));
    EXPECT_EQ(+bed.record().aanmaakdatum, platform::dayNumber(QDate(2026, 12, 13)));
    auto& bro = h.dict.bronnen();
    ASSERT_EQ(bro.fetch(store::Key::BRO_By_Fk, store::KeyValue(ids->front())), store::Status::Ok);
    EXPECT_EQ(+bro.record().stBinnendiam, 0.5);
    EXPECT_EQ(+bro.record().stUittree, 4.0);
    EXPECT_EQ(+bro.record().eVergund, 12000.0);
    EXPECT_EQ(store::text(bro.record().userId), QString());
}

// The export to the byte: keys in the order the JSON writer sorts them, whole numbers without a
// decimal point, the date as yyyymmdd; what is exported imports back to the same records.
TEST(Export, TheFileToTheByte) {
    Home h;
    const auto ids = h.import(QByteArray(
        R"({"bedrijven":[{"naam":"Jansen","meteo":"Eindhoven","aanmaakdatum":"20261211",)"
        R"("bronnen":[{"id":"EP1","x":155000,"y":463000,"ep_hoogte":6.5,"gem_gebouwhoogte":5.25,)"
        R"("ep_diameter":0.55,"ep_uittreesnelheid":4,"e_aanvraag":12000.5}],)"
        R"("ggl":[{"id":"Woning 1","x":155300,"y":463100,"geurnorm":2.5}]}]})"));
    ASSERT_TRUE(ids.has_value());
    const auto exported = definitions::exportCompanies(h.dict, h.sink, *ids);
    ASSERT_TRUE(exported.has_value());
    // QJsonObject keeps its keys sorted, and the indented writer gives the four-space layout
    // shown. A whole value such as 4 appears without ".0", while 12000.5 keeps its fraction.
    EXPECT_EQ(QString::fromUtf8(*exported), QStringLiteral(R"({
    "bedrijven": [
        {
            "aanmaakdatum": "20261211",
            "bronnen": [
                {
                    "e_aanvraag": 12000.5,
                    "ep_diameter": 0.55,
                    "ep_hoogte": 6.5,
                    "ep_uittreesnelheid": 4,
                    "gem_gebouwhoogte": 5.25,
                    "id": "EP1",
                    "x": 155000,
                    "y": 463000
                }
            ],
            "ggl": [
                {
                    "geurnorm": 2.5,
                    "id": "Woning 1",
                    "x": 155300,
                    "y": 463100
                }
            ],
            "meteo": "Eindhoven",
            "naam": "Jansen"
        }
    ]
}
)"));
    // A second, empty home imports the export, and exporting that again must give the same bytes.
    // This closes the round trip.
    Home again;
    const auto reimported = again.import(*exported);
    ASSERT_TRUE(reimported.has_value());
    EXPECT_EQ(definitions::exportCompanies(again.dict, again.sink, *reimported), exported);
}

// Each key table names every field of its file, with its key or with none, so that a field
// added to a layout fails here until it has a key or is left out on purpose.
TEST(Export, EveryFieldHasItsKeyOrNone) {
    for (const store::FileId file :
         {store::FileId::BEDRIJVEN, store::FileId::BRONNEN, store::FileId::GEURGEVLOC}) {
        SCOPED_TRACE(store::fileLabel(file));
        // mappingGaps lists each field of the file's layout that the JSON key table neither maps
        // nor leaves out on purpose.
        const QStringList gaps = store::mappingGaps(file, definitions::jsonKeys(file));
        EXPECT_TRUE(gaps.isEmpty()) << gaps.join(QStringLiteral(", ")).toStdString();
    }
}

// ---- fuzzing ----------------------------------------------------------------------------------

// The format as the tests know it: the keys of each level and which of them are required.
struct Level {
    std::vector<std::string> keys;
    std::set<std::string> required;
};
// The required sets match the refused cases and the defaults test: "id" may be left out of both
// bron and location.
const Level kFileLevel{{"bedrijven"}, {"bedrijven"}};
const Level kCompanyLevel{{"naam", "meteo", "aanmaakdatum", "bronnen", "ggl"}, {"naam"}};
const Level kBronLevel{{"id", "x", "y", "ep_hoogte", "gem_gebouwhoogte", "ep_diameter",
                        "ep_uittreesnelheid", "e_aanvraag"},
                       {"x", "y", "ep_hoogte", "gem_gebouwhoogte", "e_aanvraag"}};
const Level kGglLevel{{"id", "x", "y", "geurnorm"}, {"x", "y", "geurnorm"}};

// follows fails on any key outside the level, and on any required key that is absent or null. Null
// is treated as missing, just as the null_is_missing case expects of the import.
bool follows(const QJsonObject& o, const Level& level) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (std::find(level.keys.begin(), level.keys.end(), it.key().toStdString()) ==
            level.keys.end()) {
            return false;
        }
    }
    for (const std::string& key : level.required) {
        if (o.value(QString::fromStdString(key)).isUndefined() ||
            o.value(QString::fromStdString(key)).isNull()) {
            return false;
        }
    }
    return true;
}

// True when a file that was accepted follows the format to the letter.
bool followsTheFormat(const QByteArray& json) {
    // Only the structure and key names are checked, not the values. A company without "bronnen" or
    // "ggl" passes, because toArray on an absent key gives an empty array.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject() || !follows(doc.object(), kFileLevel)) {
        return false;
    }
    for (const QJsonValue& c : doc.object().value(QStringLiteral("bedrijven")).toArray()) {
        if (!c.isObject() || !follows(c.toObject(), kCompanyLevel)) {
            return false;
        }
        for (const QJsonValue& b : c.toObject().value(QStringLiteral("bronnen")).toArray()) {
            if (!b.isObject() || !follows(b.toObject(), kBronLevel)) {
                return false;
            }
        }
        for (const QJsonValue& g : c.toObject().value(QStringLiteral("ggl")).toArray()) {
            if (!g.isObject() || !follows(g.toObject(), kGglLevel)) {
                return false;
            }
        }
    }
    return true;
}

// Other_Control is the Unicode Cc category, which covers NUL, tab, line feed, carriage return, DEL
// and U+0085, the characters the generator slips into texts.
bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch.category() == QChar::Other_Control; });
}

// Files that are nearly right: the keys of the format, now and then one left out, misspelt or
// added, values that are right for their key or taken from a list of awkward ones, and then
// and again bytes changed, added, removed or the file cut short.
class Generator {
public:
    // A given seed always yields the same stream of files, so a failing file number can be
    // reproduced.
    explicit Generator(uint64_t seed) : m_random(seed) {}

    // About 2% of files are a run of 1 to 3000 '[' characters and test deep nesting. The rest are
    // built from the format, and 35% of all files then get byte changes.
    QByteArray next() {
        std::string json;
        if (chance(0.02)) {
            json = std::string(static_cast<size_t>(pick(1, 3000)), '[');
        } else {
            json = object(kFileLevel, 0);
        }
        if (chance(0.35)) {
            mutate(json);
        }
        return QByteArray::fromStdString(json);
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    // Both ends of the range can be drawn: pick(0, 3) returns 0, 1, 2 or 3.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    template <typename T>
    const T& any(const std::vector<T>& list) {
        // The list must not be empty, because it is indexed with a draw from 0 to size - 1.
        return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))];
    }

    // The awkward values include pairs on either side of the ends of the ranges that good() draws
    // x and y from, numbers that overflow or underflow a double, the Int32 limits plus or minus
    // one, non-JSON words such as NaN and Infinity, and values of the wrong type. They also
    // include strings with control characters, a surrogate pair and a lone surrogate, date
    // variants, and long strings.
    std::string awkward() {
        static const std::vector<std::string> values = {"0",
                                                        "-0",
                                                        "1",
                                                        "6.5",
                                                        "155000",
                                                        "463000",
                                                        "300000",
                                                        "299999",
                                                        "625000",
                                                        "625001",
                                                        "281800",
                                                        "281801",
                                                        "-1",
                                                        "1e300",
                                                        "-1e300",
                                                        "1e999",
                                                        "-1e999",
                                                        "1e-320",
                                                        "2147483647",
                                                        "2147483648",
                                                        "-2147483649",
                                                        "0.5",
                                                        "100",
                                                        "101",
                                                        "1.5",
                                                        "NaN",
                                                        "Infinity",
                                                        "\"12\"",
                                                        "true",
                                                        "null",
                                                        "[]",
                                                        "{}",
                                                        "\"\"",
                                                        "\"EP1\"",
                                                        "\"W\\n1\"",
                                                        "\"a\\tb\"",
                                                        "\"\\u0000\"",
                                                        "\"\\u0085\"",
                                                        "\"\\u007f\"",
                                                        "\"\\u00e9t\\u00e9\"",
                                                        "\"\\ud83d\\ude00\"",
                                                        "\"\\ud800\"",
                                                        "\"Eindhoven\"",
                                                        "\"20240102\"",
                                                        "\"20241399\"",
                                                        "\"2024-01-02\"",
                                                        "\"" + std::string(21, 'x') + "\"",
                                                        "\"" + std::string(300, 'n') + "\""};
        return any(values);
    }

    // Values are chosen by key name: the three list keys recurse, and names include an empty one
    // and escaped ones. "ep_diameter" and "ep_uittreesnelheid" give "0.d" or "0.de1", so "0.3e1"
    // reads as 3. Any other key, such as "e_aanvraag" or "geurnorm", gets "n.d", for example
    // "12000.5".
    std::string good(const std::string& key, int depth) {
        if (key == "bedrijven") {
            return list(kCompanyLevel, depth, 4);
        }
        if (key == "bronnen") {
            return list(kBronLevel, depth, 3);
        }
        if (key == "ggl") {
            return list(kGglLevel, depth, 3);
        }
        if (key == "naam" || key == "id") {
            static const std::vector<std::string> names = {"\"Jansen\"", "\"EP 1\"", "\"\"",
                                                           "\"Woning \\u00e9\"", "\"A&B <c>\""};
            return any(names);
        }
        if (key == "meteo") {
            return chance(0.5) ? "\"Eindhoven\"" : "\"Schiphol\"";
        }
        if (key == "aanmaakdatum") {
            return "\"20240102\"";
        }
        if (key == "x") {
            return std::to_string(pick(0, 281800));
        }
        if (key == "y") {
            return std::to_string(pick(300000, 625000));
        }
        if (key == "ep_hoogte") {
            return std::to_string(pick(5, 100));
        }
        if (key == "gem_gebouwhoogte") {
            return std::to_string(pick(0, 5));
        }
        if (key == "ep_diameter" || key == "ep_uittreesnelheid") {
            return "0." + std::to_string(pick(1, 9)) + (chance(0.5) ? "e1" : "");
        }
        return std::to_string(pick(0, 20000)) + "." + std::to_string(pick(0, 9));
    }

    // A list holds from 0 to `most` objects, so empty lists are drawn too. Each object is built
    // one level deeper.
    std::string list(const Level& level, int depth, int most) {
        std::string out = "[";
        const int n = pick(0, most);
        for (int i = 0; i < n; ++i) {
            out += (i > 0 ? "," : "") + object(level, depth + 1);
        }
        return out + "]";
    }

    // Each key is left out with a 4% chance, and with a 2% chance one character has its case bit
    // flipped by XOR 0x20. That turns 'e' into 'E', and '_' (0x5F) into the DEL control character
    // (0x7F). A value is good with a 90% chance while the depth is under 4, and awkward otherwise.
    std::string object(const Level& level, int depth) {
        std::string out = "{";
        bool first = true;
        auto add = [&](const std::string& key, const std::string& value) {
            out += (first ? "\"" : ",\"") + key + "\":" + value;
            first = false;
        };
        for (const std::string& key : level.keys) {
            if (chance(0.04)) {
                continue;  // left out
            }
            std::string name = key;
            if (chance(0.02)) {
                name[static_cast<size_t>(pick(0, static_cast<int>(name.size()) - 1))] ^= 0x20;
            }
            add(name, chance(0.9) && depth < 4 ? good(key, depth) : awkward());
        }
        // The extra key is unknown at every level, so an object that gets one should be refused.
        if (chance(0.03)) {
            add(chance(0.5) ? "geur_norm" : "E_aanvraag", awkward());
        }
        return out + "}";
    }

    void mutate(std::string& json) {
        static const std::string bytes =
            "{}[]\":,\\0123456789eE.-+ntfu\t\n\r\x01\x7f\x85\xc3\xa9\xff";
        const int operations = pick(1, 4);
        // One to four edits are made, each at a random position. The loop stops early once
        // truncation leaves the string empty, because a position cannot be drawn from an empty
        // string.
        for (int i = 0; i < operations && !json.empty(); ++i) {
            const auto at = static_cast<size_t>(pick(0, static_cast<int>(json.size()) - 1));
            switch (pick(0, 3)) {
                case 0:
                    json[at] = any(std::vector<char>(bytes.begin(), bytes.end()));
                    break;
                case 1:
                    json.insert(at, 1, any(std::vector<char>(bytes.begin(), bytes.end())));
                    break;
                case 2:
                    json.erase(at, 1);
                    break;
                default:
                    // Truncating at position 0 empties the file, which the import must then refuse
                    // like any other broken file.
                    json.resize(at);
                    break;
            }
        }
    }

    std::mt19937_64 m_random;
};

// Reads back what an accepted file stored and checks it against the file: every company there
// with as many points and locations, texts without control characters, numbers finite and,
// unless unchecked, inside the ranges of the forms.
void checkStored(Home& h, const QByteArray& json, const QList<int32_t>& ids, bool unchecked) {
    const QJsonArray companies =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("bedrijven")).toArray();
    // The ids are taken to be in file order, so ids[i] is checked against the i-th company of the
    // file.
    ASSERT_EQ(ids.size(), companies.size());
    auto& bed = h.dict.bedrijven();
    auto& bro = h.dict.bronnen();
    auto& ggl = h.dict.geurgevloc();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        const QJsonObject company = companies[i].toObject();
        ASSERT_EQ(bed.fetch(store::Key::BED_By_Id, store::KeyValue(id)), store::Status::Ok);
        EXPECT_EQ(store::text(bed.record().naam), company.value(QStringLiteral("naam")).toString());
        EXPECT_FALSE(hasControl(store::text(bed.record().naam)));
        EXPECT_FALSE(hasControl(store::text(bed.record().meteo)));
        int bronnen = 0;
        // Rows are read from the first one at this company's key until a row of another company
        // comes up, so the count covers only this company.
        bro.set(store::Key::BRO_By_Fk, store::KeyValue(id));
        while (bro.next() == store::Status::Ok && bro.record().fkBedrijf == id) {
            ++bronnen;
            const auto& r = bro.record();
            EXPECT_FALSE(hasControl(store::text(r.userId)));
            for (const double v :
                 {r.stHoogte, r.gemgebhoogte, r.stBinnendiam, r.stUittree, r.eVergund}) {
                EXPECT_TRUE(std::isfinite(v));
            }
            // The range checks of the forms apply only to a checked import. An unchecked import
            // may store numbers outside those ranges, but they must still be finite.
            if (!unchecked) {
                definitions::BronValues values;
                values.xCoord = r.xCoord;
                values.yCoord = r.yCoord;
                values.stHoogte = r.stHoogte;
                values.gemGebHoogte = r.gemgebhoogte;
                values.stBinnendiam = r.stBinnendiam;
                values.stUittree = r.stUittree;
                values.eVergund = r.eVergund;
                EXPECT_EQ(definitions::checkBronnen(values), std::nullopt);
            }
        }
        EXPECT_EQ(bronnen, company.value(QStringLiteral("bronnen")).toArray().size());
        int locations = 0;
        ggl.set(store::Key::GGL_By_Fk, store::KeyValue(id));
        while (ggl.next() == store::Status::Ok && ggl.record().fkBedrijf == id) {
            ++locations;
            EXPECT_FALSE(hasControl(store::text(ggl.record().userId)));
            EXPECT_TRUE(std::isfinite(ggl.record().geurnorm));
            if (!unchecked) {
                EXPECT_EQ(definitions::checkGeurgevloc(
                              definitions::GglValues{ggl.record().xCoor, ggl.record().yCoor}),
                          std::nullopt);
            }
        }
        EXPECT_EQ(locations, company.value(QStringLiteral("ggl")).toArray().size());
    }
}

// One Home serves all 5000 files, so stored records pile up. Each file is judged by the change in
// records() rather than by the total.
TEST(ImportFuzz, SeededFilesNeverCrashAndEveryAcceptedOneIsAValidCompany) {
    constexpr int kFiles = 5000;
    Home h;
    Generator generate(20261213);
    int accepted = 0;
    for (int n = 0; n < kFiles; ++n) {
        const QByteArray json = generate.next();
        // Every fourth file (n = 3, 7, 11, ...) is imported without range checks.
        const bool unchecked = n % 4 == 3;
        // The trace shows the file number and its first 400 bytes, which is enough to rebuild the
        // file from the seed or to read it directly.
        SCOPED_TRACE(testing::Message() << "file " << n << ": " << json.left(400).toStdString());
        h.sink.clear();
        const int64_t before = h.records();
        const auto ids = h.import(json, unchecked);
        if (!ids) {
            // Refused: said once, in readable text, and nothing stored.
            ASSERT_EQ(h.sink.messages.size(), 1u);
            EXPECT_FALSE(hasControl(h.sink.messages[0].text));
            ASSERT_EQ(h.records(), before);
            continue;
        }
        ++accepted;
        EXPECT_TRUE(h.sink.messages.empty());
        ASSERT_TRUE(followsTheFormat(json));
        checkStored(h, json, *ids, unchecked);
        // The run stops at the first failing file, so one fault does not repeat across thousands
        // of files.
        if (testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_TRUE(h.storeSink.messages.empty());
    std::cout << accepted << " of " << kFiles << " files accepted\n";
    // The stream reaches both sides: a generator that made only broken files would show nothing.
    EXPECT_GT(accepted, kFiles / 20);
    EXPECT_LT(accepted, kFiles - kFiles / 20);
}

}  // namespace
