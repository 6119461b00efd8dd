// Copying a company: all of it or nothing.

#include "definitions/company_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The fixture builds one company in a temporary store with three rows in bronnen and two in
// geurgevloc, each linked to the company through fkBedrijf. After SetUp the counts are {1, 3, 2}.
class Copy : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        open();
        auto& bed = dictionary->bedrijven();
        store::setText(bed.record().naam, QStringLiteral("Boerderij"));
        store::setText(bed.record().meteo, QStringLiteral("Eindhoven"));
        ASSERT_EQ(bed.insert(), store::Status::Ok);
        // The record's id is read after the insert, so it holds the id assigned to the new
        // company. That id is the link for every row below.
        source = bed.record().id;
        for (const char* label : {"EP1", "EP2", "EP3"}) {
            auto& bro = dictionary->bronnen();
            bro.record().fkBedrijf = source;
            store::setText(bro.record().userId, QString::fromLatin1(label));
            bro.record().xCoord = 155000;
            ASSERT_EQ(bro.insert(), store::Status::Ok);
        }
        for (const char* label : {"W1", "W2"}) {
            auto& ggl = dictionary->geurgevloc();
            ggl.record().fkBedrijf = source;
            store::setText(ggl.record().userId, QString::fromLatin1(label));
            ASSERT_EQ(ggl.insert(), store::Status::Ok);
        }
    }
    void TearDown() override { close(); }

    // open builds a fresh Dictionary over the same directory and opens the company files. close
    // undoes this and does nothing when no dictionary is held, so TearDown is harmless after a
    // test that has already closed it.
    void open() {
        dictionary = std::make_unique<store::Dictionary>(dir.path(), errors);
        dictionary->bedrijvenRelations().open();
    }
    void close() {
        if (dictionary) {
            dictionary->bedrijvenRelations().close();
            dictionary.reset();
        }
    }
    // A trigger in the file itself that fails the insert of the row with this label, as a
    // damaged or full file would.
    void failInsertOf(const char* file, const char* table, const char* column, const char* label) {
        // The store is closed so the file can be changed through a separate SQLite connection. It
        // is reopened afterwards so the trigger is in force for the next copy.
        close();
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(
                QFile::encodeName(QDir(dir.path()).filePath(QLatin1String(file))).constData(), &db),
            SQLITE_OK);
        // For table BRONNEN, column USER_ID and label EP3, this gives a trigger that aborts any
        // insert whose USER_ID starts with "EP3". The LIKE pattern ends in '%', so a label with
        // extra text after it also matches. The BEDRIJVEN case relies on the copy's name beginning
        // with "Kopie", which the source name "Boerderij" does not.
        const std::string sql = std::string("CREATE TRIGGER fail BEFORE INSERT ON ") + table +
                                " WHEN NEW." + column + " LIKE '" + label +
                                "%' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        open();
    }
    // The counts are the row totals of the three files, in the order company, bronnen, geurgevloc.
    std::array<int64_t, 3> counts() {
        return {dictionary->bedrijven().records(), dictionary->bronnen().records(),
                dictionary->geurgevloc().records()};
    }
    // The source company is fetched into the record before the dialog is built. confirm then
    // receives the dialog's own proposed name and meteo. The tests treat its result as the new
    // company's id, with 0 meaning the copy failed.
    int32_t copy() {
        EXPECT_EQ(dictionary->bedrijven().fetch(store::Key::BED_By_Id, store::KeyValue(source)),
                  store::Status::Ok);
        definitions::CompanyCopy dialog(*dictionary, sink, clock);
        return dialog.confirm(dialog.locNaam(), dialog.locMeteo());
    }

    QTemporaryDir dir;
    platform::RecordingSink sink;
    platform::ErrorManager errors{sink};
    // A fixed clock makes anything dated by the copy the same on every run.
    platform::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    std::unique_ptr<store::Dictionary> dictionary;
    int32_t source = 0;
};

TEST_F(Copy, CopiesTheCompanyWithAllItsRows) {
    EXPECT_NE(copy(), 0);
    // Every row is doubled: two companies, six bronnen and four locations.
    EXPECT_EQ(counts(), (std::array<int64_t, 3>{2, 6, 4}));
    EXPECT_TRUE(sink.messages.empty());
}

