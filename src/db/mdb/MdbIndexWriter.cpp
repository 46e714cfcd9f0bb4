#include "db/mdb/MdbIndexWriter.h"

#include "db/DbError.h"
#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tabulex {

namespace {

constexpr char kAscendingStart = 0x7F;
constexpr char kAscendingNull = 0x00;

void Invert(std::string& bytes, std::size_t from = 0) {
    for (std::size_t i = from; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
}

std::string Reversed(const std::string& bytes) {
    return std::string(bytes.rbegin(), bytes.rend());
}

// Whole numbers: big-endian with the sign bit turned, so negative numbers sort first.
void AppendIntegerKey(std::string_view stored, std::string& out) {
    const std::size_t start = out.size();
    out.append(stored.rbegin(), stored.rend());
    out[start] = static_cast<char>(out[start] ^ 0x80);
}

// IEEE numbers: positive ones with the sign bit turned, negative ones inverted whole.
void AppendFloatKey(std::string_view stored, std::string& out) {
    const std::size_t start = out.size();
    out.append(stored.rbegin(), stored.rend());
    if (static_cast<std::uint8_t>(out[start]) & 0x80)
        Invert(out, start);
    else
        out[start] = static_cast<char>(out[start] ^ 0x80);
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

// Entries name rows and pages big-endian: a row pointer as three bytes of page, one of row.
void PutBigEndian32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// One level of the tree being laid out: entries go straight onto the open page until it is
// full; each page is written once the number of the next one is known.
class TLevel {
public:
    TLevel(TMdbPageSink& file, std::uint32_t tdefPage, bool leaf, std::vector<std::uint32_t>& pages)
        : FFile(file), FTdefPage(tdefPage), FLeaf(leaf), FPages(pages) {}

    //! Adds the entry head + tail (big-endian): key and row pointer on leaf pages; key, row
    //! pointer and the page below on node pages. The first lastLength bytes of the page's
    //! last entry go to the level above.
    void Add(std::string_view head, std::uint32_t tail, std::size_t lastLength) {
        const std::size_t size = head.size() + 4;
        if (FOpen && FUsed + size > kMdbIndexCapacity)
            Close(FFile.Allocate());
        if (!FOpen)
            Open();
        std::uint8_t* at = FPage.data() + kMdbIndexEntriesOffset + FUsed;
        std::memcpy(at, head.data(), head.size());
        PutBigEndian32(at + head.size(), tail);
        FUsed += size;
        FPage[kMdbIndexMaskOffset + FUsed / 8] |= static_cast<std::uint8_t>(1u << (FUsed % 8));
        FLastLength = lastLength;
        FLastAt = kMdbIndexEntriesOffset + FUsed - size;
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
        FPage.fill(0);
        FUsed = 0;
        FLastLength = 0;
        FLastAt = kMdbIndexEntriesOffset;
        FOpen = true;
    }
    void Close(std::uint32_t next) {
        FPage[0] = FLeaf ? kMdbIndexLeafPage : kMdbIndexNodePage;
        FPage[1] = 0x01;
        PutU32(FPage.data() + 4, FTdefPage);
        PutU32(FPage.data() + 12, FPrevious);
        PutU32(FPage.data() + 16, next);
        PutU16(FPage.data() + 2, static_cast<std::uint32_t>(kMdbIndexCapacity - FUsed));
        FFile.Write(FNumber, FPage.data());
        FDone.emplace_back(
            std::string(reinterpret_cast<const char*>(FPage.data()) + FLastAt, FLastLength),
            FNumber);
        FPrevious = FNumber;
        FNextNumber = next;
        FOpen = false;
    }

    TMdbPageSink& FFile;
    std::uint32_t FTdefPage;
    bool FLeaf;
    std::vector<std::uint32_t>& FPages;
    TMdbPageBytes FPage{};
    std::size_t FUsed = 0;
    bool FOpen = false;
    std::uint32_t FNumber = 0;
    std::uint32_t FNextNumber = 0;
    std::uint32_t FPrevious = 0;
    std::size_t FLastAt = kMdbIndexEntriesOffset;
    std::size_t FLastLength = 0;
    std::vector<std::pair<std::string, std::uint32_t>> FDone;
};

} // namespace

bool MdbAppendIndexKey(const TMdbIndexColumn& column, bool ace,
                       std::optional<std::string_view> value, std::string& out) {
    using T = TMdbColumnType;
    const bool asc = column.Ascending;
    if (!value && column.Type != T::Bool) {
        out.push_back(asc ? kAscendingNull : static_cast<char>(0xFF));
        return true;
    }
    const std::size_t flag = out.size();
    out.push_back(asc ? kAscendingStart : static_cast<char>(0x80));
    const std::size_t start = out.size();
    switch (column.Type) {
    case T::Bool: {
        const bool yes = value && *value == "\1";
        out.push_back(yes == asc ? '\0' : static_cast<char>(0xFF));
        return true;
    }
    case T::Byte:
        out.append(*value);
        break;
    case T::Int:
    case T::Long:
    case T::Money:
        AppendIntegerKey(*value, out);
        break;
    case T::Float:
    case T::Double:
    case T::DateTime:
        AppendFloatKey(*value, out);
        break;
    case T::Numeric:
        out += DecimalKey(std::string(*value), asc, ace);
        break;
    case T::Guid:
        out += BinaryKey(GuidBytes(std::string(*value)), asc);
        break;
    case T::Binary:
        out += BinaryKey(std::string(*value), asc);
        break;
    case T::Text:
    case T::Memo:
        if (!MdbTextSortKey(column.TextOrder, *value, asc, out)) {
            out.resize(flag);
            return false;
        }
        break;
    default:
        out.resize(flag);
        throw EDbError("A column of this type can not be part of an index.");
    }
    const bool flipped = column.Type == T::Numeric || column.Type == T::Guid ||
                         column.Type == T::Binary || column.Type == T::Text ||
                         column.Type == T::Memo;
    if (!asc && !flipped)
        Invert(out, start);
    return true;
}

TMdbIndexWriter::TMdbIndexWriter() = default;

TMdbIndexWriter::~TMdbIndexWriter() {
    if (FSpill)
        std::fclose(FSpill);
}

TMdbIndexWriter::TMdbIndexWriter(TMdbIndexWriter&& other) noexcept
    : FKeys(std::move(other.FKeys)), FEntries(std::move(other.FEntries)), FSpill(other.FSpill),
      FSpilled(other.FSpilled), FRuns(std::move(other.FRuns)), FDistinct(other.FDistinct) {
    other.FSpill = nullptr;
}

void TMdbIndexWriter::Add(std::string_view key, std::uint32_t rowPointer, bool exempt) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0u);
    FEntries.push_back({prefix, static_cast<std::uint32_t>(FKeys.size()),
                        static_cast<std::uint32_t>(key.size()) | (exempt ? kExempt : 0u),
                        rowPointer});
    FKeys.append(key);
    if (FKeys.size() + FEntries.size() * sizeof(TEntry) > MemoryBound)
        Spill();
}

