// Cases the fixtures do not hold, made by changing a fixture's bytes in memory: dates before
// 1900 and in year 9999, memo values longer than 64 KB chained over pages (and a chain that
// loops), OLE bytes.
#include "db/DbError.h"
#include "db/DbTestUtil.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbValue.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::Fixture;

constexpr std::size_t kPage = 4096;

void ReplaceAll(std::string& image, const void* from, const void* to, std::size_t size) {
    const std::string needle(static_cast<const char*>(from), size);
    std::size_t count = 0;
    for (std::size_t pos = image.find(needle); pos != std::string::npos;
         pos = image.find(needle, pos + size)) {
        std::memcpy(image.data() + pos, to, size);
        ++count;
    }
    ASSERT_GT(count, 0u);
}

std::vector<std::string> ColumnTexts(const std::shared_ptr<TMdbFile>& file,
                                     const std::string& table, const std::string& column) {
    auto definition = file->Table(table);
    TMdbCursor cursor(file, definition);
    const int index = definition->ColumnIndex(column);
    std::vector<std::string> texts;
    while (cursor.Next())
        texts.emplace_back(cursor.IsNull(index) ? "<NULL>" : std::string(cursor.Text(index)));
    return texts;
}

TEST(MdbImage, ReadsDatesBeforeDayZeroAndInYear9999) {
    TABULEX_NEEDS_FIXTURES();
    std::string image = test::ReadBytes(Fixture("V2003/test.mdb"));
    const double first = 27293, second = 29932; // 1974-09-21 and 1981-12-12
    const double early = -1.25, late = 2958465.999988426;
    ReplaceAll(image, &first, &early, 8);
    ReplaceAll(image, &second, &late, 8);
    auto file = TMdbFile::OpenImage(image, "dates.mdb", {});
    EXPECT_EQ(ColumnTexts(file, "Table1", "G"),
              (std::vector<std::string>{"1899-12-29 06:00:00", "9999-12-31 23:59:59"}));
}

struct TLongText {
    std::string Image;
    std::string Expected; // the text the chained value holds
};

