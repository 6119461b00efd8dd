/*
 * Tests the text-line reader and writer: how bytes split into lines (CR LF, lone LF, tabs, Ctrl-Z,
 * the 500-character cut), reading past one block, the error texts, and that a failed write leaves
 * no file. readAll feeds bytes through openBuffer, so the parameterised cases need no files. The
 * failure test runs the writer over a fault-injecting file system, failing it after each number of
 * calls and after chosen byte counts.
 */
#include "platform/text_line_file.h"

#include "faulty_file_system.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using calctest::PrintTo;

// Collects every line readLine gives until it reports the end.
std::vector<std::string> readAll(const std::string& bytes) {
    platform::TextLineReader reader;
    reader.openBuffer(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

struct ReadCase {
    const char* name;
    std::string bytes;
    Lines expected;
};

// Tabs pad to the next multiple of 8: "abc" plus 5 blanks reaches column 8, and "12345678" gets 8
// blanks to reach 16. Ctrl-Z ends the input even inside a line, dropping everything after it.
const ReadCase kReadCases[] = {
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"lone_lf_ends_a_line", "a\nb\n", {"a", "b"}},
    {"last_line_without_end", "a\r\nb", {"a", "b"}},
    {"empty_file", "", {}},
    {"blank_line_is_a_line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"lone_cr_is_kept_inside", "a\rb\r\n", {"a\rb"}},
    {"tab_to_next_multiple_of_8",
     "\tx\r\nabc\ty\r\n1234567\tz\r\n12345678\tw\r\n",
     {"        x", "abc     y", "1234567 z", "12345678        w"}},
    {"ctrl_z_ends_the_file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
    {"ctrl_z_at_line_start",
     "a\r\n\x1a"
     "b\r\n",
     {"a"}},
};

class TextLineRead : public testing::TestWithParam<ReadCase> {};

TEST_P(TextLineRead, SplitsLines) {
    EXPECT_EQ(readAll(GetParam().bytes), GetParam().expected);
}

// CaseName names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, TextLineRead, testing::ValuesIn(kReadCases), calctest::CaseName());

// The tab becomes 8 blanks, so 492 x's fill the line to 500. The rest of that line is dropped, but
// the next line is still read.
TEST(TextLineRead, CutsAt500CharactersAfterTabExpansion) {
    const std::string longLine = "\t" + std::string(600, 'x') + "\r\nnext\r\n";
    const Lines lines = readAll(longLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(8, ' ') + std::string(492, 'x'));
    EXPECT_EQ(lines[1], "next");
}

TEST(TextLineRead, ReadsAFileLongerThanOneBlock) {
    QTemporaryDir dir;
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        bytes += std::to_string(i) + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    calctest::writeBytes(path, QByteArray::fromStdString(bytes));
    platform::TextLineReader reader;
    ASSERT_TRUE(reader.open(path));
    std::string line;
    int count = 0;
    while (reader.readLine(line)) {
        // ASSERT stops at the first wrong line instead of reporting thousands.
        ASSERT_EQ(line, std::to_string(count));
        ++count;
    }
    EXPECT_EQ(count, 20000);
}

TEST(TextLineRead, OpenFailureGivesTheDriverText) {
    QTemporaryDir dir;
    platform::TextLineReader reader;
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("missing.dat"))));
    // The error texts differ by cause: a missing file gives File Not Found, opening a directory
    // gives Access Denied.
    EXPECT_EQ(reader.errorText(), QStringLiteral("File Not Found"));
    EXPECT_FALSE(reader.open(dir.path()));
    EXPECT_EQ(reader.errorText(), QStringLiteral("Access Denied"));
}