void TMdbIndexWriter::SortMemory() {
    auto less = [this](const TEntry& a, const TEntry& b) {
        if (a.Prefix != b.Prefix)
            return a.Prefix < b.Prefix;
        const int order = Key(a).compare(Key(b));
        return order != 0 ? order < 0 : a.Row < b.Row;
    };
    std::sort(FEntries.begin(), FEntries.end(), less);
}

void TMdbIndexWriter::Spill() {
    if (FEntries.empty())
        return;
    if (!FSpill && !(FSpill = std::tmpfile()))
        throw EDbError("Can not create a temporary file for the index entries: " +
                       std::string(std::strerror(errno)) + ".");
    SortMemory();
    // Each entry: its length with the exempt flag, its row, its key.
    std::string run;
    run.reserve(FKeys.size() + FEntries.size() * 8);
    for (const auto& entry : FEntries) {
        AppendU32(run, entry.Length);
        AppendU32(run, entry.Row);
        run.append(Key(entry));
    }
    if (std::fseek(FSpill, static_cast<long>(FSpilled), SEEK_SET) != 0 ||
        std::fwrite(run.data(), 1, run.size(), FSpill) != run.size() || std::fflush(FSpill) != 0)
        throw EDbError("Can not write the index entries to a temporary file: " +
                       std::string(std::strerror(errno)) + ".");
    FRuns.push_back({FSpilled, FSpilled + run.size()});
    FSpilled += run.size();
    FKeys.clear();
    FEntries.clear();
}

