#include "db/mdb/MdbIndexWriter.h"

#include "db/DbError.h"
#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>

namespace tabulex {

namespace {

constexpr char kAscendingStart = 0x7F;
constexpr char kAscendingNull = 0x00;
constexpr std::size_t kMaskOffset = 27;
constexpr std::size_t kMaskSize = 453;
constexpr std::size_t kEntriesOffset = kMaskOffset + kMaskSize;
constexpr std::size_t kPageCapacity = kMdbPageSize - kEntriesOffset;
constexpr std::uint8_t kLeafPage = 0x04;
constexpr std::uint8_t kNodePage = 0x03;

void Invert(std::string& bytes, std::size_t from = 0) {
    for (std::size_t i = from; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
}

std::string Reversed(const std::string& bytes) {
    return std::string(bytes.rbegin(), bytes.rend());
}

// Whole numbers: big-endian with the sign bit turned, so negative numbers sort first.
std::string IntegerKey(const std::string& stored) {
    std::string key = Reversed(stored);
    key[0] = static_cast<char>(key[0] ^ 0x80);
    return key;
}

// IEEE numbers: positive ones with the sign bit turned, negative ones inverted whole.
std::string FloatKey(const std::string& stored) {
    std::string key = Reversed(stored);
    if (static_cast<std::uint8_t>(key[0]) & 0x80)
        Invert(key);
    else
        key[0] = static_cast<char>(key[0] ^ 0x80);
    return key;
}

// Decimal: a sign byte, then the 16-byte magnitude whose four words the row keeps
// little-endian. Negative values are inverted; the sign byte then orders them.
std::string DecimalKey(const std::string& stored, bool ascending, bool ace) {
    std::string key(1, stored[0]);
    for (int word = 0; word < 4; ++word)
        key += Reversed(stored.substr(1 + 4 * word, 4));
    const bool negative = (static_cast<std::uint8_t>(key[0]) & 0x80) != 0;
    if (ace) {
        key[0] = static_cast<char>(0xFF);
        if (negative == ascending)
            Invert(key);
    } else {
        if (negative == ascending)
            Invert(key);
        key[0] = static_cast<char>(negative ? 0x00 : 0xFF);
    }
    return key;
}

// Binary values in runs of eight bytes, each followed by 9 when more follow or by the
// number of bytes it holds when it is the last.
std::string BinaryKey(const std::string& bytes, bool ascending) {
    std::string key;
    std::size_t at = 0;
    while (bytes.size() - at > 8) {
        std::string run = bytes.substr(at, 8);
        if (!ascending)
            Invert(run);
        key += run;
        key.push_back(9);
        at += 8;
    }
    if (at < bytes.size()) {
        std::string run = bytes.substr(at);
        const auto length = static_cast<char>(run.size());
        run.resize(8, '\0');
        run.push_back(length);
        if (!ascending)
            Invert(run);
        key += run;
    }
    return key;
}

// A GUID as its text reads: the row keeps the first three groups little-endian.
std::string GuidBytes(const std::string& stored) {
    std::string text = stored;
    std::reverse(text.begin(), text.begin() + 4);
    std::reverse(text.begin() + 4, text.begin() + 6);
    std::reverse(text.begin() + 6, text.begin() + 8);
    return text;
}

std::string RowPointerBytes(std::uint32_t pointer) {
    // The entry names the row big-endian: three bytes of page, one of row.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(pointer >> (24 - 8 * i));
    return bytes;
}

std::string PageNumberBytes(std::uint32_t page) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(page >> (24 - 8 * i));
    return bytes;
}

// One level of the tree being laid out: entries go onto the open page until it is full;
// each page is written once the number of the next one is known.
class TLevel {
public:
    TLevel(TMdbPageFile& file, std::uint32_t tdefPage, bool leaf, std::vector<std::uint32_t>& pages)
        : FFile(file), FTdefPage(tdefPage), FLeaf(leaf), FPages(pages) {}

    //! Adds an entry (key, row pointer and, on node pages, the page below).
    void Add(const std::string& entry, std::size_t keyAndRow) {
        if (FOpen && FUsed + entry.size() > kPageCapacity)
            Close(FFile.Allocate());
        if (!FOpen)
            Open();
        FEntries.push_back(entry);
        FUsed += entry.size();
        FLast = entry.substr(0, keyAndRow);
    }
    //! Writes the last page; gives the entries the level above needs.
    void Finish() {
        if (!FOpen)
            Open();
        Close(0);
    }
    //! Per page: its last entry (key and row) and its number.
    const std::vector<std::pair<std::string, std::uint32_t>>& Pages() const { return FDone; }

private:
    void Open() {
        FNumber = FNextNumber != 0 ? FNextNumber : FFile.Allocate();
        FNextNumber = 0;
        FPages.push_back(FNumber);
        FEntries.clear();
        FUsed = 0;
        FOpen = true;
    }
    void Close(std::uint32_t next) {
        TMdbPageBytes page{};
        page[0] = FLeaf ? kLeafPage : kNodePage;
        page[1] = 0x01;
        PutU32(page.data() + 4, FTdefPage);
        PutU32(page.data() + 12, FPrevious);
        PutU32(page.data() + 16, next);
        std::size_t at = 0;
        for (const auto& entry : FEntries) {
            std::memcpy(page.data() + kEntriesOffset + at, entry.data(), entry.size());
            at += entry.size();
            page[kMaskOffset + at / 8] |= static_cast<std::uint8_t>(1u << (at % 8));
        }
        PutU16(page.data() + 2, static_cast<std::uint32_t>(kPageCapacity - at));
        FFile.Write(FNumber, page.data());
        FDone.emplace_back(FLast, FNumber);
        FPrevious = FNumber;
        FNextNumber = next;
        FOpen = false;
    }

