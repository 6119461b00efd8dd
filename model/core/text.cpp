/*
 * File reading and locale-independent text helpers for the model's files. A file is read by first
 * checking its status and size, then filling a buffer either in one read or, for the Bytes
 * overload, in disjoint slices on several threads, each opening the file itself. splitLines, trim
 * and splitBlanks return views into the caller's bytes, so those bytes must outlive the views.
 * Parsing accepts a token only when from_chars consumes all of it, and formatting goes through
 * to_chars.
 */
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "parallel.h"

namespace zivirare::text {

namespace {

// Whether `path` is a regular file that exists; its size in `size`.
ReadStatus fileStatus(const std::string& path, std::uintmax_t& size) {
    // The error_code overload keeps status() from throwing. A failed lookup yields a status that
    // exists() rejects.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        return ReadStatus::kMissing;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return ReadStatus::kUnreadable;
    }
    // On failure file_size sets ec and returns (uintmax_t)-1. The ec check keeps that size from
    // ever being used.
    size = std::filesystem::file_size(path, ec);
    return ec ? ReadStatus::kUnreadable : ReadStatus::kOk;
}

// Reads `count` bytes from `offset` on into `to`; false unless all of them were there.
bool readPart(const std::string& path, std::uintmax_t offset, std::size_t count, char* to) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(to, static_cast<std::streamsize>(count));
    // A short count means the file ended before offset + count, for example because it shrank
    // after its size was taken.
    return in.gcount() == static_cast<std::streamsize>(count);
}

}  // namespace

ReadStatus readFile(const std::string& path, std::string& bytes) {
    std::uintmax_t size = 0;
    if (const ReadStatus status = fileStatus(path, size); status != ReadStatus::kOk) {
        return status;
    }
    // One read of the whole file.
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file gives size 0 and a read of 0 bytes, whose gcount 0 matches, so it reads as kOk
    // with empty bytes.
    return readPart(path, 0, bytes.size(), bytes.data()) ? ReadStatus::kOk
                                                         : ReadStatus::kUnreadable;
}

ReadStatus readFile(const std::string& path, Bytes& bytes, int threads) {
    std::uintmax_t size = 0;
    if (const ReadStatus status = fileStatus(path, size); status != ReadStatus::kOk) {
        return status;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // Parts of at least a megabyte; each thread opens the file for itself.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    // One part per whole megabyte, at least 1 and at most max(threads, 1). A 10 MB file on 4
    // threads gives 4 parts; a 500 KB file gives 10 / 1 MB rounded down to 0, clamped to 1.
    const std::size_t parts = std::clamp<std::size_t>(
        bytes.size() / kPart, 1, static_cast<std::size_t>(std::max(threads, 1)));
    // A vector of char rather than vector<bool>, so each part writes its own byte and concurrent
    // writes do not share storage.
    std::vector<char> ok(parts, 0);
    parallelFor(parts, static_cast<int>(parts), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            // Slice bounds are size * k / parts, so the slices tile the buffer without gaps. For
            // size 10 and 3 parts they are [0,3), [3,6) and [6,10).
            const std::size_t from = bytes.size() * k / parts, to = bytes.size() * (k + 1) / parts;
            ok[k] = readPart(path, from, to - from, bytes.data() + from) ? 1 : 0;
        }
    });
    // A single failed slice makes the whole read kUnreadable.
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; })
               ? ReadStatus::kOk
               : ReadStatus::kUnreadable;
}

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // For "a\r\nb\n" the lines are "a" and "b". For "a\n\nb" they are "a", "" and "b".
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = next;
    }
    return lines;
}

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
}  // namespace

// A CR counts as blank, so stray CRs inside a line are trimmed as well.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    return trimRight(s);
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string_view> splitBlanks(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !isBlank(s[i])) {
            ++i;
        }
        if (i > start) {
            tokens.push_back(s.substr(start, i - start));
        }
    }
    return tokens;
}

std::optional<double> parseDouble(std::string_view token) {
    if (token.empty()) {
        return std::nullopt;
    }
    // from_chars takes no leading '+'; accept it, as hand-written files may carry one.
    if (token.front() == '+') {
        token.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value,
                                           std::chars_format::general);
    // "1.5x" is refused because end stops short of the token's end. "inf" and "nan" parse but fail
    // isfinite. Values beyond double's range give result_out_of_range.
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The empty check comes after from_chars, which also fails on empty input. A value outside int64_t
// gives result_out_of_range and so nullopt.
std::optional<int64_t> parseInt(std::string_view token) {
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

std::string formatFixed(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        // A value needing more than 64 characters, such as 1e300 in fixed notation, fails to_chars
        // and is written as "0".
        return "0";
    }
    std::string s(buffer, end);
    // "-0.000" would read back as zero anyway; write it without the sign.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) {
        s.erase(0, 1);
    }
    return s;
}

std::string formatGeneral(double value, int significantDigits) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::general, significantDigits);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string padLeft(std::string_view s, std::size_t width) {
    std::string out;
    if (s.size() < width) {
        out.assign(width - s.size(), ' ');
    }
    out.append(s);
    return out;
}

std::string fitRight(std::string_view s, std::size_t width) {
    // fitRight("abcdef", 4) gives "abcd"; fitRight("ab", 4) gives "ab" followed by two blanks.
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace zivirare::text