// Every field of an emission point and of a location is the source's, whatever the layout holds:
// only the identifier and the link to the company are the copy's own.
TEST_F(Copy, EachRowKeepsEveryFieldOfItsSource) {
    // Each file is paired with the key that walks its rows by company.
    const std::pair<store::FileManager*, store::Key> files[] = {
        {&dictionary->bronnen(), store::Key::BRO_By_Fk},
        {&dictionary->geurgevloc(), store::Key::GGL_By_Fk}};
    // One more row of each with a value of its own in every field (a number per field, the
    // label a text).
    for (const auto& [file, key] : files) {
        // Every field gets its own value: text fields get "Rij n", and numbers get 400000 + n,
        // plus 0.25 unless the field is Int32. For example, field 3 holds 400003.25 as a double
        // but 400003 as an Int32. Because the values differ per field, a copy that swapped or
        // dropped a field would not compare equal.
        const store::Layout& layout = file->layout();
        int n = 0;
        for (const store::Field& f : layout.fields) {
            ++n;
            const bool isText =
                f.type == store::FieldType::FixedText || f.type == store::FieldType::CText;
            store::setFieldValue(
                f, file->buffer(),
                isText ? QVariant(QStringLiteral("Rij %1").arg(n))
                       : QVariant(400000 + n + 0.25 * (f.type != store::FieldType::Int32)));
        }
        // After the loop, the link field is overwritten with the source id so the extra row
        // belongs to the company being copied.
        store::setFieldValue(layout, file->buffer(), store::parentField(file->id()), source);
        ASSERT_EQ(file->insert(), store::Status::Ok);
    }
    const int32_t copied = copy();
    ASSERT_NE(copied, 0);
    for (const auto& [file, key] : files) {
        const store::Layout& layout = file->layout();
        const char* link = store::parentField(file->id());
        // rowsOf reads rows from the first one at the company's key until the link changes,
        // leaving out ID and the link. file and key are copied into the capture because a lambda
        // cannot capture structured bindings before C++20.
        const auto rowsOf = [&, file = file, key = key](int32_t company) {
            std::vector<std::vector<QVariant>> rows;
            file->set(key, store::KeyValue(company));
            while (file->next() == store::Status::Ok &&
                   store::fieldValue(layout, file->buffer(), link).toInt() == company) {
                std::vector<QVariant> row;
                for (const store::Field& f : layout.fields) {
                    if (std::string_view(f.name) != "ID" && std::string_view(f.name) != link) {
                        row.push_back(store::fieldValue(f, file->buffer()));
                    }
                }
                rows.push_back(row);
            }
            return rows;
        };
        SCOPED_TRACE(layout.label);
        const auto original = rowsOf(source);
        // The source now has four bronnen (three from SetUp plus one) and three locations (two
        // plus one).
        EXPECT_EQ(original.size(), layout.label == std::string_view("BRONNEN") ? 4u : 3u);
        // Vector equality compares both order and values, so the copied rows must come back in the
        // same key order with every field equal.
        EXPECT_EQ(rowsOf(copied), original);
    }
}

// A row that cannot be stored takes the whole copy with it: no company without its rows.
TEST_F(Copy, AFailedRowLeavesNoPartialCompany) {
    struct Case {
        const char* file;
        const char* table;
        const char* column;
        const char* label;
    };
    // The three cases fail the third bron, the first location and the new company itself. They
    // therefore cover a failure after some rows, at the first row, and before any row.
    for (const Case& c : {Case{"Bronnen.tps", "BRONNEN", "USER_ID", "EP3"},
                          Case{"GeurGevLoc.tps", "GEURGEVLOC", "USER_ID", "W1"},
                          Case{"Bedrijven.tps", "BEDRIJVEN", "NAAM", "Kopie"}}) {
        SCOPED_TRACE(c.table);
        failInsertOf(c.file, c.table, c.column, c.label);
        sink.messages.clear();
        EXPECT_EQ(copy(), 0);
        // The counts stay at the fixture's {1, 3, 2}, so the rows inserted before the failing one
        // were undone as well.
        EXPECT_EQ(counts(), (std::array<int64_t, 3>{1, 3, 2}));
        ASSERT_FALSE(sink.messages.empty());
        // The last message names the failed copy and carries the error text that the trigger
        // raised.
        EXPECT_TRUE(sink.texts().back().startsWith(
            QStringLiteral("Opslaan kopie gebiedgegevens mislukt; error:")));
        EXPECT_TRUE(sink.texts().back().contains(QStringLiteral("disk I/O error")))
            << sink.texts().join(QLatin1Char('|')).toStdString();
        // Each trigger is called "fail" and is dropped through a direct connection before the
        // store is reopened, so the next case meets only its own trigger.
        close();
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(
                QFile::encodeName(QDir(dir.path()).filePath(QLatin1String(c.file))).constData(),
                &db),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER fail", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        open();
    }
}

}  // namespace
