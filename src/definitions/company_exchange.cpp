/*
 * Exchanges companies between the store and a JSON document {"bedrijven": [...]}, in which each
 * company object carries its own keys and the lists "bronnen" and "ggl". The JsonKey tables map
 * JSON keys to store fields; an entry without a key is a field the document never carries.
 * importCompanies has Reader read and check the whole document into memory first, and only then
 * inserts each company with its rows in one transaction, so a document with any error writes
 * nothing. exportCompanies writes the same keys back out, finding each company's rows through its
 * foreign-key keys.
 */
#include "company_exchange.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "definitions/messages.h"
#include "definitions/range_checks.h"
#include "platform/calendar.h"
#include "platform/cp1252.h"
#include "store/records.h"

namespace definitions {
namespace {

// A key as it can be shown: control characters as blanks, at most 40 characters.
QString printable(const QString& key) {
    // A key of 50 characters shows its first 40 followed by an ellipsis, while a key of exactly 40
    // gets no ellipsis.
    QString shown = key.left(40);
    for (QChar& ch : shown) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return key.size() > 40 ? shown + QStringLiteral("…") : shown;
}

// {"naam", "meteo"} becomes "\"naam\", \"meteo\"", which the unknown-key message uses to list the
// allowed keys.
QString keyList(const std::vector<const char*>& keys) {
    QStringList quoted;
    for (const char* k : keys) {
        quoted.append(QLatin1Char('"') + QLatin1String(k) + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

// Each entry is a store field, then its JSON key (nullptr: never read nor written), then whether
// it is required and whether it is a date. The first entry with a key is the label that names an
// item in messages: here "naam".
constexpr JsonKey kBedrijvenKeys[] = {
    {"ID", nullptr},  // a company imported gets its own
    {"NAAM", "naam", true},
    {"METEO", "meteo"},                             // "Schiphol" when left out
    {"AANMAAKDATUM", "aanmaakdatum", false, true},  // today when left out
};

// Left out: the values of a new record.
constexpr JsonKey kBronnenKeys[] = {
    {"ID", nullptr},
    {"USER_ID", "id"},
    {"X_COORD", "x", true},
    {"Y_COORD", "y", true},
    {"ST_HOOGTE", "ep_hoogte", true},
    {"GEMGEBHOOGTE", "gem_gebouwhoogte", true},
    {"ST_BINNENDIAM", "ep_diameter"},
    {"ST_UITTREE", "ep_uittreesnelheid"},
    {"E_VERGUND", "e_aanvraag", true},
};

constexpr JsonKey kGeurgevlocKeys[] = {
    {"ID", nullptr},
    {"USER_ID", "id"},
    {"X_COOR", "x", true},
    {"Y_COOR", "y", true},
    {"GEURNORM", "geurnorm", true},
    {"GEURBELASTING", nullptr},  // the computed load lives in the saved calculations only
};

}  // namespace

// The file is first passed through baseFile, so any file that maps to one of the three gets that
// table; every other file gets an empty span.
std::span<const JsonKey> jsonKeys(store::FileId file) {
    switch (store::baseFile(file)) {
        case store::FileId::BEDRIJVEN:
            return kBedrijvenKeys;
        case store::FileId::BRONNEN:
            return kBronnenKeys;
        case store::FileId::GEURGEVLOC:
            return kGeurgevlocKeys;
        default:
            return {};
    }
}

namespace {

// The keys of a table that the file holds, in table order, then `more`.
std::vector<const char*> keysOf(std::span<const JsonKey> table,
                                std::initializer_list<const char*> more = {}) {
    // Entries without a JSON key are skipped. For BEDRIJVEN with {"bronnen", "ggl"} this gives
    // naam, meteo, aanmaakdatum, bronnen, ggl.
    std::vector<const char*> keys;
    for (const JsonKey& k : table) {
        if (k.key != nullptr) {
            keys.push_back(k.key);
        }
    }
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

const JsonKey& labelOf(std::span<const JsonKey> table) {
    // Gives the first entry that has a JSON key. The dereference needs such an entry, and each of
    // the three tables has one: "naam" for BEDRIJVEN and "id" for the other two.
    return *std::find_if(table.begin(), table.end(), [](const JsonKey& k) { return k.key; });
}

// The keys of a table from a record: texts as text, whole numbers and numbers as numbers, a date
// as yyyymmdd (left out when the record holds no valid date).
QJsonObject jsonOf(std::span<const JsonKey> table, const store::Layout& layout,
                   const void* record) {
    QJsonObject o;
    for (const JsonKey& k : table) {
        if (k.key == nullptr) {
            continue;
        }
        const store::Field& field = *store::findField(layout, k.field);
        const QVariant value = store::fieldValue(field, record);
        const QString key = QLatin1String(k.key);
        // The store holds the date as a day number. An invalid date is left out, so importing the
        // result again gives today for BEDRIJVEN.
        if (k.date) {
            const QDate date = platform::dateOf(value.toInt());
            if (date.isValid()) {
                o.insert(key, date.toString(QStringLiteral("yyyyMMdd")));
            }
        } else if (field.type == store::FieldType::CText ||
                   field.type == store::FieldType::FixedText) {
            o.insert(key, value.toString());
        } else if (field.type == store::FieldType::Int32) {
            o.insert(key, value.toInt());
        } else {
            o.insert(key, value.toDouble());
        }
    }
    return o;
}

// One company as read from the document. It is held in memory until every company has been read;
// the rows get their link to the company only when they are inserted.
struct Company {
    store::BedrijvenRecord bed{};
    std::vector<store::BronnenRecord> bronnen;
    std::vector<store::GeurgevlocRecord> ggl;
};

// Reading one file; every problem ends it with a message naming the item.
class Reader {
public:
    // m_item names the current item in every message. It is set per company, extended with the
    // label, and extended again per row of a list.
    Reader(platform::MessageSink& messages, const platform::Clock& clock, ImportOptions options)
        : m_messages(messages), m_clock(clock), m_options(options) {}

    std::optional<std::vector<Company>> read(const QByteArray& json) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        // Reports where parsing stopped (error.offset) and Qt's description of the error.
        if (error.error != QJsonParseError::NoError) {
            fail(kGeenJson.arg(error.offset).arg(error.errorString()));
            return std::nullopt;
        }
        // For a document that is not an object, doc.object() is empty, so the list is undefined
        // and the same message follows.
        const QJsonValue list = doc.object().value(QStringLiteral("bedrijven"));
        if (!doc.isObject() || !list.isArray()) {
            fail(kGeenLijstBedrijven);
            return std::nullopt;
        }
        // Only "bedrijven" may appear at top level; m_item is still empty here, so the message
        // carries no item.
        if (!onlyKnownKeys(doc.object(), {"bedrijven"})) {
            return std::nullopt;
        }
        std::vector<Company> companies;
        int n = 0;
        for (const QJsonValue& value : list.toArray()) {
            ++n;
            // Companies are numbered from 1, so the third is named with 3; readRecord later
            // appends its name.
            m_item = kItemBedrijf.arg(n);
            if (!value.isObject()) {
                fail(kGeenObject);
                return std::nullopt;
            }
            auto company = readCompany(value.toObject());
            if (!company) {
                return std::nullopt;
            }
            companies.push_back(std::move(*company));
        }
        return companies;
    }

private:
    // Puts the current item before the text; the title is kImporteren unless another is given, as
    // range checks give kRangeCaption.
    void fail(const QString& text, const QString& title = kImporteren) {
        const QString shown = m_item.isEmpty() ? text : m_item + QStringLiteral(": ") + text;
        m_messages.show(platform::Message{title, shown, platform::Icon::Warning, platform::Ok,
                                          platform::Ok, false});
    }

    // A key that is not one of `known` (a misspelt one would leave its field 0) ends the file.
    bool onlyKnownKeys(const QJsonObject& o, const std::vector<const char*>& known) {
        // The first unknown key in QJsonObject's order, which is sorted by key, is the one
        // reported.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const bool isKnown = std::any_of(known.begin(), known.end(), [&](const char* k) {
                return it.key() == QLatin1String(k);
            });
            if (!isKnown) {
                fail(kOnbekendeSleutel.arg(printable(it.key()), keyList(known)));
                return false;
            }
        }
        return true;
    }

    bool text(const QJsonObject& o, const char* name, qsizetype maxLength, QString& out,
              bool required) {
        const QJsonValue v = o.value(QLatin1String(name));
        // A null value counts as absent. An absent key that is not required succeeds and leaves
        // `out` unchanged.
        if (v.isUndefined() || v.isNull()) {
            if (required) {
                fail(kSleutelOntbreekt.arg(QLatin1String(name)));
                return false;
            }
            return true;
        }
        if (!v.isString()) {
            fail(kMoetTekstZijn.arg(QLatin1String(name)));
            return false;
        }
        // Three checks in order, and the first to fail is reported: control characters,
        // Windows-1252 representability, then length in QString characters.
        out = v.toString();
        // A line break or tab would break the line-oriented model input files.
        if (std::any_of(out.cbegin(), out.cend(),
                        [](QChar ch) { return ch.category() == QChar::Other_Control; })) {
            fail(kStuurteken.arg(QLatin1String(name)));
            return false;
        }
        if (!platform::cp1252::representable(out)) {
            fail(kNietOpTeSlaan.arg(QLatin1String(name)));
            return false;
        }
        if (out.size() > maxLength) {
            fail(kLangerDan.arg(QLatin1String(name)).arg(maxLength));
            return false;
        }
        return true;
    }

    bool number(const QJsonObject& o, const char* name, double& out, bool required) {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isUndefined() || v.isNull()) {
            if (required) {
                fail(kSleutelOntbreekt.arg(QLatin1String(name)));
                return false;
            }
            return true;
        }
        // Only JSON numbers are accepted, so "12" written as a string is rejected.
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(kMoetGetalZijn.arg(QLatin1String(name)));
            return false;
        }
        out = v.toDouble();
        return true;
    }