TEST(TextLineWrite, WritesCrLfTrimsTrailingBlanksAndCutsAt500) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.dat"));
    calctest::writeBytes(path, QByteArray(1000, 'o'));  // an older, longer file is replaced
    platform::TextLineWriter writer;
    ASSERT_TRUE(writer.create(path));
    // Only trailing blanks are removed; leading and inner blanks stay.
    writer.writeLine("  lead and inner  blanks   ");
    writer.writeLine("");
    // Bytes that are not valid UTF-8 are written unchanged.
    writer.writeLine("\xE9t\xE9");
    writer.writeLine(std::string(499, 'a') + "  tail");  // cut at 500 leaves a trailing blank
    ASSERT_TRUE(writer.close());
    // The 499 a's plus one blank are cut at 500, and the blank is then trimmed, leaving 499 bytes
    // before CR LF.
    EXPECT_EQ(calctest::readBytes(path),
              QByteArray("  lead and inner  blanks\r\n\r\n\xE9t\xE9\r\n") + QByteArray(499, 'a') +
                  QByteArray("\r\n"));
}

TEST(TextLineWrite, CreateFailsInAMissingDirectory) {
    QTemporaryDir dir;
    platform::TextLineWriter writer;
    EXPECT_FALSE(writer.create(dir.filePath(QStringLiteral("no/such/dir/x.dat"))));
    EXPECT_EQ(writer.errorText(), QStringLiteral("Path Not Found"));
    // After a failed create, writeLine keeps returning false.
    EXPECT_FALSE(writer.writeLine("lost"));
}

// A file is complete or not there: the failure is put at every call of the writer in turn
// (creating, each block written, closing), and at byte counts inside and between the blocks.
TEST(TextLineWrite, AFailedWriteLeavesNoFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bronnen.dat"));
    std::string expected;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        // Each line is 47 to 50 characters plus CR LF, 3000 lines in all, so the file runs well
        // past the 65536-byte counts tried below.
        lines.push_back("regel " + std::to_string(i) + std::string(40, 'x'));
        expected += lines.back() + "\r\n";
    }
    test::FaultyFileSystem fs;
    auto write = [&]() {
        // An older file is written first, so a failed write must also remove it, not just leave it
        // behind.
        calctest::writeBytes(path, "oud");  // the file of a previous run
        platform::TextLineWriter writer(fs);
        bool ok = writer.create(path);
        for (const auto& line : lines) {
            // The call comes before && ok, so every line is still written after a failure and each
            // later call meets the fault too.
            ok = writer.writeLine(line) && ok;
        }
        ok = writer.close() && ok;
        return std::pair{ok, writer.errorText()};
    };
    auto check = [&](const std::string& point) {
        const auto [ok, error] = write();
        if (fs.failed()) {
            EXPECT_FALSE(ok) << point;
            EXPECT_EQ(error, QStringLiteral("Disk Full")) << point;
            EXPECT_FALSE(QFileInfo::exists(path)) << point;
        } else {
            EXPECT_TRUE(ok) << point;
            EXPECT_EQ(calctest::readBytes(path).toStdString(), expected) << point;
        }
        // No file at all after a failure means no temporary or partial file is left beside the
        // target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), fs.failed() ? 0 : 1) << point;
        return fs.failed();
    };
    int64_t calls = 0;
    // The call limit grows until a run completes with no fault. calls then equals the number of
    // file-system calls one write makes.
    for (;; ++calls) {
        fs.failAfterCalls(calls);
        if (!check("after " + std::to_string(calls) + " calls")) {
            break;
        }
    }
    EXPECT_GE(calls, 4) << "creating, at least two blocks, closing";
    const auto size = static_cast<int64_t>(expected.size());
    // Byte limits at zero, one, on each side of 65536, halfway and one short of the whole file
    // must all fail.
    for (int64_t bytes : {int64_t{0}, int64_t{1}, int64_t{65535}, int64_t{65536}, int64_t{65537},
                          size / 2, size - 1}) {
        fs.failAfterBytes(bytes);
        EXPECT_TRUE(check("after " + std::to_string(bytes) + " bytes"));
    }
    // A limit equal to the full size leaves room for every byte, so the write succeeds.
    fs.failAfterBytes(size);
    EXPECT_FALSE(check("with room for all"));
}

}  // namespace
