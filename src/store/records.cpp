/*
 * Maps between the raw bytes of packed records and Qt values, and holds the static tables that
 * describe each record file. A caller names a field, and findField scans the layout's field table
 * for it. fieldValue and setFieldValue then copy bytes at the field's offset and convert them by
 * the field's type, with text and setText handling Windows-1252 texts. A FileId indexes
 * kFileNames, which maps an alias to its base file, and the base file's number in turn indexes
 * kLayouts. kRelations links children to parents, and mappingGaps checks a mapping table against a
 * layout.
 */
#include "store/records.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace store {

// Scans for the first NUL. A CText never looks at its last byte, so a CText<20> without a NUL
// yields 19 characters. A fixed text may use all `size` bytes and then loses only its trailing
// blanks: "AB  " of size 4 gives "AB", while leading blanks stay.
QString text(const char* data, std::size_t size, bool fixed) {
    std::size_t n = 0;
    const std::size_t limit = fixed ? size : size - 1;
    while (n < limit && data[n] != '\0') {
        ++n;
    }
    if (fixed) {
        while (n > 0 && data[n - 1] == ' ') {
            --n;
        }
    }
    return platform::cp1252::toUnicode(std::string_view(data, n));
}

// Converts first and cuts by byte, which is one byte per character in Windows-1252. The whole rest
// of the field is then overwritten with blanks or NULs, so a CText always ends in a NUL. For
// example, "ABCDE" into a CText<4> stores "ABC" plus one NUL and returns false.
bool setText(char* data, std::size_t size, bool fixed, const QString& value) {
    const std::string bytes = platform::cp1252::fromUnicode(value);
    const std::size_t capacity = fixed ? size : size - 1;
    const std::size_t n = std::min(bytes.size(), capacity);
    std::memcpy(data, bytes.data(), n);
    std::memset(data + n, fixed ? ' ' : '\0', size - n);
    return n == bytes.size();
}

int32_t toInt32(const QVariant& value) {
    const double d = value.toDouble();
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(std::lround(d));
}