    bool whole(const QJsonObject& o, const char* name, int32_t& out, bool required) {
        // Starting from `out` lets an absent optional key pass the checks below with the record's
        // own value.
        double d = out;
        if (!number(o, name, d, required)) {
            return false;
        }
        // 3.0 is accepted as 3, while 3.5 and 2147483648 are rejected; the bounds are those of
        // int32_t.
        if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
            fail(kMoetGeheelGetalZijn.arg(QLatin1String(name)));
            return false;
        }
        out = static_cast<int32_t>(d);
        return true;
    }

    bool range(const std::optional<RangeViolation>& violation) {
        // Only range violations are let through with options.unchecked; type, length and key
        // errors always end the file.
        if (violation && !m_options.unchecked) {
            fail(violation->text, kRangeCaption);
            return false;
        }
        return true;
    }

    // The value of one key into its field of `record`; what is left out keeps the record's value.
    bool readKey(const QJsonObject& o, const JsonKey& k, const store::Layout& layout,
                 void* record) {
        const store::Field& field = *store::findField(layout, k.field);
        if (k.date) {
            QString datum;
            // A date is a text of at most 8 characters, read as yyyyMMdd. An empty or absent text
            // keeps the record's date, for BEDRIJVEN today.
            if (!text(o, k.key, 8, datum, k.required)) {
                return false;
            }
            if (!datum.isEmpty()) {
                const int32_t day =
                    platform::dayNumber(QDate::fromString(datum, QStringLiteral("yyyyMMdd")));
                // A day number of 0 or less counts as no date, and the file ends naming the key.
                if (day <= 0) {
                    fail(kGeenDatum.arg(QLatin1String(k.key)));
                    return false;
                }
                store::setFieldValue(field, record, day);
            }
            return true;
        }
        // Starting from the field's current value means an absent key writes back what the record
        // already held.
        QVariant value = store::fieldValue(field, record);
        bool ok = false;
        switch (field.type) {
            case store::FieldType::CText:
            case store::FieldType::FixedText: {
                QString t = value.toString();
                // A NUL-terminated text keeps a byte for its end.
                const qsizetype capacity =
                    field.type == store::FieldType::CText ? field.size - 1 : field.size;
                ok = text(o, k.key, capacity, t, k.required);
                value = t;
                break;
            }
            case store::FieldType::Int32: {
                int32_t n = value.toInt();
                ok = whole(o, k.key, n, k.required);
                value = n;
                break;
            }
            default: {
                double d = value.toDouble();
                ok = number(o, k.key, d, k.required);
                value = d;
                break;
            }
        }
        // The field is written only when its value was read and checked without error.
        if (ok) {
            store::setFieldValue(field, record, value);
        }
        return ok;
    }

    // The keys of an object into `record`: the label first (which then names the item), then no
    // unknown key (the table's and `more`), then the others in table order.
    bool readRecord(const QJsonObject& o, std::span<const JsonKey> table, void* record,
                    const store::Layout& layout, std::initializer_list<const char*> more = {}) {
        // The label is read before the unknown-key check and before every other key, so all of
        // their messages already name the item; an empty label appends nothing.
        const JsonKey& label = labelOf(table);
        if (!readKey(o, label, layout, record)) {
            return false;
        }
        const QString labelText = store::fieldValue(layout, record, label.field).toString();
        if (!labelText.isEmpty()) {
            m_item += QStringLiteral(" (%1)").arg(labelText);
        }
        if (!onlyKnownKeys(o, keysOf(table, more))) {
            return false;
        }
        for (const JsonKey& k : table) {
            // The label is skipped by comparing addresses, since it was already read.
            if (k.key != nullptr && &k != &label && !readKey(o, k, layout, record)) {
                return false;
            }
        }
        return true;
    }

    // The list `key` of a company: each object a record of R, read through `table` and checked by
    // `check` (unless unchecked). `item`: the word that names an object in messages.
    template <typename R, typename Check>
    bool readList(const QJsonObject& o, const char* key, const QString& item,
                  std::span<const JsonKey> table, Check check, std::vector<R>& out) {
        // The company's item is saved and restored, so messages after the list name the company
        // alone.
        const QString companyItem = m_item;
        const QJsonValue list = o.value(QLatin1String(key));
        // An absent list gives no rows, since an undefined value's toArray is empty; null, unlike
        // for single keys, is rejected.
        if (!list.isUndefined() && !list.isArray()) {
            fail(kMoetLijstZijn.arg(QLatin1String(key)));
            return false;
        }
        const store::Layout& layout = store::layoutOf<R>();
        int n = 0;
        for (const QJsonValue& value : list.toArray()) {
            // The second point of a company is named as the company's item followed by ", " + item
            // + " 2".
            m_item = companyItem + QStringLiteral(", %1 %2").arg(item).arg(++n);
            if (!value.isObject()) {
                fail(kGeenObject);
                return false;
            }
            // Each row starts zeroed, then takes the layout's defaults where the layout has them;
            // keys left out keep those values.
            R r{};
            if (layout.defaults != nullptr) {
                layout.defaults(&r);
            }
            const auto field = [&](std::string_view name) {
                return store::fieldValue(layout, &r, name);
            };
            // The check reads the finished record through `field`, after all keys are in.
            if (!readRecord(value.toObject(), table, &r, layout) || !range(check(field))) {
                return false;
            }
            out.push_back(r);
        }
        m_item = companyItem;
        return true;
    }

    std::optional<Company> readCompany(const QJsonObject& o) {
        Company c;
        // The defaults that the keys may override: meteo "Schiphol" and today as the creation
        // date, by the injected clock.
        store::setText(c.bed.meteo, QStringLiteral("Schiphol"));
        c.bed.aanmaakdatum = platform::today(m_clock);
        if (!readRecord(o, kBedrijvenKeys, &c.bed, store::layoutOf<store::BedrijvenRecord>(),
                        {"bronnen", "ggl"}) ||
            !readList(
                o, "bronnen", kItemBron, kBronnenKeys,
                [](const FieldReader& f) { return checkBronnen(bronValues(f)); }, c.bronnen) ||
            !readList(
                o, "ggl", kItemGgl, kGeurgevlocKeys,
                [](const FieldReader& f) { return checkGeurgevloc(gglValues(f)); }, c.ggl)) {
            return std::nullopt;
        }
        return c;
    }

    platform::MessageSink& m_messages;
    const platform::Clock& m_clock;
    ImportOptions m_options;
    QString m_item;
};

}  // namespace

