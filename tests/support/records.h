#pragma once
// Records for the tests, stored through the store as the program stores them: a company, an
// emission point and a sensitive location of a company, a saved calculation with frozen rows.
// Each reports a failed insert as a test failure and returns the new record's identifier.

#include "store/dictionary.h"

#include <QString>
#include <cstdint>

namespace test_support {

// A company with station "Eindhoven", created on day `datum`.
int32_t addCompany(store::Dictionary& d, const QString& naam, int32_t datum = 0);
// An emission point of `company` at (155000, 463000).
int32_t addBron(store::Dictionary& d, int32_t company, const QString& userId);
// A sensitive location of `company` at (155300, 463000) with standard 2.
int32_t addGgl(store::Dictionary& d, int32_t company, const QString& userId);
// A saved calculation "Run" of `company` with `points` frozen emission points and `locations`
// frozen locations.
int32_t addCalculation(store::Dictionary& d, int32_t company, int points, int locations);

}  // namespace test_support