// A linear scan with an exact, case-sensitive comparison that returns the first field with that
// name.
const Field* findField(const Layout& layout, std::string_view name) {
    for (const Field& f : layout.fields) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

// Every read goes through memcpy because the records are packed and fields can sit unaligned, for
// example BER:RUWHEID at offset 137.
QVariant fieldValue(const Field& field, const void* record) {
    const char* at = static_cast<const char*>(record) + field.offset;
    switch (field.type) {
        case FieldType::Int32: {
            int32_t v;
            std::memcpy(&v, at, sizeof v);
            return QVariant(static_cast<int>(v));
        }
        case FieldType::Byte: {
            uint8_t v;
            std::memcpy(&v, at, sizeof v);
            // A Byte is read unsigned, so it reads as 0..255.
            return QVariant(static_cast<int>(v));
        }
        case FieldType::Double: {
            double v;
            std::memcpy(&v, at, sizeof v);
            return QVariant(v);
        }
        case FieldType::Float: {
            float v;
            std::memcpy(&v, at, sizeof v);
            return QVariant(static_cast<double>(v));
        }
        case FieldType::CText:
            return QVariant(text(at, field.size, false));
        case FieldType::FixedText:
            return QVariant(text(at, field.size, true));
    }
    // Reached only for a FieldType value outside the enum, and yields an invalid QVariant.
    return {};
}

void setFieldValue(const Field& field, void* record, const QVariant& value) {
    char* at = static_cast<char*>(record) + field.offset;
    switch (field.type) {
        case FieldType::Int32: {
            const int32_t v = toInt32(value);
            std::memcpy(at, &v, sizeof v);
            return;
        }
        case FieldType::Byte: {
            // Rounds first and then clamps: 300 stores 255, -4 stores 0 and 2.6 stores 3.
            const auto v = static_cast<uint8_t>(std::clamp(toInt32(value), 0, 255));
            std::memcpy(at, &v, sizeof v);
            return;
        }
        case FieldType::Double: {
            const double v = value.toDouble();
            std::memcpy(at, &v, sizeof v);
            return;
        }
        case FieldType::Float: {
            const auto v = static_cast<float>(value.toDouble());
            std::memcpy(at, &v, sizeof v);
            return;
        }
        // The cut flag is dropped, so a text that is too long is stored shortened without notice.
        case FieldType::CText:
            (void)setText(at, field.size, false, value.toString());
            return;
        case FieldType::FixedText:
            (void)setText(at, field.size, true, value.toString());
            return;
    }
}

// Copies each field by its own offset and size, so bytes that no field covers are left as they are
// in `to`. Every entry of `keep` is read as a string, so none may be null.
void copyFields(const Layout& layout, const void* from, void* to,
                std::span<const char* const> keep) {
    for (const Field& f : layout.fields) {
        const bool kept = std::any_of(keep.begin(), keep.end(), [&f](const char* name) {
            return std::string_view(name) == f.name;
        });
        if (!kept) {
            std::memcpy(static_cast<char*>(to) + f.offset,
                        static_cast<const char*>(from) + f.offset, f.size);
        }
    }
}

// An unknown name gives an invalid QVariant rather than failing.
QVariant fieldValue(const Layout& layout, const void* record, std::string_view name) {
    const Field* field = findField(layout, name);
    return field != nullptr ? fieldValue(*field, record) : QVariant();
}

// An unknown name changes nothing.
void setFieldValue(const Layout& layout, void* record, std::string_view name,
                   const QVariant& value) {
    if (const Field* field = findField(layout, name)) {
        setFieldValue(*field, record, value);
    }
}

namespace {

// Offsets and sizes come from the compiler, so the table follows the struct. The uint16_t casts
// fit because the largest record is 285 bytes. A field built this way has no description and
// CheckKind::None.
#define VV_FIELD(Record, member, name, type)                               \
    Field {                                                                \
        name, static_cast<uint16_t>(offsetof(Record, member)),             \
            static_cast<uint16_t>(sizeof(Record::member)), FieldType::type \
    }

// Both bounds are included; `message` is the text a range message shows.
constexpr FieldCheck range(double low, double high, const char* message) {
    return FieldCheck{CheckKind::Range, low, high, message};
}
// low and high are both 0; only low matters for AtLeast.
constexpr FieldCheck atLeastZero() {
    return FieldCheck{CheckKind::AtLeast, 0, 0, "0"};
}

// Takes the field by value and returns the copy with its description and check attached.
constexpr Field checked(Field f, const char* description, FieldCheck check) {
    f.description = description;
    f.check = check;
    return f;
}

// The order of each field table matters: KeyInfo::field is a 0-based index into it. Inserting a
// field shifts the keys after it.
const Field kBedrijvenFields[] = {
    VV_FIELD(BedrijvenRecord, id, "ID", Int32),
    VV_FIELD(BedrijvenRecord, naam, "NAAM", CText),
    VV_FIELD(BedrijvenRecord, meteo, "METEO", CText),
    VV_FIELD(BedrijvenRecord, aanmaakdatum, "AANMAAKDATUM", Int32),
};
// The index 3 of By_CreationDate points at AANMAAKDATUM, and 1 of By_Name at NAAM.
const KeyInfo kBedrijvenKeys[] = {{Key::BED_By_Id, "By_Id", 0, true},
                                  {Key::BED_By_Name, "By_Name", 1, false},
                                  {Key::BED_By_CreationDate, "By_CreationDate", 3, false}};

const Field kBronnenFields[] = {
    VV_FIELD(BronnenRecord, id, "ID", Int32),
    VV_FIELD(BronnenRecord, fkBedrijf, "FK_BEDRIJF", Int32),
    VV_FIELD(BronnenRecord, userId, "USER_ID", FixedText),
    VV_FIELD(BronnenRecord, xCoord, "X_COORD", Int32),
    VV_FIELD(BronnenRecord, yCoord, "Y_COORD", Int32),
    VV_FIELD(BronnenRecord, gemgebhoogte, "GEMGEBHOOGTE", Double),
    VV_FIELD(BronnenRecord, stHoogte, "ST_HOOGTE", Double),
    VV_FIELD(BronnenRecord, stBinnendiam, "ST_BINNENDIAM", Double),
    VV_FIELD(BronnenRecord, stUittree, "ST_UITTREE", Double),
    VV_FIELD(BronnenRecord, eVergund, "E_VERGUND", Double),
};
const KeyInfo kBronnenKeys[] = {{Key::BRO_By_ID, "By_ID", 0, true},
                                {Key::BRO_By_Fk, "By_Fk", 1, false}};

const Field kGeurgevlocFields[] = {
    VV_FIELD(GeurgevlocRecord, id, "ID", Int32),
    VV_FIELD(GeurgevlocRecord, fkBedrijf, "FK_BEDRIJF", Int32),
    VV_FIELD(GeurgevlocRecord, userId, "USER_ID", FixedText),
    VV_FIELD(GeurgevlocRecord, xCoor, "X_COOR", Int32),
    VV_FIELD(GeurgevlocRecord, yCoor, "Y_COOR", Int32),
    VV_FIELD(GeurgevlocRecord, geurnorm, "GEURNORM", Double),
    VV_FIELD(GeurgevlocRecord, geurbelasting, "GEURBELASTING", Double),
};
const KeyInfo kGeurgevlocKeys[] = {{Key::GGL_By_Id, "By_Id", 0, true},
                                   {Key::GGL_By_Fk, "By_Fk", 1, false}};

const Field kBerekeningenFields[] = {
    VV_FIELD(BerekeningenRecord, id, "ID", Int32),
    VV_FIELD(BerekeningenRecord, fk, "FK", Int32),
    VV_FIELD(BerekeningenRecord, naam, "NAAM", CText),
    VV_FIELD(BerekeningenRecord, eigenruwheid, "EIGENRUWHEID", Byte),
    VV_FIELD(BerekeningenRecord, ruwheid, "RUWHEID", Double),
    VV_FIELD(BerekeningenRecord, berDatum, "BER_DATUM", Int32),
    VV_FIELD(BerekeningenRecord, berTijd, "BER_TIJD", Int32),
    VV_FIELD(BerekeningenRecord, rekentijd, "REKENTIJD", Int32),
    VV_FIELD(BerekeningenRecord, wolkanversienr, "WOLKANVERSIENR", FixedText),
};
const KeyInfo kBerekeningenKeys[] = {{Key::BER_By_ID, "By_ID", 0, true},
                                     {Key::BER_By_Fk, "By_Fk", 1, false}};

// Only these frozen copies carry checks. X_COORD, for example, accepts 0 through 299999 inclusive,
// and ST_UITTREE accepts any value of 0 or more.
const Field kBerbronFields[] = {
    VV_FIELD(BerbronRecord, id, "ID", Int32),
    VV_FIELD(BerbronRecord, fkBerekening, "FK_BEREKENING", Int32),
    VV_FIELD(BerbronRecord, userId, "USER_ID", FixedText),
    checked(VV_FIELD(BerbronRecord, xCoord, "X_COORD", Int32), "BB:X_Coord",
            range(0, 299999, "0 .. 299999")),
    checked(VV_FIELD(BerbronRecord, yCoord, "Y_COORD", Int32), "BB:Y_Coord",
            range(300000, 650000, "300000 .. 650000")),
    checked(VV_FIELD(BerbronRecord, gemgebhoogte, "GEMGEBHOOGTE", Double), "BB:GemGebHoogte",
            range(0, 1000, "0 .. 1000")),
    checked(VV_FIELD(BerbronRecord, stHoogte, "ST_HOOGTE", Double), "BB:ST_Hoogte",
            range(0, 1000, "0 .. 1000")),
    checked(VV_FIELD(BerbronRecord, stBinnendiam, "ST_BINNENDIAM", Double), "BB:ST_Binnendiam",
            range(0, 100, "0 .. 100")),
    checked(VV_FIELD(BerbronRecord, stUittree, "ST_UITTREE", Double), "BB:ST_Uittree",
            atLeastZero()),
    checked(VV_FIELD(BerbronRecord, eVergund, "E_VERGUND", Double), "BB:E_Vergund", atLeastZero()),
};
const KeyInfo kBerbronKeys[] = {{Key::BB_By_ID, "By_ID", 0, true},
                                {Key::BB_By_Fk, "By_Fk", 1, false}};

const Field kBergglFields[] = {
    VV_FIELD(BergglRecord, id, "ID", Int32),
    VV_FIELD(BergglRecord, fkBerekening, "FK_BEREKENING", Int32),
    VV_FIELD(BergglRecord, userId, "USER_ID", FixedText),
    checked(VV_FIELD(BergglRecord, xCoor, "X_COOR", Int32), "BG:X_Coor",
            range(0, 299999, "0 .. 299999")),
    checked(VV_FIELD(BergglRecord, yCoor, "Y_COOR", Int32), "BG:Y_Coor",
            range(300000, 650000, "300000 .. 650000")),
    VV_FIELD(BergglRecord, geurnorm, "GEURNORM", Double),
    VV_FIELD(BergglRecord, geurbelasting, "GEURBELASTING", Double),
};
const KeyInfo kBergglKeys[] = {{Key::BG_By_Id, "By_Id", 0, true},
                               {Key::BG_By_Fk, "By_Fk", 1, false}};

// Column names here differ from the member names: X_LINKSONDER is xLowerLeft and STAP is spacing.
const Field kBergridFields[] = {
    VV_FIELD(BergridRecord, id, "ID", Int32),
    VV_FIELD(BergridRecord, fkBerekening, "FK_BEREKENING", Int32),
    VV_FIELD(BergridRecord, xLowerLeft, "X_LINKSONDER", Double),
    VV_FIELD(BergridRecord, yLowerLeft, "Y_LINKSONDER", Double),
    VV_FIELD(BergridRecord, spacing, "STAP", Double),
    VV_FIELD(BergridRecord, columns, "KOLOMMEN", Int32),
    VV_FIELD(BergridRecord, rows, "RIJEN", Int32),
};
const KeyInfo kBergridKeys[] = {{Key::BGR_By_ID, "By_ID", 0, true},
                                {Key::BGR_By_Fk, "By_Fk", 1, false}};

const Field kRuwheidFields[] = {
    VV_FIELD(RuwheidRecord, id, "ID", Int32),
    VV_FIELD(RuwheidRecord, value, "VALUE", Float),
};
const KeyInfo kRuwheidKeys[] = {{Key::RUW_By_ID, "By_ID", 0, true}};

#undef VV_FIELD

// Sets only these two fields; every other byte keeps whatever the caller primed the record with.
void bronnenDefaults(void* record) {
    auto* r = static_cast<BronnenRecord*>(record);
    r->stBinnendiam = 0.5;
    r->stUittree = 4.0;
}

// Must list the physical files in FileId order, BEDRIJVEN through BERGRID, because layoutOf
// indexes this array by the base file's number. Only BERGRID names a BLOB column; the others leave
// it nullptr.
const Layout kLayouts[] = {
    {"BEDRIJVEN", "BED", "Bedrijven.tps", sizeof(BedrijvenRecord), kBedrijvenFields, kBedrijvenKeys,
     nullptr},
    {"RUWHEID", "RUW", "Roughness.tps", sizeof(RuwheidRecord), kRuwheidFields, kRuwheidKeys,
     nullptr},
    {"BRONNEN", "BRO", "Bronnen.tps", sizeof(BronnenRecord), kBronnenFields, kBronnenKeys,
     bronnenDefaults},
    {"BERBRON", "BB", "BerBron.tps", sizeof(BerbronRecord), kBerbronFields, kBerbronKeys, nullptr},
    {"BEREKENINGEN", "BER", "Berekeningen.tps", sizeof(BerekeningenRecord), kBerekeningenFields,
     kBerekeningenKeys, nullptr},
    {"GEURGEVLOC", "GGL", "GeurGevLoc.tps", sizeof(GeurgevlocRecord), kGeurgevlocFields,
     kGeurgevlocKeys, nullptr},
    {"BERGGL", "BG", "BerGGL.tps", sizeof(BergglRecord), kBergglFields, kBergglKeys, nullptr},
    {"BERGRID", "BGR", "BerGrid.tps", sizeof(BergridRecord), kBergridFields, kBergridKeys, nullptr,
     "GRID"},
};

struct FileName {
    const char* label;
    const char* prefix;
    FileId base;
};
// Indexed by FileId. Each alias keeps its own label and prefix but points at a physical base, and
// a physical file is its own base.
constexpr FileName kFileNames[kFileCount] = {
    {"BEDRIJVEN", "BED", FileId::BEDRIJVEN},
    {"RUWHEID", "RUW", FileId::RUWHEID},
    {"BRONNEN", "BRO", FileId::BRONNEN},
    {"BERBRON", "BB", FileId::BERBRON},
    {"BEREKENINGEN", "BER", FileId::BEREKENINGEN},
    {"GEURGEVLOC", "GGL", FileId::GEURGEVLOC},
    {"BERGGL", "BG", FileId::BERGGL},
    {"BERGRID", "BGR", FileId::BERGRID},
    {"BRONCOPY", "BRONC", FileId::BRONNEN},
    {"GGLCOPY", "GGLC", FileId::GEURGEVLOC},
    {"BEDCOPY", "BEDC", FileId::BEDRIJVEN},
};

// Each child file appears exactly once, which is what lets parentRelation stop at the first match.
// BEDRIJVEN and RUWHEID never appear as a child.
constexpr Relation kRelations[] = {
    {FileId::BEDRIJVEN, FileId::BEREKENINGEN, "ID", "FK", Key::BER_By_Fk, Rule::Cascade},
    {FileId::BEDRIJVEN, FileId::BRONNEN, "ID", "FK_BEDRIJF", Key::BRO_By_Fk, Rule::Cascade},
    {FileId::BEDRIJVEN, FileId::GEURGEVLOC, "ID", "FK_BEDRIJF", Key::GGL_By_Fk, Rule::Cascade},
    {FileId::BEREKENINGEN, FileId::BERBRON, "ID", "FK_BEREKENING", Key::BB_By_Fk, Rule::Cascade},
    {FileId::BEREKENINGEN, FileId::BERGGL, "ID", "FK_BEREKENING", Key::BG_By_Fk, Rule::Cascade},
    {FileId::BEREKENINGEN, FileId::BERGRID, "ID", "FK_BEREKENING", Key::BGR_By_Fk, Rule::Cascade},
};

}  // namespace

// A span over a static array, valid for the whole run.
std::span<const Relation> relations() {
    return kRelations;
}

// Resolves an alias first, so BRONCOPY finds the BEDRIJVEN to BRONNEN relation. BEDRIJVEN and
// RUWHEID give nullptr.
const Relation* parentRelation(FileId file) {
    const FileId base = baseFile(file);
    for (const Relation& r : kRelations) {
        if (r.child == base) {
            return &r;
        }
    }
    return nullptr;
}

const char* parentField(FileId file) {
    const Relation* r = parentRelation(file);
    return r != nullptr ? r->childField : nullptr;
}

// In the first pass, a field that is not named is a gap unless it is the parent link, so a BRONNEN
// table may leave out FK_BEDRIJF. Naming the link twice still reports "twice". Null entries are
// ignored when counting.
QStringList mappingGaps(FileId file, std::span<const char* const> names) {
    const Layout& layout = layoutOf(file);
    const char* link = parentField(file);
    QStringList gaps;
    for (const Field& f : layout.fields) {
        const auto count = std::count_if(names.begin(), names.end(), [&f](const char* name) {
            return name != nullptr && std::string_view(name) == f.name;
        });
        if (count == 0 && (link == nullptr || std::string_view(link) != f.name)) {
            gaps.append(QStringLiteral("missing ") + QLatin1String(f.name));
        } else if (count > 1) {
            gaps.append(QStringLiteral("twice ") + QLatin1String(f.name));
        }
    }
    // In the second pass, every null or unknown entry is reported, once per occurrence. These gaps
    // come after the per-field gaps, which follow layout order.
    for (const char* name : names) {
        if (name == nullptr || findField(layout, name) == nullptr) {
            gaps.append(QStringLiteral("unknown ") +
                        QLatin1String(name != nullptr ? name : "(none)"));
        }
    }
    return gaps;
}

// The enum value indexes kFileNames directly, so `file` must be one of the eleven FileId values.
FileId baseFile(FileId file) {
    return kFileNames[static_cast<std::size_t>(file)].base;
}
const char* fileLabel(FileId file) {
    return kFileNames[static_cast<std::size_t>(file)].label;
}
const char* filePrefix(FileId file) {
    return kFileNames[static_cast<std::size_t>(file)].prefix;
}

// For example, BEDCOPY (10) has base BEDRIJVEN (0) and gets kLayouts[0].
const Layout& layoutOf(FileId file) {
    // The physical files come first in FileId order, so the base file's number indexes kLayouts.
    return kLayouts[static_cast<std::size_t>(baseFile(file))];
}

// Searches only this layout's keys, so a key of another file gives nullptr. An alias finds its
// keys through its base layout.
const KeyInfo* findKey(const Layout& layout, Key key) {
    for (const KeyInfo& k : layout.keys) {
        if (k.key == key) {
            return &k;
        }
    }
    return nullptr;
}

}  // namespace store