std::optional<QList<int32_t>> importCompanies(store::Dictionary& dictionary,
                                              platform::MessageSink& messages,
                                              const QByteArray& json, const platform::Clock& clock,
                                              ImportOptions options) {
    // The whole document is read and checked before the store is touched.
    Reader reader(messages, clock, options);
    const auto companies = reader.read(json);
    if (!companies) {
        return std::nullopt;
    }
    store::OpenFiles open(dictionary.bedrijvenRelations());
    auto& bed = dictionary.bedrijven();
    auto& bro = dictionary.bronnen();
    auto& ggl = dictionary.geurgevloc();
    store::Transaction transaction(dictionary, {&bed, &bro, &ggl}, 10000);
    if (transaction.status() != store::Status::Ok) {
        // A file that may only be read is not in use by anyone: say which it is.
        const bool readOnly = bed.readOnly() || bro.readOnly() || ggl.readOnly();
        messages.show(platform::Message{
            kImporteren, (readOnly ? kAlleenLezen : kInGebruik).arg(dictionary.lastErrorText()),
            platform::Icon::Warning, platform::Ok, platform::Ok, false});
        return std::nullopt;
    }
    QList<int32_t> ids;
    for (const Company& c : *companies) {
        // The whole record is placed in the buffer; ID has no JSON key, and the id is read back
        // after the insert.
        bed.record() = c.bed;
        if (bed.insert() != store::Status::Ok) {
            return std::nullopt;  // the store has said why; the transaction is undone
        }
        const int32_t id = bed.record().id;
        ids.append(id);
        for (const auto& r : c.bronnen) {
            bro.record() = r;
            // Each row gets the new company's id as its link, since the document carries no link
            // of its own.
            bro.record().fkBedrijf = id;
            if (bro.insert() != store::Status::Ok) {
                return std::nullopt;
            }
        }
        for (const auto& r : c.ggl) {
            ggl.record() = r;
            ggl.record().fkBedrijf = id;
            if (ggl.insert() != store::Status::Ok) {
                return std::nullopt;
            }
        }
    }
    if (transaction.commit() != store::Status::Ok) {
        messages.show(platform::Message{kImporteren, kImportMislukt.arg(dictionary.lastErrorText()),
                                        platform::Icon::Warning, platform::Ok, platform::Ok,
                                        false});
        return std::nullopt;
    }
    // Returns the new ids in document order; a document with an empty list yields an empty list,
    // not nullopt.
    return ids;
}

