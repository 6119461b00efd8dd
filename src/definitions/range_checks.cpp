/*
 * Holds the values typed into the emission-point and sensitive-location forms to their ranges.
 * bronValues and gglValues read the fields by name into plain structs. checkBronnen and
 * checkGeurgevloc test those structs in form order and return the first violation, with the field
 * that gets the focus. rangeMessage turns that violation into the warning box.
 */
#include "range_checks.h"

#include "definitions/messages.h"
#include "store/records.h"

namespace definitions {
namespace {

// Form fields in tab order.
constexpr int kFieldX = 2;
constexpr int kFieldY = 3;
constexpr int kFieldStHoogte = 4;
constexpr int kFieldGemGebHoogte = 5;
constexpr int kFieldBinnendiam = 6;
constexpr int kFieldUittree = 7;
constexpr int kFieldEVergund = 8;

bool outside(double value, double low, double high) {
    // Bounds are inclusive, so 0 and 100 are both accepted heights; NaN passes here too, which
    // checkBronnen catches separately.
    return value < low || value > high;
}

std::optional<RangeViolation> checkCoordinates(int32_t x, int32_t y) {
    // X is checked before Y, so a record wrong in both reports only X, with the focus on field 2.
    if (x < 0 || x > 281800) {
        return RangeViolation{kXNietTussen, kFieldX};
    }
    if (y < 300000 || y > 625000) {
        return RangeViolation{kYNietTussen, kFieldY};
    }
    return std::nullopt;
}

}  // namespace

BronValues bronValues(const FieldReader& field) {
    BronValues v;
    v.xCoord = store::toInt32(field("X_COORD"));
    v.yCoord = store::toInt32(field("Y_COORD"));
    v.stHoogte = field("ST_HOOGTE").toDouble();
    v.gemGebHoogte = field("GEMGEBHOOGTE").toDouble();
    v.stBinnendiam = field("ST_BINNENDIAM").toDouble();
    v.stUittree = field("ST_UITTREE").toDouble();
    v.eVergund = field("E_VERGUND").toDouble();
    return v;
}

GglValues gglValues(const FieldReader& field) {
    return GglValues{store::toInt32(field("X_COOR")), store::toInt32(field("Y_COOR"))};
}

std::optional<RangeViolation> checkBronnen(const BronValues& v) {
    if (auto violation = checkCoordinates(v.xCoord, v.yCoord)) {
        return violation;
    }
    // NaN compares false both ways; a value that is no number is out of every range.
    const auto bad = [](double value, double low, double high) {
        return value != value || outside(value, low, high);
    };
    // Building height is tested before stack height: with ST_HOOGTE 120 and GEMGEBHOOGTE 150 the
    // message is about the building height and the focus goes to field 5.
    if (bad(v.gemGebHoogte, 0.0, 100.0)) {
        return RangeViolation{kGebouwhoogteNietTussen, kFieldGemGebHoogte};
    }
    if (bad(v.stHoogte, 0.0, 100.0)) {
        return RangeViolation{kHoogteNietTussen, kFieldStHoogte};
    }
    if (bad(v.stBinnendiam, 0.1, 99.0)) {
        return RangeViolation{kBinnendiameterNietTussen, kFieldBinnendiam};
    }
    if (bad(v.stUittree, 0.1, 10.0)) {
        return RangeViolation{kUittreeNietTussen, kFieldUittree};
    }
    if (bad(v.eVergund, 0.0, 1500000.0)) {
        return RangeViolation{kAanvraagNietTussen, kFieldEVergund};
    }
    return std::nullopt;
}

std::optional<RangeViolation> checkGeurgevloc(const GglValues& v) {
    return checkCoordinates(v.xCoor, v.yCoor);
}

platform::Message rangeMessage(const RangeViolation& violation) {
    return platform::Message{kRangeCaption, violation.text, platform::Icon::Warning,
                             platform::Ok,  platform::Ok,   true};
}

}  // namespace definitions
