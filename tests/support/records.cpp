/*
 * Builds test rows through the store's table buffers: each helper readies the table's current
 * record, fills only the fields a test needs, inserts it and returns the identifier the record
 * holds after the insert. A failed insert is reported with EXPECT_EQ, so the test goes on and the
 * helper still returns whatever identifier the buffer holds. addCalculation inserts the
 * calculation first and then uses its identifier as the foreign key of every frozen point and
 * location it adds.
 */
#include "support/records.h"

#include <gtest/gtest.h>

namespace test_support {

int32_t addCompany(store::Dictionary& d, const QString& naam, int32_t datum) {
    auto& bed = d.bedrijven();
    bed.clear();
    store::setText(bed.record().naam, naam);
    store::setText(bed.record().meteo, QStringLiteral("Eindhoven"));
    bed.record().aanmaakdatum = datum;
    EXPECT_EQ(bed.insert(), store::Status::Ok);
    return bed.record().id;
}

int32_t addBron(store::Dictionary& d, int32_t company, const QString& userId) {
    auto& bro = d.bronnen();
    // Unlike the other tables, this buffer is readied with prime(), and its status is checked like
    // an insert's.
    EXPECT_EQ(bro.prime(), store::Status::Ok);
    bro.record().fkBedrijf = company;
    store::setText(bro.record().userId, userId);
    bro.record().xCoord = 155000;
    bro.record().yCoord = 463000;
    EXPECT_EQ(bro.insert(), store::Status::Ok);
    return bro.record().id;
}

int32_t addGgl(store::Dictionary& d, int32_t company, const QString& userId) {
    auto& ggl = d.geurgevloc();
    ggl.clear();
    ggl.record().fkBedrijf = company;
    store::setText(ggl.record().userId, userId);
    ggl.record().xCoor = 155300;
    ggl.record().yCoor = 463000;
    ggl.record().geurnorm = 2.0;
    EXPECT_EQ(ggl.insert(), store::Status::Ok);
    return ggl.record().id;
}

// A saved calculation of `company` with its frozen points and locations.
int32_t addCalculation(store::Dictionary& d, int32_t company, int points, int locations) {
    auto& ber = d.berekeningen();
    ber.clear();
    ber.record().fk = company;
    store::setText(ber.record().naam, QStringLiteral("Run"));
    EXPECT_EQ(ber.insert(), store::Status::Ok);
    const int32_t id = ber.record().id;
    auto& bb = d.berbron();
    for (int i = 0; i < points; ++i) {
        bb.clear();
        bb.record().fkBerekening = id;
        // Each frozen point lies one unit further east, so with points = 3 they are at x 155000,
        // 155001 and 155002.
        bb.record().xCoord = 155000 + i;
        bb.record().yCoord = 463000;
        EXPECT_EQ(bb.insert(), store::Status::Ok);
    }
    auto& bg = d.berggl();
    for (int i = 0; i < locations; ++i) {
        bg.clear();
        bg.record().fkBerekening = id;
        // The frozen locations follow the same scheme from x 155300, so their coordinates stay
        // distinct within one calculation.
        bg.record().xCoor = 155300 + i;
        bg.record().yCoor = 463000;
        EXPECT_EQ(bg.insert(), store::Status::Ok);
    }
    return id;
}

}  // namespace test_support