std::optional<QByteArray> exportCompanies(store::Dictionary& dictionary,
                                          platform::MessageSink& messages,
                                          const QList<int32_t>& ids) {
    store::OpenFiles open(dictionary.bedrijvenRelations());
    auto& bed = dictionary.bedrijven();
    auto& bro = dictionary.bronnen();
    auto& ggl = dictionary.geurgevloc();

    // Empty `ids` means every company, in ID order. An id given twice is exported twice.
    QList<int32_t> wanted = ids;
    if (wanted.isEmpty()) {
        bed.set(store::Key::BED_By_Id);
        while (bed.next() == store::Status::Ok) {
            wanted.append(bed.record().id);
        }
    }
    QJsonArray list;
    for (const int32_t id : wanted) {
        // An unknown id stops the export with a message, and nothing is returned.
        if (bed.fetch(store::Key::BED_By_Id, store::KeyValue(id)) != store::Status::Ok) {
            messages.show(platform::Message{kExporteren, kGeenBedrijfMetId.arg(id),
                                            platform::Icon::Warning, platform::Ok, platform::Ok,
                                            false});
            return std::nullopt;
        }
        QJsonObject company = jsonOf(kBedrijvenKeys, bed.layout(), bed.buffer());
        QJsonArray bronnen;
        bro.set(store::Key::BRO_By_Fk, store::KeyValue(id));
        // `set` positions at the first row with this foreign key, and reading stops at the first
        // row of another company.
        while (bro.next() == store::Status::Ok && bro.record().fkBedrijf == id) {
            bronnen.append(jsonOf(kBronnenKeys, bro.layout(), bro.buffer()));
        }
        company.insert(QStringLiteral("bronnen"), bronnen);
        QJsonArray ggls;
        ggl.set(store::Key::GGL_By_Fk, store::KeyValue(id));
        while (ggl.next() == store::Status::Ok && ggl.record().fkBedrijf == id) {
            ggls.append(jsonOf(kGeurgevlocKeys, ggl.layout(), ggl.buffer()));
        }
        company.insert(QStringLiteral("ggl"), ggls);
        list.append(company);
    }
    QJsonObject root;
    root.insert(QStringLiteral("bedrijven"), list);
    // toJson writes UTF-8 text with indentation.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace definitions
