// Texts in record buffers and the roughness cell numbers.

#include "store/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace store {
namespace {

// BED:NAAM keeps at most 254 characters and BER:NAAM at most 127, each followed by a NUL. setText
// reports true only when the whole value fit, so 128 characters fit BED but are cut to 127 in BER,
// and 255 are cut to 254 in BED and reported false. The last byte of each field stays NUL even
// after a cut.
TEST(RecordTexts, CutToWhatTheFieldHolds) {
    struct Case {
        const char* name;
        int length;
        int storedInName;  // BED:NAAM, NUL-terminated, 255 bytes
        int storedInBer;   // BER:NAAM, NUL-terminated, 128 bytes
    };
    const Case cases[] = {{"empty", 0, 0, 0},
                          {"name_of_127", 127, 127, 127},
                          {"name_of_128_cut_to_127", 128, 128, 127},
                          {"name_of_254_whole", 254, 254, 127},
                          {"name_of_255_cut", 255, 254, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString value(c.length, QLatin1Char('x'));
        BedrijvenRecord bed{};
        BerekeningenRecord ber{};
        EXPECT_EQ(setText(bed.naam, value), c.length <= 254);
        EXPECT_EQ(setText(ber.naam, value), c.length <= 127);
        EXPECT_EQ(text(bed.naam).size(), c.storedInName);
        EXPECT_EQ(text(ber.naam).size(), c.storedInBer);
        EXPECT_EQ(bed.naam.data[254], '\0');
        EXPECT_EQ(ber.naam.data[127], '\0');
    }
}

TEST(RecordTexts, FixedTextIsBlankPaddedAndReadWithoutThePadding) {
    BronnenRecord bro{};
    // Filling the field with 'z' first shows that setText overwrites every byte, padding blanks
    // after "EP1" rather than leaving the old bytes.
    std::memset(&bro.userId, 'z', sizeof bro.userId);
    setText(bro.userId, QStringLiteral("EP1"));
    EXPECT_EQ(std::string(bro.userId.data, 20), "EP1" + std::string(17, ' '));
    EXPECT_EQ(text(bro.userId), QStringLiteral("EP1"));
    EXPECT_EQ(paddedText(bro.userId).size(), 20);
    // Twenty-one characters do not fit: setText reports false, yet the first 20 are still stored.
    EXPECT_FALSE(setText(bro.userId, QString(21, QLatin1Char('a'))));
    EXPECT_EQ(text(bro.userId), QString(20, QLatin1Char('a')));
}

TEST(RecordTexts, StoredAsWindows1252Bytes) {
    BedrijvenRecord bed{};
    setText(bed.naam, QStringLiteral("Café €"));
    // Windows-1252 puts é at 0xE9 and € at 0x80, so the six characters become six bytes, and
    // reading them back restores the same string.
    EXPECT_EQ(std::string(bed.naam.data), "Caf\xE9 \x80");
    EXPECT_EQ(text(bed.naam), QStringLiteral("Café €"));
    // A character without a byte in the code page becomes '?', one byte per character.
    setText(bed.naam, QStringLiteral("a\u4E2Db"));
    EXPECT_EQ(std::string(bed.naam.data), "a?b");
}

// Fields read and set by their names in the layouts, each in its own type, as the forms use them.
TEST(FieldsByName, EachTypeReadAndSetThroughTheLayout) {
    struct Case {
        const char* name;
        FileId file;
        const char* field;
        QVariant set;
        QVariant read;  // what the field gives back
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Traced through the cases: 155000.6 rounds to 155001, "463000" is parsed as text, 1e12 is
    // above the int32 range and is held at its maximum, NaN gives 0, and the 26 letters are cut to
    // "a" through "t".
    const Case cases[] = {
        {"int_rounded_to_nearest", FileId::BRONNEN, "X_COORD", QVariant(155000.6),
         QVariant(155001)},
        {"int_from_text", FileId::BRONNEN, "Y_COORD", QVariant(QStringLiteral("463000")),
         QVariant(463000)},
        {"int_kept_within_range", FileId::GEURGEVLOC, "X_COOR", QVariant(1e12),
         QVariant(std::numeric_limits<int32_t>::max())},
        {"int_not_a_number_is_0", FileId::GEURGEVLOC, "Y_COOR", QVariant(nan), QVariant(0)},
        {"double_as_given", FileId::BRONNEN, "ST_HOOGTE", QVariant(12.25), QVariant(12.25)},
        {"fixed_text_without_padding", FileId::BRONNEN, "USER_ID", QVariant(QStringLiteral("EP1")),
         QVariant(QStringLiteral("EP1"))},
        {"fixed_text_cut_to_20", FileId::GEURGEVLOC, "USER_ID",
         QVariant(QStringLiteral("abcdefghijklmnopqrstuvwxyz")),
         QVariant(QStringLiteral("abcdefghijklmnopqrst"))},
        {"text_of_255", FileId::BEDRIJVEN, "NAAM", QVariant(QStringLiteral("Zeeman")),
         QVariant(QStringLiteral("Zeeman"))},
        {"byte", FileId::BEREKENINGEN, "EIGENRUWHEID", QVariant(1), QVariant(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout& layout = layoutOf(c.file);
        std::vector<unsigned char> record(layout.size, 0);
        ASSERT_NE(findField(layout, c.field), nullptr);
        setFieldValue(layout, record.data(), c.field, c.set);
        const QVariant got = fieldValue(layout, record.data(), c.field);
        // Checking the type id as well pins down that an Int32 field reads back as an int and a
        // text field as a string.
        EXPECT_EQ(got.typeId(), c.read.typeId());
        EXPECT_EQ(got, c.read);
    }
    // A name the layout does not have reads as nothing and sets nothing.
    const Layout& bronnen = layoutOf(FileId::BRONNEN);
    std::vector<unsigned char> record(bronnen.size, 0);
    // Setting comes before the lookup so that the unchanged, all-zero buffer proves an unknown
    // name writes nothing.
    setFieldValue(bronnen, record.data(), "GEURNORM", QVariant(3.0));
    EXPECT_EQ(findField(bronnen, "GEURNORM"), nullptr);
    EXPECT_FALSE(fieldValue(bronnen, record.data(), "GEURNORM").isValid());
    EXPECT_EQ(record, std::vector<unsigned char>(bronnen.size, 0));
}

TEST(RelationTable, LinksFieldsAndKeysThatTheFilesHave) {
    // For every relation, both link fields must exist and be Int32. The child's key is compared by
    // the address of its field, so its index must land on the very field findField returned.
    // Relations join base files only, never aliases.
    for (const Relation& r : relations()) {
        SCOPED_TRACE(std::string(fileLabel(r.parent)) + " -> " + fileLabel(r.child));
        const Layout& parent = layoutOf(r.parent);
        const Layout& child = layoutOf(r.child);
        const Field* parentLink = findField(parent, r.parentField);
        const Field* childLink = findField(child, r.childField);
        ASSERT_NE(parentLink, nullptr);
        ASSERT_NE(childLink, nullptr);
        EXPECT_EQ(parentLink->type, FieldType::Int32);
        EXPECT_EQ(childLink->type, FieldType::Int32);
        // The child's key runs over the link field, so that a parent finds its children.
        const KeyInfo* key = findKey(child, r.childKey);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(&child.fields[key->field], childLink);
        EXPECT_STREQ(parentField(r.child), r.childField);
        EXPECT_EQ(baseFile(r.parent), r.parent);
        EXPECT_EQ(baseFile(r.child), r.child);
    }
    // An alias belongs to a parent through its base file's field; a top file has no parent.
    EXPECT_STREQ(parentField(FileId::BRONCOPY), "FK_BEDRIJF");
    EXPECT_STREQ(parentField(FileId::BERGRID), "FK_BEREKENING");
    EXPECT_EQ(parentField(FileId::BEDRIJVEN), nullptr);
    EXPECT_EQ(parentField(FileId::RUWHEID), nullptr);
}

// Cells are numbered from 1, row by row, with 2818 cells per row, giving y * 2818 + x + 1. For
// example (0, 1) is 2819, and the last cell (2817, 3249) is 3249 * 2818 + 2818, which is 2818 *
// 3250.
TEST(RuwheidCells, NumberedRowByRowFromTheSouthWest) {
    EXPECT_EQ(ruwheidCell(0, 0), 1);
    EXPECT_EQ(ruwheidCell(2817, 3249), 2818 * 3250);
    EXPECT_EQ(ruwheidCell(0, 1), 2819);
    EXPECT_EQ(ruwheidCell(5, 0) + 1, ruwheidCell(6, 0));
}

}  // namespace
}  // namespace store