namespace {

// Reads one spilled run back, entry by entry, through a small buffer.
class TRunReader {
public:
    TRunReader(std::FILE* file, std::uint64_t offset, std::uint64_t end)
        : FFile(file), FOffset(offset), FEnd(end) {}
    //! Loads the next entry; false at the end of the run.
    bool Next() {
        if (!Need(8))
            return false;
        auto u32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (int b = 3; b >= 0; --b)
                v = v << 8 |
                    static_cast<std::uint8_t>(FBuffer[FAt + at + static_cast<std::size_t>(b)]);
            return v;
        };
        const std::uint32_t length = u32(0);
        Row = u32(4);
        Exempt = (length & 0x80000000u) != 0;
        const std::size_t size = length & 0x7FFFFFFFu;
        if (!Need(8 + size))
            throw EDbError("The temporary file of the index entries was cut short.");
        Key.assign(FBuffer, FAt + 8, size);
        FAt += 8 + size;
        return true;
    }
    std::string Key;
    std::uint32_t Row = 0;
    bool Exempt = false;

private:
    bool Need(std::size_t bytes) {
        if (FBuffer.size() - FAt >= bytes)
            return true;
        FBuffer.erase(0, FAt);
        FAt = 0;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::size_t>(bytes, 1 << 16), FEnd - FOffset));
        if (want > 0) {
            const std::size_t had = FBuffer.size();
            FBuffer.resize(had + want);
            if (std::fseek(FFile, static_cast<long>(FOffset), SEEK_SET) != 0 ||
                std::fread(FBuffer.data() + had, 1, want, FFile) != want)
                throw EDbError("Can not read the temporary file of the index entries.");
            FOffset += want;
        }
        return FBuffer.size() >= bytes;
    }
    std::FILE* FFile;
    std::uint64_t FOffset;
    std::uint64_t FEnd;
    std::string FBuffer;
    std::size_t FAt = 0;
};

} // namespace

void TMdbIndexWriter::ForEachSorted(
    const std::function<void(std::string_view, std::uint32_t, bool)>& visit) {
    if (FRuns.empty()) {
        SortMemory();
        for (const auto& entry : FEntries)
            visit(Key(entry), entry.Row, (entry.Length & kExempt) != 0);
        return;
    }
    Spill();
    std::vector<std::unique_ptr<TRunReader>> readers;
    for (const auto& run : FRuns) {
        readers.push_back(std::make_unique<TRunReader>(FSpill, run.Offset, run.End));
        if (!readers.back()->Next())
            readers.pop_back();
    }
    // The run whose current entry comes first, found by a heap over the runs.
    auto after = [](const std::unique_ptr<TRunReader>& a, const std::unique_ptr<TRunReader>& b) {
        const int order = a->Key.compare(b->Key);
        return order != 0 ? order > 0 : a->Row > b->Row;
    };
    std::make_heap(readers.begin(), readers.end(), after);
    while (!readers.empty()) {
        std::pop_heap(readers.begin(), readers.end(), after);
        TRunReader& first = *readers.back();
        visit(first.Key, first.Row, first.Exempt);
        if (first.Next())
            std::push_heap(readers.begin(), readers.end(), after);
        else
            readers.pop_back();
    }
}

void TMdbIndexWriter::Clear() {
    std::string().swap(FKeys);
    std::vector<TEntry>().swap(FEntries);
    if (FSpill)
        std::fclose(FSpill);
    FSpill = nullptr;
    FSpilled = 0;
    FRuns.clear();
}

std::uint32_t TMdbIndexWriter::Write(TMdbPageSink& file, std::uint32_t tdefPage,
                                     std::vector<std::uint32_t>& pages, bool& repeated) {
    FDistinct = 0;
    repeated = false;
    TLevel leaves(file, tdefPage, true, pages);
    std::string previous;
    bool first = true;
    ForEachSorted([&](std::string_view key, std::uint32_t row, bool exempt) {
        // Keys with a NULL differ from keys without one, so equal keys agree on exemption.
        if (first || key != previous) {
            ++FDistinct;
            previous.assign(key);
        } else if (!exempt) {
            repeated = true;
        }
        first = false;
        if (key.size() + 4 > kMdbIndexCapacity / 2)
            throw EDbError("An index key is too long to be stored.");
        leaves.Add(key, row, key.size() + 4);
    });
    leaves.Finish();
    Clear();
    std::vector<std::pair<std::string, std::uint32_t>> below = leaves.Pages();
    while (below.size() > 1) {
        TLevel nodes(file, tdefPage, false, pages);
        for (const auto& [last, page] : below)
            nodes.Add(last, page, last.size());
        nodes.Finish();
        below = nodes.Pages();
    }
    return below.front().second;
}

} // namespace tabulex