    TMdbPageFile& FFile;
    std::uint32_t FTdefPage;
    bool FLeaf;
    std::vector<std::uint32_t>& FPages;
    std::vector<std::string> FEntries;
    std::size_t FUsed = 0;
    bool FOpen = false;
    std::uint32_t FNumber = 0;
    std::uint32_t FNextNumber = 0;
    std::uint32_t FPrevious = 0;
    std::string FLast;
    std::vector<std::pair<std::string, std::uint32_t>> FDone;
};

} // namespace

bool MdbAppendIndexKey(const TMdbIndexColumn& column, bool ace, const TMdbStored& value,
                       std::string& out) {
    using T = TMdbColumnType;
    const bool asc = column.Ascending;
    if (!value && column.Type != T::Bool) {
        out.push_back(asc ? kAscendingNull : static_cast<char>(0xFF));
        return true;
    }
    std::string key;
    switch (column.Type) {
    case T::Bool: {
        const bool yes = value && *value == "\1";
        key.assign(1, yes == asc ? '\0' : static_cast<char>(0xFF));
        out.push_back(asc ? kAscendingStart : static_cast<char>(0x80));
        out += key;
        return true;
    }
    case T::Byte:
        key = *value;
        break;
    case T::Int:
    case T::Long:
    case T::Money:
        key = IntegerKey(*value);
        break;
    case T::Float:
    case T::Double:
    case T::DateTime:
        key = FloatKey(*value);
        break;
    case T::Numeric:
        key = DecimalKey(*value, asc, ace);
        break;
    case T::Guid:
        key = BinaryKey(GuidBytes(*value), asc);
        break;
    case T::Binary:
        key = BinaryKey(*value, asc);
        break;
    case T::Text:
    case T::Memo:
        if (!MdbGeneralSortKey(*value, asc, key))
            return false;
        break;
    default:
        throw EDbError("A column of this type can not be part of an index.");
    }
    const bool flipped = column.Type == T::Numeric || column.Type == T::Guid ||
                         column.Type == T::Binary || column.Type == T::Text ||
                         column.Type == T::Memo;
    if (!asc && !flipped)
        Invert(key);
    out.push_back(asc ? kAscendingStart : static_cast<char>(0x80));
    out += key;
    return true;
}

void TMdbIndexWriter::Add(std::string_view key, std::uint32_t rowPointer, bool exempt) {
    FEntries.push_back({static_cast<std::uint32_t>(FKeys.size()),
                        static_cast<std::uint32_t>(key.size()) | (exempt ? kExempt : 0u),
                        rowPointer});
    FKeys.append(key);
}

bool TMdbIndexWriter::SortAndFindRepeat() {
    // Entries sort by their bytes, unsigned, then by the row they name.
    auto less = [this](const TEntry& a, const TEntry& b) {
        const int order = Key(a).compare(Key(b));
        return order != 0 ? order < 0 : a.Row < b.Row;
    };
    std::sort(FEntries.begin(), FEntries.end(), less);
    for (std::size_t i = 1; i < FEntries.size(); ++i)
        if (!(FEntries[i].Length & kExempt) && !(FEntries[i - 1].Length & kExempt) &&
            Key(FEntries[i]) == Key(FEntries[i - 1]))
            return true;
    return false;
}

void TMdbIndexWriter::Clear() {
    std::string().swap(FKeys);
    std::vector<TEntry>().swap(FEntries);
}

std::uint32_t TMdbIndexWriter::Write(TMdbPageFile& file, std::uint32_t tdefPage,
                                     std::vector<std::uint32_t>& pages) {
    FDistinct = 0;
    TLevel leaves(file, tdefPage, true, pages);
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const std::string_view key = Key(FEntries[i]);
        if (i == 0 || key != Key(FEntries[i - 1]))
            ++FDistinct;
        std::string entry(key);
        entry += RowPointerBytes(FEntries[i].Row);
        if (entry.size() > kPageCapacity / 2)
            throw EDbError("An index key is too long to be stored.");
        leaves.Add(entry, entry.size());
    }
    leaves.Finish();
    Clear();
    std::vector<std::pair<std::string, std::uint32_t>> below = leaves.Pages();
    while (below.size() > 1) {
        TLevel nodes(file, tdefPage, false, pages);
        for (const auto& [last, page] : below)
            nodes.Add(last + PageNumberBytes(page), last.size());
        nodes.Finish();
        below = nodes.Pages();
    }
    return below.front().second;
}

} // namespace tabulex