// Replaces the memo of longtext.accdb's only row with a chain of new pages at the end.
TLongText ChainedMemo(int pages, bool loop) {
    TLongText result;
    result.Image = test::ReadBytes(Fixture("V2016/longtext.accdb"));
    std::string& image = result.Image;
    auto file = TMdbFile::OpenImage(image, "longtext.accdb", {});
    const std::uint32_t owner = file->Table("Table1")->DefPage();
    // The row's memo field: 12 bytes, the first 4 the length (5,000 characters or fewer bytes).
    std::size_t header = std::string::npos;
    for (std::size_t page = 1; page * kPage < image.size() && header == std::string::npos; ++page) {
        auto* p = reinterpret_cast<std::uint8_t*>(image.data() + page * kPage);
        if (p[0] != 0x01 || MdbU32(p + 4) != owner)
            continue;
        const std::uint32_t start = MdbU16(p + 14) & 0x1FFF;
        for (std::uint32_t i = start; i + 12 <= kPage; ++i) {
            const std::uint32_t length = MdbU32(p + i) & 0x3FFFFFFF;
            if (length >= 5000 && length <= 10002 && (MdbU32(p + i) & 0x80000000) == 0) {
                header = page * kPage + i;
                break;
            }
        }
    }
    if (header == std::string::npos)
        return result;
    const std::uint32_t first = static_cast<std::uint32_t>(image.size() / kPage);
    const std::size_t payload = kPage - 16 - 4;
    std::string bytes;
    for (int n = 0; n < pages; ++n) {
        std::string page(kPage, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        std::memcpy(page.data() + 4, "LVAL", 4);
        page[12] = 1;  // one row
        page[14] = 16; // starting at 16, ending at the end of the page
        const std::uint32_t next =
            n + 1 < pages ? ((first + n + 1) << 8) : (loop ? (first << 8) : 0);
        std::memcpy(page.data() + 16, &next, 4);
        for (std::size_t i = 0; i < payload / 2; ++i) {
            const char c = static_cast<char>('A' + (n * 7 + i) % 26);
            page[20 + 2 * i] = c;
            bytes += c;
        }
        image += page;
    }
    const std::uint32_t declared = loop ? 0x3FFFFFFF : static_cast<std::uint32_t>(bytes.size() * 2);
    const std::uint32_t pointer = first << 8;
    std::memcpy(image.data() + header, &declared, 4);
    std::memcpy(image.data() + header + 4, &pointer, 4);
    result.Expected = bytes;
    return result;
}

TEST(MdbImage, ReadsMemoValuesLongerThan64KilobytesChainedOverPages) {
    TABULEX_NEEDS_FIXTURES();
    const TLongText memo = ChainedMemo(20, false);
    ASSERT_GT(memo.Expected.size(), 40000u);
    auto file = TMdbFile::OpenImage(memo.Image, "longtext.accdb", {});
    const auto texts = ColumnTexts(file, "Table1", "LongText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size(), memo.Expected.size());
    EXPECT_EQ(texts[0], memo.Expected);
}

TEST(MdbImage, StopsAChainOfPagesThatLoopsWithAnError) {
    TABULEX_NEEDS_FIXTURES();
    // Each page once, then the loop is cut: a value shorter than its stored length is an
    // error naming the table, never a value cut short.
    const TLongText memo = ChainedMemo(3, true);
    auto file = TMdbFile::OpenImage(memo.Image, "longtext.accdb", {});
    try {
        ColumnTexts(file, "Table1", "LongText");
        FAIL() << "a looping chain read as a whole value";
    } catch (const EDbDamaged& error) {
        EXPECT_NE(std::string(error.what()).find("table \"Table1\""), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("breaks off"), std::string::npos);
    }
}

TEST(MdbImage, GivesOleObjectsAsTheirBytes) {
    TABULEX_NEEDS_FIXTURES();
    std::string image = test::ReadBytes(Fixture("V2016/longtext.accdb"));
    auto original = TMdbFile::OpenImage(image, "longtext.accdb", {});
    auto table = original->Table("Table1");
    const std::string text = ColumnTexts(original, "Table1", "LongText").at(0);
    // Turn the memo column into an OLE column in the table definition.
    auto* definition = reinterpret_cast<std::uint8_t*>(image.data() + table->DefPage() * kPage);
    bool changed = false;
    for (std::size_t i = 63; i + 25 <= kPage && !changed; ++i) {
        if (definition[i] == mtMemo && MdbU16(definition + i + 5) == 1 &&
            MdbU16(definition + i + 9) == 1) {
            definition[i] = mtOle;
            changed = true;
        }
    }
    ASSERT_TRUE(changed);
    auto file = TMdbFile::OpenImage(image, "ole.accdb", {});
    auto ole = file->Table("Table1");
    const int column = ole->ColumnIndex("LongText");
    EXPECT_EQ(ole->Columns()[static_cast<std::size_t>(column)].FieldType, ftBlob);
    TMdbCursor cursor(file, ole);
    ASSERT_TRUE(cursor.Next());
    const std::string bytes(cursor.Bytes(column));
    std::string decoded;
    AppendJetText(decoded, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(decoded, text); // the stored bytes, unchanged
    std::string hex;
    AppendHexUpper(hex, bytes);
    EXPECT_EQ(cursor.Text(column), hex);
    EXPECT_EQ(cursor.Value(column).Kind, TMdbValue::Blob);
}

} // namespace
} // namespace tabulex

#include "db/mdb/MdbHeader.h"

namespace tabulex {
namespace {

// Jet4 can encode every page with RC4 (keyed with a key from the header and the page
// number); such files read like plain ones.
TEST(MdbImage, ReadsJet4FilesWithEncodedPages) {
    TABULEX_NEEDS_FIXTURES();
    const std::string plain = test::ReadBytes(test::Fixture("V2003/test.mdb"));
    std::string encoded = plain;
    const std::uint32_t key = 0x5A17C3E9;
    for (int i = 0; i < 4; ++i) // the key sits under the header's own RC4 mask
        encoded[0x3E + i] = static_cast<char>(encoded[0x3E + i] ^ ((key >> (8 * i)) & 0xFF));
    for (std::size_t page = 1; page * kPage < encoded.size(); ++page) {
        const std::uint32_t pageKey = key ^ static_cast<std::uint32_t>(page);
        std::uint8_t keyBytes[4];
        std::memcpy(keyBytes, &pageKey, 4);
        MdbRc4(keyBytes, 4, reinterpret_cast<std::uint8_t*>(encoded.data() + page * kPage), kPage);
    }
    auto original = TMdbFile::OpenImage(plain, "plain.mdb", {});
    auto file = TMdbFile::OpenImage(encoded, "encoded.mdb", {});
    EXPECT_EQ(file->Header().PageKey(), key);
    EXPECT_EQ(file->Catalog().UserTables(), original->Catalog().UserTables());
    for (const char* column : {"A", "B", "E", "G", "H", "I"})
        EXPECT_EQ(ColumnTexts(file, "Table1", column), ColumnTexts(original, "Table1", column));
}

} // namespace
} // namespace tabulex
