// The grid saved with its calculation in one transaction, read back exactly, and removed with it.

#include "calculation/bedrijf.h"
#include "calculation/grid_store.h"
#include "calculation/saving.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "store/dictionary.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace calculation;

namespace {

// Records each message as title|text and answers Yes to every question.
struct Sink : platform::MessageSink {
    platform::Button show(const platform::Message& message) override {
        shown << message.title + QLatin1Char('|') + message.text;
        return platform::Yes;
    }
    QStringList shown;
};

class GridSave : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Creates a store in the temporary directory with one bedrijven record, Jansen, and one
        // source linked to it by fkBedrijf. getBedrijf then loads that record into state for
        // saving.
        dictionary = std::make_unique<store::Dictionary>(dir.path(), errors);
        dictionary->bedrijvenRelations().open();
        auto& bed = dictionary->bedrijven();
        ASSERT_EQ(bed.prime(), store::Status::Ok);
        store::setText(bed.record().naam, QStringLiteral("Jansen"));
        ASSERT_EQ(bed.insert(), store::Status::Ok);
        auto& bro = dictionary->bronnen();
        ASSERT_EQ(bro.prime(), store::Status::Ok);
        bro.record().fkBedrijf = bed.record().id;
        bro.record().xCoord = 155000;
        bro.record().yCoord = 463000;
        ASSERT_EQ(bro.insert(), store::Status::Ok);
        getBedrijf(state, *dictionary);

        grid.geometry = {154500, 462500, 25, 3, 2};
        // Three columns by two rows, six values. 1/3, 1e-300 and 12345.678901234 compare equal
        // after reading back only if the store keeps each double bit for bit.
        grid.values = {0.125, 1.0 / 3.0, 7, 1e-300, 12345.678901234, 0};
    }
    void TearDown() override { dictionary->bedrijvenRelations().close(); }

    // Saves the state under naam. With a grid, one extra part writes it to bergrid under the new
    // calculation's id. Returns that id, or 0 when the save failed.
    int32_t save(const QString& naam, const OdourGrid* withGrid) {
        std::vector<SavePart> parts;
        if (withGrid != nullptr) {
            parts.push_back(SavePart{{&dictionary->bergrid()}, [this, withGrid](int32_t berId) {
                                         return saveGrid(*dictionary, berId, *withGrid);
                                     }});
        }
        return berekeningenBewaren(state, *dictionary, sink, clock, naam, nullptr, nullptr, parts);
    }

    QTemporaryDir dir;
    Sink sink;
    platform::ErrorManager errors{sink};
    std::unique_ptr<store::Dictionary> dictionary;
    platform::SystemClock clock;
    BerekenenState state;
    OdourGrid grid;
};

TEST_F(GridSave, GridRoundTripsExactlyAndGoesWithItsCalculation) {
    const int32_t with = save(QStringLiteral("Met"), &grid);
    const int32_t without = save(QStringLiteral("Zonder"), nullptr);
    ASSERT_NE(with, 0);
    ASSERT_NE(without, 0);
    const auto back = loadGrid(*dictionary, with);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, grid);
    EXPECT_TRUE(hasGrid(*dictionary, with));
    EXPECT_FALSE(hasGrid(*dictionary, without));
    EXPECT_FALSE(loadGrid(*dictionary, without).has_value());

    ASSERT_EQ(dictionary->berekeningen().fetch(store::Key::BER_By_ID, store::KeyValue(with)),
              store::Status::Ok);
    // Removing the calculation through its relations also removes its grid record.
    EXPECT_EQ(dictionary->berekeningenRelations().remove(false), store::DeleteResult::Done);
    EXPECT_EQ(dictionary->bergrid().records(), 0);
    EXPECT_FALSE(hasGrid(*dictionary, with));
}

TEST_F(GridSave, AGridTheStoreRefusesUndoesTheWholeSave) {
    // A part that fails after writing its record: nothing of the save may stay.
    std::vector<SavePart> parts;
    // The grid record is written successfully, and then the part reports failure.
    parts.push_back(SavePart{{&dictionary->bergrid()}, [this](int32_t berId) {
                                 EXPECT_TRUE(saveGrid(*dictionary, berId, grid));
                                 return false;
                             }});
    EXPECT_EQ(berekeningenBewaren(state, *dictionary, sink, clock, QStringLiteral("Mislukt"),
                                  nullptr, nullptr, parts),
              0);
    // The rollback covers the calculation, its sources in berbron, and the grid the part wrote.
    EXPECT_EQ(dictionary->berekeningen().records(), 0);
    EXPECT_EQ(dictionary->berbron().records(), 0);
    EXPECT_EQ(dictionary->bergrid().records(), 0);
}

TEST_F(GridSave, ADamagedStoredGridIsNotShown) {
    const int32_t berId = save(QStringLiteral("Met"), &grid);
    ASSERT_NE(berId, 0);
    auto& file = dictionary->bergrid();
    ASSERT_EQ(file.fetch(store::Key::BGR_By_Fk, berId), store::Status::Ok);
    // A blob that is not a grid at all must make loadGrid return nothing.
    ASSERT_EQ(file.writeBlob("kapot"), store::Status::Ok);
    EXPECT_FALSE(loadGrid(*dictionary, berId).has_value());
    // A record whose geometry does not match its values.
    ASSERT_EQ(file.writeBlob(std::string_view(gridToBlob(grid).constData(),
                                              static_cast<std::size_t>(gridToBlob(grid).size()))),
              store::Status::Ok);
    // Restores a valid blob but claims 4 columns. 4 × 2 = 8 nodes against 6 stored values must
    // also be refused.
    file.record().columns = 4;
    ASSERT_EQ(file.update(), store::Status::Ok);
    EXPECT_FALSE(loadGrid(*dictionary, berId).has_value());
}

}  // namespace
