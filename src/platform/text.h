#pragma once
// Trailing blanks of texts: fixed-length record fields, padded labels and lines are read back and
// shown without the blanks that fill them.

#include <QString>
#include <QStringView>

namespace platform {

// What trimRight() takes off the end of a text.
enum class Trailing {
    Blanks,      // U+0020 only; a tab or line end stays
    WhiteSpace,  // everything QChar::isSpace() calls white space (blanks, tabs, line ends, ...)
};

// The text without its trailing blanks (or white space); the start is kept as it is.
[[nodiscard]] QString trimRight(QStringView text, Trailing what = Trailing::Blanks);

}  // namespace platform
