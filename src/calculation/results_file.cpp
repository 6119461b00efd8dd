/*
 * Reads the model's results file into the grid. getCalResults sorts the grid into numbered order,
 * opens the file and hands the reader to readResults. readResults skips the first and third lines,
 * keeps the second as the version line, and takes the sequence number and load of each later line
 * from fixed column ranges. Both fields go through parseNumberField; readNumberField and
 * readLoadField differ only in how they treat a field without a number or with an overflow.
 */
#include "calculation/results_file.h"

#include "platform/cp1252.h"
#include "platform/text.h"
#include "platform/text_line_file.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace calculation {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

namespace {

// digits is set by at least one digit in the whole or fractional part. overflow is set only for
// too large a magnitude, never for too small a one.
struct NumberRead {
    double value = 0;
    bool digits = false;    // the field held a number
    bool overflow = false;  // too large for a double
};

// For example, "  -12.5e+3x" skips the blanks, notes the minus sign, collects "12.5", appends
// "e+3" and stops at "x", giving -12500. A field holding only "-" or "." has no digits and reads
// 0. In "1e" the exponent has no digit and is left out, giving 1.
NumberRead parseNumberField(std::string_view field) {
    NumberRead read;
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    std::string number;  // without the sign: from_chars does not take "+"
    bool digits = false;
    while (i < field.size() && isDigit(field[i])) {
        number.push_back(field[i++]);
        digits = true;
    }
    if (i < field.size() && field[i] == '.') {
        number.push_back(field[i++]);
        while (i < field.size() && isDigit(field[i])) {
            number.push_back(field[i++]);
            digits = true;
        }
    }
    if (!digits) {
        return read;
    }
    read.digits = true;
    // An exponent counts only when at least one digit follows it.
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
            ++j;
        }
        if (j < field.size() && isDigit(field[j])) {
            // This appends the "e" or "E" and the exponent's sign, if it has one; the loop below
            // adds the exponent's digits.
            number.append(field.substr(i, j - i));
            while (j < field.size() && isDigit(field[j])) {
                number.push_back(field[j++]);
            }
        }
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small gives 0, too large the largest finite value: tell them apart by the exponent.
        const size_t e = number.find_first_of("eE");
        // A "-" after the exponent marker means a negative exponent. So "1e-400" gives 0 without
        // overflow, and "1e400" gives the largest double with overflow set.
        const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::max();
        read.overflow = !tiny;
    }
    // The sign is applied only here, so "-1e400" gives the most negative finite double.
    read.value = negative ? -value : value;
    return read;
}

}  // namespace

double readNumberField(std::string_view field) {
    return parseNumberField(field).value;
}

std::optional<double> readLoadField(std::string_view field) {
    const NumberRead read = parseNumberField(field);
    if (!read.digits || read.overflow || !std::isfinite(read.value)) {
        return std::nullopt;
    }
    return read.value;
}

// first is counted from 1. A field starting past the end of the line is empty, and substr clamps
// the length: in a 75-character line, columns 70-83 give 6 characters.
std::string_view lineField(std::string_view line, size_t first, size_t last) {
    if (first > line.size()) {
        return {};
    }
    return line.substr(first - 1, last - first + 1);
}

ResultsRead readResults(platform::TextLineReader& reader, Gridq& gridq, QString& locVersienrregel) {
    ResultsRead read;
    // The reader comes in already open. A file that ends within its first three lines returns with
    // empty loaded and unreadable lists.
    read.opened = true;
    std::string line;
    if (!reader.readLine(line)) {
        return read;
    }
    if (!reader.readLine(line)) {
        return read;
    }
    // The version line is converted from Windows-1252, its trailing blanks are removed, and it is
    // cut to kVersienrregelLength characters.
    locVersienrregel =
        platform::trimRight(platform::cp1252::toUnicode(line)).left(kVersienrregelLength);
    if (!reader.readLine(line)) {
        return read;
    }
    while (reader.readLine(line)) {
        // Truncation makes a number written as "12.7" select row 12.
        const double number = std::trunc(
            readNumberField(lineField(line, kVolgnummerFirstColumn, kVolgnummerLastColumn)));
        // Zero, which includes a field without a number, and anything beyond the int32 range are
        // skipped before the cast. The largest double, which an overflowing field reads as, is
        // skipped here too.
        if (number == 0 || !(std::fabs(number) <= std::numeric_limits<int32_t>::max())) {
            continue;
        }
        GridqRow* row = findByVolgnummer(gridq, static_cast<int64_t>(number));
        if (row == nullptr) {
            continue;
        }
        const std::optional<double> load =
            readLoadField(lineField(line, kLoadFirstColumn, kLoadLastColumn));
        // The row keeps its previous load and is only listed.
        if (!load) {
            read.unreadable.push_back(row->volgnummer);
            continue;
        }
        setLoad(*row, *load);
        read.loaded.push_back(row->volgnummer);
    }
    return read;
}

ResultsRead getCalResults(const QString& path, Gridq& gridq, QString& locVersienrregel,
                          platform::MessageSink& messages) {
    // In numbered order every result line finds its row at once; the grid ends in that order
    // whatever happens below.
    sortByVolgnummer(gridq);
    platform::TextLineReader reader;
    ResultsRead read;
    // When the file cannot be opened, read keeps opened false and empty lists, and the grid stays
    // in the numbered order set above.
    if (reader.open(path)) {
        read = readResults(reader, gridq, locVersienrregel);
        reader.close();
    } else {
        const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        messages.show(platform::Message{
            QString(), platform::trimRight(reader.errorText()) + kErrorForFile + fullPath});
    }
    return read;
}

}  // namespace calculation
