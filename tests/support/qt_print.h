#pragma once
// What every GoogleTest program shares: failures that print Qt texts as text (not as UTF-16 code
// units), and the cases of a table printed and named by their `name`.

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);

namespace test_support {

// Prints a case of a table by its name (bring it in with a using-declaration in the namespace of
// the case).
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Names the instances of a parameterised test after the `name` of their case.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace test_support
