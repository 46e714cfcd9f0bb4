/*
 * Reads and writes compound files, the sector-based container that holds a workbook's streams. The
 * reader checks the header, loads the FAT through the header's and the DIFAT's sector lists, walks
 * the directory trees into a flat Entries list, and maps the mini stream. It then serves streams
 * as TCompoundFileStream objects holding the file offsets of their sectors, read through a shared
 * file source. The writer sends large streams to the file sector by sector as they arrive and
 * gathers small ones in the mini stream. Close then appends the mini stream, mini FAT, directory,
 * FAT and DIFAT and seeks back to fill in the header. BeginStorage/EndStorage and
 * BeginStream/Write/EndStream must nest, with Close last; a writer destroyed without a successful
 * Close removes its file.
 */
#include "workbook/xls/CompoundFile.h"

#include "platform/LittleEndian.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulex {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Highest number a regular sector may have; the values above it are the markers that follow.
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
// Same value as kFree, but used for an absent left, right or child link in the directory.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kHeaderDifat = 109;
constexpr std::uint32_t kEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
// Streams smaller than this live in the mini stream; the reader insists the header states the same
// value.
constexpr std::uint64_t kMiniCutoff = 4096;
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;
// Deeper nesting than this is no real file's; it only feeds a runaway recursion.
constexpr int kMaxDepth = 64;

// A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600.
std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c); // a lone surrogate becomes U+FFFD
    }
    return out;
}

// The inverse of Utf16ToUtf8: code points from 0x10000 become a surrogate pair, 0x1F600 giving
// D83D DE00; NextCodePoint advances i.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

//! The upper case the container orders names by: letters of the Latin ranges only, which
//! covers every name Excel and VBA give their streams.
char16_t UpperUnit(char16_t c) {
    // ASCII a..z and Latin-1 U+00E0..U+00FE (but not U+00F7) move down by 0x20; U+00FF maps to
    // U+0178.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    return c;
}

//! Directory order: shorter names first, then by upper-cased code units.
bool NameLess(const std::u16string& a, const std::u16string& b) {
    // Length is compared first, so "B" sorts before "AA"; two names for which neither is less are
    // equal apart from the case UpperUnit folds.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = UpperUnit(a[i]), y = UpperUnit(b[i]);
        if (x != y)
            return x < y;
    }
    return false;
}

bool Skipped(const std::vector<std::string>& skip, const std::string& name) {
    // A match is case-insensitive, by SameText, against any listed name.
    return std::any_of(skip.begin(), skip.end(),
                       [&](const std::string& s) { return SameText(s, name); });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading

struct TCompoundFileSource {
    // Shared through shared_ptr by the reader and every stream it opens, so streams stay readable
    // after the reader is gone and the descriptor closes with its last owner.
    std::string Path;
    int Fd = -1;
    std::uint64_t FileSize = 0;

    ~TCompoundFileSource() {
        if (Fd >= 0)
            ::close(Fd);
    }
    [[noreturn]] void Damaged(const std::string& what) const {
        throw EWorkbookDamaged("The file \"" + Path + "\" is damaged: " + what);
    }
    // pread takes an explicit offset, so reads do not depend on a shared file position; short
    // reads loop, EINTR retries, and end of file before length bytes is reported as damage, not as
    // an I/O error.
    void Read(std::uint64_t at, std::size_t length, void* out) const {
        auto* p = static_cast<char*>(out);
        while (length > 0) {
            ssize_t got = ::pread(Fd, p, length, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw EWorkbookFileError("Cannot read the file \"" + Path +
                                         "\": " + std::strerror(errno));
            if (got == 0)
                Damaged("the file is cut short");
            p += got;
            at += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
    }
};

struct TCompoundFileReader::TState {
    struct TEntry {
        std::string Name;
        std::uint8_t Type = 0;
        std::array<std::uint8_t, 16> ClassId{};
        std::uint32_t StateBits = 0;
        std::uint32_t Start = 0;
        std::uint64_t Size = 0;
        // Children hold positions in Entries, not directory ids.
        std::vector<std::size_t> Children; // indexes into Entries, in directory order
    };

    std::shared_ptr<TCompoundFileSource> Source;
    std::uint32_t SectorSize = 512;
    int Version = 3;
    // A partial last sector counts as a whole one; the count is capped at kMaxRegular + 1 so every
    // regular sector number is below it.
    std::uint32_t SectorCount = 0; // sectors the file holds after the header
    std::vector<std::uint32_t> Fat;
    std::vector<std::uint32_t> MiniFat;
    // One entry per regular sector of the mini stream, so mini byte at lies at MiniStream[at /
    // SectorSize] + at % SectorSize.
    std::vector<std::uint64_t> MiniStream; // file offsets of the mini stream's sectors
    std::uint64_t MiniStreamSize = 0;
    std::vector<std::uint32_t> DirSectors;
    // Every slot of every directory sector counts, used or not; valid ids are below this.
    std::uint64_t DirCount = 0;
    std::vector<TEntry> Entries; // the root first, then every entry reachable from it

    [[noreturn]] void Damaged(const std::string& what) const { Source->Damaged(what); }

    std::uint64_t Offset(std::uint32_t sector) const {
        // The header fills the first sector-sized slot, so with 512-byte sectors sector 0 starts
        // at 512 and sector 3 at 2048; with 4096-byte sectors the header slot is 4096 bytes.
        return static_cast<std::uint64_t>(sector + 1) * SectorSize;
    }

    //! Follows a chain of sectors through the FAT. With a wanted count, stops there and
    //! fails when the chain ends sooner; otherwise runs to the end of the chain.
    std::vector<std::uint32_t> Chain(std::uint32_t start, const char* what,
                                     std::uint64_t wanted = UINT64_MAX) const {
        // The SectorCount bound rejects markers (free, FAT, DIFAT) as well as numbers past the
        // file, and seen rejects loops. With wanted given, the end marker before that many sectors
        // is damage; without it, the end marker stops the walk.
        std::vector<std::uint32_t> sectors;
        if (wanted != UINT64_MAX && wanted > SectorCount)
            Damaged(std::string(what) + " is larger than the file");
        std::vector<bool> seen(SectorCount, false);
        std::uint32_t sector = start;
        while (sectors.size() < wanted) {
            if (sector == kEndOfChain && wanted == UINT64_MAX)
                break;
            if (sector == kEndOfChain)
                Damaged(std::string(what) + " is shorter than its size");
            if (sector >= SectorCount || sector >= Fat.size())
                Damaged(std::string(what) + " points to sector " + std::to_string(sector) +
                        ", outside the file");
            if (seen[sector])
                Damaged(std::string(what) + " runs in a loop");
            seen[sector] = true;
            sectors.push_back(sector);
            sector = Fat[sector];
        }
        return sectors;
    }

    std::vector<std::uint32_t> MiniChain(std::uint32_t start, std::uint64_t wanted) const {
        // Mini sectors are bounded by both the mini FAT's length and the whole mini sectors the
        // mini stream holds: a 640-byte mini stream gives at most 10. Any marker, end of chain
        // included, is at least count, so a chain must reach wanted exactly.
        std::uint64_t count =
            std::min<std::uint64_t>(MiniFat.size(), MiniStreamSize / kMiniSectorSize);
        if (wanted > count)
            Damaged("a small stream is larger than the mini stream");
        std::vector<std::uint32_t> sectors;
        std::vector<bool> seen(count, false);
        std::uint32_t sector = start;
        while (sectors.size() < wanted) {
            if (sector >= count)
                Damaged(sector == kEndOfChain ? "a small stream is shorter than its size"
                                              : "a small stream points outside the mini stream");
            if (seen[sector])
                Damaged("a small stream runs in a loop");
            seen[sector] = true;
            sectors.push_back(sector);
            sector = MiniFat[sector];
        }
        return sectors;
    }

    void ReadHeader();
    void ReadFat(const std::uint8_t* header);
    void ReadDirectory();
    TEntry ReadEntry(std::uint64_t id, std::vector<std::uint8_t>& cache,
                     std::uint64_t& cached) const;
    void ReadMiniStream(const std::uint8_t* header);
    std::unique_ptr<TCompoundFileStream> Open(const TEntry& entry) const;
    void Copy(const TEntry& storage, TCompoundFileWriter& writer,
              const std::vector<std::string>* skip) const;
};

// The order matters: SectorSize must be set before ReadFat, the FAT loaded before ReadDirectory
// follows chains, and the root entry read before ReadMiniStream. A short file or a wrong signature
// means not a compound file; anything else wrong is damage.
void TCompoundFileReader::TState::ReadHeader() {
    const std::string& path = Source->Path;
    std::uint8_t header[kHeaderSize];
    if (Source->FileSize < kHeaderSize)
        throw EWorkbookNotExcel("The file \"" + path + "\" is not a compound file");
    Source->Read(0, kHeaderSize, header);
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0)
        throw EWorkbookNotExcel("The file \"" + path + "\" is not a compound file");
    Version = LoadLe16(header + 26);
    std::uint16_t shift = LoadLe16(header + 30);
    if (Version != 3 && Version != 4)
        Damaged("its version " + std::to_string(Version) + " is unknown");
    // Version 3 needs shift 9 (512-byte sectors) and version 4 shift 12 (4096-byte sectors).
    if (shift != (Version == 3 ? 9 : 12))
        Damaged("its sector size does not match its version");
    if (LoadLe16(header + 28) != 0xFFFE)
        Damaged("its byte order mark is wrong");
    if (LoadLe16(header + 32) != 6 || LoadLe32(header + 56) != kMiniCutoff)
        Damaged("its mini stream settings are wrong");
    SectorSize = 1u << shift;
    if (Source->FileSize < SectorSize)
        Damaged("the file is cut short");
    // Sectors after the header, rounding up: a 2600-byte file with 512-byte sectors gives (2088 +
    // 511) / 512 = 5, the last holding 40 bytes.
    std::uint64_t sectors = (Source->FileSize - SectorSize + SectorSize - 1) / SectorSize;
    SectorCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegular + 1ull));
    ReadFat(header);
    ReadDirectory();
    ReadMiniStream(header);
}

void TCompoundFileReader::TState::ReadFat(const std::uint8_t* header) {
    // The FAT sector count, the first DIFAT sector and the DIFAT sector count, read from the
    // header.
    std::uint32_t fatCount = LoadLe32(header + 44);
    std::uint32_t difatStart = LoadLe32(header + 68);
    std::uint32_t difatCount = LoadLe32(header + 72);
    if (fatCount > SectorCount || difatCount > SectorCount)
        Damaged("its header counts more sectors than the file holds");
    std::uint32_t perSector = SectorSize / 4;
    // Only as many FAT sectors as it takes to describe the file's own sectors matter.
    std::uint32_t needed =
        std::min<std::uint32_t>(fatCount, (SectorCount + perSector - 1) / perSector);
    std::vector<std::uint32_t> fatSectors;
    // The header lists up to 109 FAT sector numbers itself.
    for (std::uint32_t i = 0; i < kHeaderDifat && fatSectors.size() < needed; ++i)
        fatSectors.push_back(LoadLe32(header + 76 + 4 * i));
    std::vector<bool> seen(SectorCount, false);
    std::vector<std::uint8_t> block(SectorSize);
    std::uint32_t difat = difatStart;
    while (fatSectors.size() < needed) {
        if (difat >= SectorCount)
            Damaged("its FAT is incomplete (a DIFAT sector is outside the file)");
        if (seen[difat])
            Damaged("its DIFAT runs in a loop");
        seen[difat] = true;
        Source->Read(Offset(difat), SectorSize, block.data());
        // Each DIFAT sector holds perSector - 1 FAT sector numbers, and its last four bytes name
        // the next DIFAT sector.
        for (std::uint32_t i = 0; i + 1 < perSector && fatSectors.size() < needed; ++i)
            fatSectors.push_back(LoadLe32(block.data() + 4 * i));
        difat = LoadLe32(block.data() + SectorSize - 4);
    }
    Fat.reserve(static_cast<std::size_t>(fatSectors.size()) * perSector);
    for (std::uint32_t sector : fatSectors) {
        if (sector >= SectorCount)
            Damaged("a FAT sector is outside the file");
        Source->Read(Offset(sector), SectorSize, block.data());
        for (std::uint32_t i = 0; i < perSector; ++i)
            Fat.push_back(LoadLe32(block.data() + 4 * i));
    }
    // Entries past the file's last sector are dropped, so the Fat.size() test in Chain also keeps
    // chains inside the file.
    if (Fat.size() > SectorCount)
        Fat.resize(SectorCount);
}

// cache holds one directory sector and cached its index in DirSectors, shared with ReadDirectory's
// links so entries in the same sector cost one read; id must be below DirCount. The name stops at
// the first zero and at 32 units, so a wrong length field cannot read past the name area. Size is
// 32-bit in version 3 and 64-bit in version 4.
TCompoundFileReader::TState::TEntry
TCompoundFileReader::TState::ReadEntry(std::uint64_t id, std::vector<std::uint8_t>& cache,
                                       std::uint64_t& cached) const {
    std::uint32_t perSector = SectorSize / kEntrySize;
    std::uint64_t index = id / perSector;
    if (cached != index) {
        Source->Read(Offset(DirSectors[index]), SectorSize, cache.data());
        cached = index;
    }
    const std::uint8_t* p = cache.data() + (id % perSector) * kEntrySize;
    TEntry entry;
    std::size_t units = std::min<std::size_t>(LoadLe16(p + 64) / 2, 32);
    std::u16string name;
    for (std::size_t i = 0; i < units && LoadLe16(p + 2 * i) != 0; ++i)
        name += static_cast<char16_t>(LoadLe16(p + 2 * i));
    entry.Name = Utf16ToUtf8(name);
    entry.Type = p[66];
    std::copy_n(p + 80, 16, entry.ClassId.begin());
    entry.StateBits = LoadLe32(p + 96);
    entry.Start = LoadLe32(p + 116);
    entry.Size = Version == 3 ? LoadLe32(p + 120) : LoadLe64(p + 120);
    return entry;
}

// The header is read again for the directory's first sector. Storages come off a stack, so the
// last storage found is listed next. Each storage's children come out by an in-order walk of its
// tree, which gives them in tree order. seen marks every id once, so an entry reached a second
// time, from any storage, counts as a loop.
void TCompoundFileReader::TState::ReadDirectory() {
    std::vector<std::uint8_t> header(kHeaderSize);
    Source->Read(0, kHeaderSize, header.data());
    DirSectors = Chain(LoadLe32(header.data() + 48), "its directory");
    DirCount = static_cast<std::uint64_t>(DirSectors.size()) * (SectorSize / kEntrySize);
    if (DirCount == 0)
        Damaged("its directory is empty");
    std::vector<std::uint8_t> cache(SectorSize);
    std::uint64_t cached = UINT64_MAX;
    // Reads an entry's left, right and child ids into out, through the same one-sector cache as
    // ReadEntry.
    auto links = [&](std::uint64_t id, std::uint32_t out[3]) {
        std::uint32_t perSector = SectorSize / kEntrySize;
        if (cached != id / perSector) {
            Source->Read(Offset(DirSectors[id / perSector]), SectorSize, cache.data());
            cached = id / perSector;
        }
        const std::uint8_t* p = cache.data() + (id % perSector) * kEntrySize;
        out[0] = LoadLe32(p + 68);
        out[1] = LoadLe32(p + 72);
        out[2] = LoadLe32(p + 76);
    };
    Entries.push_back(ReadEntry(0, cache, cached));
    if (Entries[0].Type != kRoot)
        Damaged("its first directory entry is not the root");
    std::vector<bool> seen(DirCount, false);
    seen[0] = true;
    // Storages still to list: entry index, directory id, depth.
    struct TPending {
        std::size_t Index;
        std::uint64_t Id;
        int Depth;
    };
    std::vector<TPending> storages{{0, 0, 0}};
    while (!storages.empty()) {
        TPending storage = storages.back();
        storages.pop_back();
        // Depth grows by one per nested storage; this also bounds the recursion of Copy over
        // Entries.
        if (storage.Depth > kMaxDepth)
            Damaged("its storages are nested too deeply");
        std::uint32_t link[3];
        links(storage.Id, link);
        // In-order walk of the storage's tree of children, without recursion.
        std::vector<std::uint64_t> stack;
        // The storage's child link is the root of its children's tree.
        std::uint32_t node = link[2];
        while (node != kNoEntry || !stack.empty()) {
            while (node != kNoEntry) {
                if (node >= DirCount)
                    Damaged("a directory entry points outside the directory");
                if (seen[node])
                    Damaged("its directory entries are linked in a loop");
                seen[node] = true;
                stack.push_back(node);
                links(node, link);
                // Descend left until the link is empty, stacking every node on the way.
                node = link[0];
            }
            std::uint64_t id = stack.back();
            stack.pop_back();
            TEntry entry = ReadEntry(id, cache, cached);
            if (entry.Type != kStorage && entry.Type != kStream)
                Damaged("a directory entry has the unknown type " + std::to_string(entry.Type));
            Entries.push_back(std::move(entry));
            // The child's position in Entries is recorded, so Children follows this walk order.
            Entries[storage.Index].Children.push_back(Entries.size() - 1);
            if (Entries.back().Type == kStorage)
                storages.push_back({Entries.size() - 1, id, storage.Depth + 1});
            // link was overwritten while descending, so the popped entry's links are read again
            // before going right.
            links(id, link);
            node = link[1];
        }
    }
}

// The root entry's start and size place the mini stream in regular sectors. With size zero there
// is no mini stream, MiniChain's count is zero, and any small stream fails to open.
void TCompoundFileReader::TState::ReadMiniStream(const std::uint8_t* header) {
    const TEntry& root = Entries[0];
    std::uint64_t sectors = root.Size / SectorSize + (root.Size % SectorSize != 0);
    if (root.Size == 0)
        return;
    std::vector<std::uint32_t> chain = Chain(root.Start, "its mini stream", sectors);
    for (std::uint32_t sector : chain)
        MiniStream.push_back(Offset(sector));
    MiniStreamSize = root.Size;
    std::vector<std::uint32_t> fatChain = Chain(LoadLe32(header + 60), "its mini FAT");
    std::vector<std::uint8_t> block(SectorSize);
    // The mini FAT is read only as far as the mini stream needs: a 3000-byte mini stream holds 46
    // mini sectors, so one 128-entry mini FAT sector is enough and later ones are skipped.
    std::uint64_t limit = MiniStreamSize / kMiniSectorSize;
    for (std::uint32_t sector : fatChain) {
        if (MiniFat.size() >= limit)
            break;
        Source->Read(Offset(sector), SectorSize, block.data());
        for (std::uint32_t i = 0; i < SectorSize / 4; ++i)
            MiniFat.push_back(LoadLe32(block.data() + 4 * i));
    }
}

// Size zero gives an empty stream. kMiniCutoff or more goes through the FAT with sector-sized
// units. Anything smaller goes through the mini FAT with 64-byte units.
std::unique_ptr<TCompoundFileStream> TCompoundFileReader::TState::Open(const TEntry& entry) const {
    std::vector<std::uint64_t> units;
    if (entry.Size == 0)
        return std::make_unique<TCompoundFileStream>(Source, 0, SectorSize, std::move(units));
    if (entry.Size >= kMiniCutoff) {
        std::uint64_t count = entry.Size / SectorSize + (entry.Size % SectorSize != 0);
        for (std::uint32_t sector : Chain(entry.Start, "a stream", count))
            units.push_back(Offset(sector));
        return std::make_unique<TCompoundFileStream>(Source, entry.Size, SectorSize,
                                                     std::move(units));
    }
    std::uint64_t count = (entry.Size + kMiniSectorSize - 1) / kMiniSectorSize;
    for (std::uint32_t mini : MiniChain(entry.Start, count)) {
        std::uint64_t at = static_cast<std::uint64_t>(mini) * kMiniSectorSize;
        // With 512-byte sectors, mini sector 9 is mini-stream byte 576, so its offset is
        // MiniStream[1] + 64; count's bound keeps at inside the mini stream.
        units.push_back(MiniStream[at / SectorSize] + at % SectorSize);
    }
    return std::make_unique<TCompoundFileStream>(Source, entry.Size, kMiniSectorSize,
                                                 std::move(units));
}

// skip applies only at the level it is passed to; nested storages are copied whole. Streams are
// copied through one buffer in chunks of at most 1 MiB, children in the order they were read.
void TCompoundFileReader::TState::Copy(const TEntry& storage, TCompoundFileWriter& writer,
                                       const std::vector<std::string>* skip) const {
    std::string chunk;
    for (std::size_t index : storage.Children) {
        const TEntry& entry = Entries[index];
        if (skip && Skipped(*skip, entry.Name))
            continue;
        if (entry.Type == kStorage) {
            writer.BeginStorage(entry.Name, entry.ClassId, entry.StateBits);
            Copy(entry, writer, nullptr);
            writer.EndStorage();
            continue;
        }
        std::unique_ptr<TCompoundFileStream> stream = Open(entry);
        writer.BeginStream(entry.Name);
        // at advances by the chunk size set in this same iteration.
        for (std::uint64_t at = 0; at < stream->Size(); at += chunk.size()) {
            chunk.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(stream->Size() - at, 1 << 20)));
            stream->ReadAt(at, chunk.size(), chunk.data());
            writer.Write(chunk);
        }
        writer.EndStream();
    }
}

// units holds the file offset of each unitSize-byte piece of the stream, in stream order.
TCompoundFileStream::TCompoundFileStream(std::shared_ptr<TCompoundFileSource> source,
                                         std::uint64_t size, std::uint32_t unitSize,
                                         std::vector<std::uint64_t> units)
    : FSource(std::move(source)), FSize(size), FUnitSize(unitSize), FUnits(std::move(units)) {}

TCompoundFileStream::~TCompoundFileStream() = default;

void TCompoundFileStream::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
    // A read reaching past the stream's size is reported as damage; a zero-length read at the end
    // is allowed.
    if (offset > FSize || length > FSize - offset)
        FSource->Damaged("a stream is shorter than it says");
    while (length > 0) {
        std::uint64_t unit = offset / FUnitSize;
        std::uint64_t within = offset % FUnitSize;
        // Units that lie one after the other in the file are read at once.
        std::uint64_t last = unit;
        std::uint64_t span = FUnitSize - within;
        // Units at 1024, 1536 and 2048 with 512-byte units are merged into one 1536-byte read when
        // the caller wants that much.
        while (span < length && last + 1 < FUnits.size() &&
               FUnits[last + 1] == FUnits[last] + FUnitSize) {
            ++last;
            span += FUnitSize;
        }
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(span, length));
        FSource->Read(FUnits[unit] + within, take, out);
        out += take;
        offset += take;
        length -= take;
    }
}

// Only regular files are accepted. If the header proves bad, the throw destroys the state, and the
// source's destructor closes the descriptor.
TCompoundFileReader::TCompoundFileReader(const std::filesystem::path& path)
    : F(std::make_unique<TState>()) {
    F->Source = std::make_shared<TCompoundFileSource>();
    F->Source->Path = path.string();
    F->Source->Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (F->Source->Fd < 0)
        throw EWorkbookFileError("Cannot open the file \"" + path.string() +
                                 "\": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(F->Source->Fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw EWorkbookNotExcel("The file \"" + path.string() + "\" is not a compound file");
    F->Source->FileSize = static_cast<std::uint64_t>(info.st_size);
    F->ReadHeader();
}

TCompoundFileReader::~TCompoundFileReader() = default;

// Only the root's direct children, in the order the directory walk found them.
std::vector<std::string> TCompoundFileReader::RootNames() const {
    std::vector<std::string> names;
    for (std::size_t index : F->Entries[0].Children)
        names.push_back(F->Entries[index].Name);
    return names;
}

// Names match case-insensitively; a storage with that name gives nullptr, just as a missing name
// does. Each call makes a new stream object.
std::unique_ptr<TCompoundFileStream> TCompoundFileReader::OpenStream(std::string_view name) {
    for (std::size_t index : F->Entries[0].Children) {
        const TState::TEntry& entry = F->Entries[index];
        if (SameText(entry.Name, name))
            return entry.Type == kStream ? F->Open(entry) : nullptr;
    }
    return nullptr;
}

std::array<std::uint8_t, 16> TCompoundFileReader::RootClassId() const {
    return F->Entries[0].ClassId;
}

// Names in skip are compared case-insensitively and only against the root's direct children.
void TCompoundFileReader::CopyEntries(TCompoundFileWriter& writer,
                                      const std::vector<std::string>& skip) {
    F->Copy(F->Entries[0], writer, &skip);
}

// ---------------------------------------------------------------------------------------------
// Writing

struct TCompoundFileWriter::TState {
    // Children holds indexes into Nodes in the order they were added; LinkTrees builds Left, Right
    // and Child from them at the end.
    struct TNode {
        std::u16string Name;
        std::uint8_t Type = kStream;
        std::array<std::uint8_t, 16> ClassId{};
        std::uint32_t StateBits = 0;
        std::uint32_t Start = kEndOfChain;
        std::uint64_t Size = 0;
        std::vector<std::size_t> Children;
        std::uint32_t Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
        bool Red = false;

        static TNode Named(std::u16string name, std::uint8_t type) {
            TNode node;
            node.Name = std::move(name);
            node.Type = type;
            return node;
        }
    };

    std::filesystem::path Path;
    FILE* File = nullptr;
    // A sector's number is its position here, since sectors are appended to the file in order
    // after the 512-byte header.
    std::vector<std::uint32_t> Fat;     // one entry per sector written so far
    std::vector<std::uint32_t> MiniFat; // one entry per mini sector
    std::string Mini;                   // the mini stream
    // A node's index is its directory id, because Directory writes Nodes in order; index 0 is the
    // root.
    std::vector<TNode> Nodes{TNode::Named(u"Root Entry", kRoot)};
    // While a stream is open its node is on top too, which Write and EndStream rely on.
    std::vector<std::size_t> Open{0}; // the storages being written, innermost last
    bool InStream = false;
    std::string Head;                 // a stream's first bytes, until its size is known
    // Chain links the next sectors of the open large stream onto this one.
    std::uint32_t Last = kEndOfChain; // the stream's last sector so far
    // Set only after Close succeeds; otherwise the destructor deletes the file.
    bool Closed = false;

    [[noreturn]] void Failed() const {
        throw EWorkbookFileError("Cannot write file \"" + Path.string() + "\"");
    }
    void Put(const void* bytes, std::size_t length) {
        if (length > 0 && std::fwrite(bytes, 1, length, File) != length)
            Failed();
    }
    //! Appends bytes as sectors (the last one padded) chained after `last`; gives the first.
    std::uint32_t PutSectors(std::string_view bytes, std::uint32_t last) {
        // Sectors are always 512 bytes, each numbered by Fat.size() as it is written; empty bytes
        // write nothing and return kEndOfChain. Setting Last lets a stream written in several
        // pieces keep one chain.
        std::uint32_t first = kEndOfChain;
        for (std::size_t at = 0; at < bytes.size(); at += 512) {
            auto sector = static_cast<std::uint32_t>(Fat.size());
            if (sector > kMaxRegular - 1)
                throw EWorkbookTooLarge("The file \"" + Path.string() +
                                        "\" would be larger than a compound file can be");
            Fat.push_back(kEndOfChain);
            if (last != kEndOfChain)
                Fat[last] = sector;
            if (first == kEndOfChain)
                first = sector;
            last = sector;
        }
        Put(bytes.data(), bytes.size());
        static const char zeros[512] = {};
        // Pads to a whole sector: 700 bytes get 324 zero bytes.
        Put(zeros, (512 - bytes.size() % 512) % 512);
        Last = last;
        return first;
    }
    //! Appends bytes to the chain of a large stream.
    void Chain(TNode& node, std::string_view bytes) {
        std::uint32_t first = PutSectors(bytes, Last);
        if (node.Start == kEndOfChain)
            node.Start = first;
    }
    std::size_t AddNode(std::string_view name, std::uint8_t type) {
        if (InStream)
            throw std::logic_error("A compound file stream is still open");
        std::u16string wide = Utf8ToUtf16(name);
        if (wide.empty() || wide.size() > 31 ||
            wide.find_first_of(u"/\\:!") != std::u16string::npos)
            throw EWorkbookError("The name \"" + std::string(name) +
                                 "\" cannot be given to an entry of a compound file");
        TNode& parent = Nodes[Open.back()];
        for (std::size_t index : parent.Children)
            if (!NameLess(Nodes[index].Name, wide) && !NameLess(wide, Nodes[index].Name))
                throw EWorkbookError("The compound file already holds an entry named \"" +
                                     std::string(name) + "\"");
        Nodes.push_back(TNode::Named(wide, type));
        Nodes[Open.back()].Children.push_back(Nodes.size() - 1);
        return Nodes.size() - 1;
    }
    std::uint32_t BuildTree(std::vector<std::size_t>& sorted, std::size_t from, std::size_t to,
                            int depth, int redDepth);
    void LinkTrees();
    std::string Directory() const;
    void Finish();
};

// Builds a balanced tree from sorted[from, to). With five children the middle one is the black
// root, the next level is black, and the two nodes on depth 2 are red.
std::uint32_t TCompoundFileWriter::TState::BuildTree(std::vector<std::size_t>& sorted,
                                                     std::size_t from, std::size_t to, int depth,
                                                     int redDepth) {
    if (from >= to)
        return kNoEntry;
    std::size_t middle = from + (to - from) / 2;
    TNode& node = Nodes[sorted[middle]];
    // Splitting at the middle puts every empty link at depth redDepth or one below; nodes
    // on the deepest level turn red so that every path counts the same black nodes.
    node.Red = depth >= redDepth;
    node.Left = BuildTree(sorted, from, middle, depth + 1, redDepth);
    Nodes[sorted[middle]].Right = BuildTree(sorted, middle + 1, to, depth + 1, redDepth);
    return static_cast<std::uint32_t>(sorted[middle]);
}

// Children are sorted with NameLess. redDepth is the smallest d with 2^(d+1) - 1 above n: 1 for
// one child, 2 for five, 3 for seven, so a full tree stays all black.
void TCompoundFileWriter::TState::LinkTrees() {
    for (std::size_t self = 0; self < Nodes.size(); ++self) {
        if (Nodes[self].Children.empty())
            continue;
        std::vector<std::size_t> sorted = Nodes[self].Children;
        std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return NameLess(Nodes[a].Name, Nodes[b].Name);
        });
        int redDepth = 0;
        while ((std::size_t{2} << redDepth) - 1 <= sorted.size())
            ++redDepth;
        std::uint32_t root = BuildTree(sorted, 0, sorted.size(), 0, redDepth);
        Nodes[self].Child = root;
    }
}

// Entries are padded to a multiple of four because a 512-byte sector holds four 128-byte entries;
// padding slots stay zero with every link set to kNoEntry.
std::string TCompoundFileWriter::TState::Directory() const {
    std::size_t count = (Nodes.size() + 3) / 4 * 4;
    std::string bytes(count * kEntrySize, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        auto* p = reinterpret_cast<std::uint8_t*>(bytes.data() + i * kEntrySize);
        StoreLe32(p + 68, kNoEntry);
        StoreLe32(p + 72, kNoEntry);
        StoreLe32(p + 76, kNoEntry);
        if (i >= Nodes.size())
            continue;
        const TNode& node = Nodes[i];
        for (std::size_t k = 0; k < node.Name.size(); ++k)
            StoreLe16(p + 2 * k, node.Name[k]);
        // The name length counts the terminating zero, in bytes: an 8-unit name gives 18.
        StoreLe16(p + 64, static_cast<std::uint32_t>((node.Name.size() + 1) * 2));
        p[66] = node.Type;
        // Colour byte: 0 for red, 1 for black.
        p[67] = node.Red ? 0 : 1;
        StoreLe32(p + 68, node.Left);
        StoreLe32(p + 72, node.Right);
        StoreLe32(p + 76, node.Child);
        std::copy(node.ClassId.begin(), node.ClassId.end(), p + 80);
        StoreLe32(p + 96, node.StateBits);
        // Storages are written with start and size zero.
        StoreLe32(p + 116, node.Type == kStorage ? 0 : node.Start);
        StoreLe64(p + 120, node.Type == kStorage ? 0 : node.Size);
    }
    return bytes;
}

// The mini stream, mini FAT, directory, FAT and DIFAT are appended in that order after the stream
// data, so no sector already numbered moves.
void TCompoundFileWriter::TState::Finish() {
    if (InStream || Open.size() > 1)
        throw std::logic_error("A compound file stream or storage is still open");
    TNode& root = Nodes[0];
    if (!Mini.empty()) {
        root.Start = PutSectors(Mini, kEndOfChain);
        root.Size = Mini.size();
    }
    std::uint32_t miniFatStart = kEndOfChain;
    std::uint32_t miniFatCount = 0;
    if (!MiniFat.empty()) {
        std::string bytes(MiniFat.size() * 4, '\0');
        for (std::size_t i = 0; i < MiniFat.size(); ++i)
            StoreLe32(reinterpret_cast<std::uint8_t*>(bytes.data() + 4 * i), MiniFat[i]);
        // Padding with 0xFF bytes makes unused mini FAT entries read as kFree.
        bytes.resize((bytes.size() + 511) / 512 * 512, '\xFF');
        miniFatStart = PutSectors(bytes, kEndOfChain);
        miniFatCount = static_cast<std::uint32_t>(bytes.size() / 512);
    }
    LinkTrees();
    std::uint32_t dirStart = PutSectors(Directory(), kEndOfChain);

    // The FAT must also describe its own sectors and those of the DIFAT.
    std::uint64_t data = Fat.size();
    std::uint64_t fatCount = 0, difatCount = 0;
    while (true) {
        // Repeated until stable, since the FAT must also cover its own and the DIFAT's sectors.
        // With 1000 data sectors: 1127 / 128 = 8 FAT sectors, then 1135 / 128 = 8 again, no DIFAT.
        // Each DIFAT sector lists 127 FAT sectors beyond the header's 109.
        std::uint64_t fat = (data + fatCount + difatCount + 127) / 128;
        std::uint64_t difat = fat > kHeaderDifat ? (fat - kHeaderDifat + 126) / 127 : 0;
        if (fat == fatCount && difat == difatCount)
            break;
        fatCount = fat;
        difatCount = difat;
    }
    if (data + fatCount + difatCount > kMaxRegular)
        throw EWorkbookTooLarge("The file \"" + Path.string() +
                                "\" would be larger than a compound file can be");
    auto fatStart = static_cast<std::uint32_t>(data);
    auto difatStart = static_cast<std::uint32_t>(data + fatCount);
    // FAT and DIFAT sectors are marked in the table, which is then padded with kFree to whole FAT
    // sectors.
    Fat.insert(Fat.end(), fatCount, kFatSector);
    Fat.insert(Fat.end(), difatCount, kDifatSector);
    Fat.resize(fatCount * 128, kFree);
    std::vector<std::uint8_t> block(512);
    // FAT sectors are written first, at fatStart right after the directory, and the DIFAT sectors
    // follow at difatStart.
    for (std::uint64_t s = 0; s < fatCount; ++s) {
        for (std::uint32_t i = 0; i < 128; ++i)
            StoreLe32(block.data() + 4 * i, Fat[s * 128 + i]);
        Put(block.data(), block.size());
    }
    std::uint8_t header[kHeaderSize] = {};
    std::copy(std::begin(kSignature), std::end(kSignature), header);
    // The writer always makes version 3 files with 512-byte sectors (shift 9).
    StoreLe16(header + 24, 0x3E);
    StoreLe16(header + 26, 3);
    StoreLe16(header + 28, 0xFFFE);
    StoreLe16(header + 30, 9);
    StoreLe16(header + 32, 6);
    StoreLe32(header + 44, static_cast<std::uint32_t>(fatCount));
    StoreLe32(header + 48, dirStart);
    StoreLe32(header + 56, kMiniCutoff);
    StoreLe32(header + 60, miniFatStart);
    StoreLe32(header + 64, miniFatCount);
    StoreLe32(header + 68, difatCount ? difatStart : kEndOfChain);
    StoreLe32(header + 72, static_cast<std::uint32_t>(difatCount));
    // The header lists the first 109 FAT sectors; unused slots are kFree.
    for (std::uint32_t i = 0; i < kHeaderDifat; ++i)
        StoreLe32(header + 76 + 4 * i, i < fatCount ? fatStart + i : kFree);
    for (std::uint64_t d = 0; d < difatCount; ++d) {
        for (std::uint32_t i = 0; i < 127; ++i) {
            std::uint64_t fat = kHeaderDifat + d * 127 + i;
            StoreLe32(block.data() + 4 * i,
                      fat < fatCount ? fatStart + static_cast<std::uint32_t>(fat) : kFree);
        }
        // Each DIFAT sector ends with the next one's number, the last with kEndOfChain.
        StoreLe32(block.data() + 508, d + 1 < difatCount
                                          ? difatStart + static_cast<std::uint32_t>(d + 1)
                                          : kEndOfChain);
        Put(block.data(), block.size());
    }
    // Back to offset 0 to overwrite the placeholder header written by the constructor.
    if (std::fseek(File, 0, SEEK_SET) != 0)
        Failed();
    Put(header, sizeof header);
}

// "wb" truncates an existing file. The zero header written here is a placeholder, so sector 0
// starts at 512.
TCompoundFileWriter::TCompoundFileWriter(const std::filesystem::path& path)
    : F(std::make_unique<TState>()) {
    F->Path = path;
    F->File = std::fopen(path.c_str(), "wb");
    if (!F->File)
        throw EWorkbookFileError("Cannot create file \"" + path.string() + "\"");
    std::setvbuf(F->File, nullptr, _IOFBF, 1 << 20);
    // The header goes in last, once the layout is known.
    std::uint8_t header[kHeaderSize] = {};
    F->Put(header, sizeof header);
}

// Closes the file if Close did not, and unless Close succeeded tries to remove it, ignoring
// errors.
TCompoundFileWriter::~TCompoundFileWriter() {
    if (F->File)
        std::fclose(F->File);
    if (!F->Closed) {
        std::error_code ec;
        std::filesystem::remove(F->Path, ec);
    }
}

void TCompoundFileWriter::SetRootClassId(const std::array<std::uint8_t, 16>& id) {
    F->Nodes[0].ClassId = id;
}

// The storage stays the parent of new entries until EndStorage.
void TCompoundFileWriter::BeginStorage(std::string_view name,
                                       const std::array<std::uint8_t, 16>& classId,
                                       std::uint32_t stateBits) {
    std::size_t index = F->AddNode(name, kStorage);
    F->Nodes[index].ClassId = classId;
    F->Nodes[index].StateBits = stateBits;
    F->Open.push_back(index);
}

void TCompoundFileWriter::EndStorage() {
    // Only the root left on Open means no storage is open.
    if (F->InStream || F->Open.size() < 2)
        throw std::logic_error("No compound file storage to end");
    F->Open.pop_back();
}

void TCompoundFileWriter::BeginStream(std::string_view name) {
    // The stream's node goes onto Open so Write and EndStream find it at the back; Head and Last
    // are reset for it.
    std::size_t index = F->AddNode(name, kStream);
    F->Open.push_back(index);
    F->InStream = true;
    F->Head.clear();
    F->Last = kEndOfChain;
}

void TCompoundFileWriter::Write(std::string_view bytes) {
    if (!F->InStream)
        throw std::logic_error("No compound file stream is open");
    TState::TNode& node = F->Nodes[F->Open.back()];
    node.Size += bytes.size();
    // Bytes wait in Head until the stream reaches kMiniCutoff, since only then is it known to be a
    // large stream.
    if (node.Size < kMiniCutoff) {
        F->Head.append(bytes);
        return;
    }
    // A large stream: whole sectors go to the file as they come, the rest waits in Head.
    if (!F->Head.empty()) {
        // Head holding 4000 bytes and a 200-byte write: fill is 512 - 416 = 96, Head becomes 4096
        // and goes out as eight sectors, and the remaining 104 bytes become the new Head.
        std::size_t fill = std::min(bytes.size(), (512 - F->Head.size() % 512) % 512);
        F->Head.append(bytes.substr(0, fill));
        bytes.remove_prefix(fill);
        // Head not yet a whole number of sectors means every byte of this write went into it.
        if (F->Head.size() % 512 != 0)
            return;
        F->Chain(node, F->Head);
        F->Head.clear();
    }
    std::size_t whole = bytes.size() / 512 * 512;
    F->Chain(node, bytes.substr(0, whole));
    F->Head.assign(bytes.substr(whole));
}

// A large stream's last partial sector goes out zero-padded. A small stream is appended to the
// mini stream, padded to whole 64-byte mini sectors, with a new mini FAT chain: 130 bytes take
// three mini sectors linked first, first+1, first+2, end. An empty stream keeps Start at
// kEndOfChain and takes no space.
void TCompoundFileWriter::EndStream() {
    if (!F->InStream)
        throw std::logic_error("No compound file stream is open");
    TState::TNode& node = F->Nodes[F->Open.back()];
    if (node.Size >= kMiniCutoff) {
        F->Chain(node, F->Head);
    } else if (node.Size > 0) {
        auto first = static_cast<std::uint32_t>(F->MiniFat.size());
        std::size_t count = (F->Head.size() + kMiniSectorSize - 1) / kMiniSectorSize;
        for (std::size_t i = 0; i < count; ++i)
            F->MiniFat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i + 1)
                                               : kEndOfChain);
        F->Mini += F->Head;
        F->Mini.resize(F->MiniFat.size() * kMiniSectorSize, '\0');
        node.Start = first;
    }
    F->Head.clear();
    F->InStream = false;
    F->Open.pop_back();
}

void TCompoundFileWriter::Close() {
    // A Finish that throws leaves Closed false, so the destructor removes the file.
    F->Finish();
    FILE* file = F->File;
    // The pointer is cleared first so the destructor never closes the file a second time.
    F->File = nullptr;
    // Success needs both the flush and fsync and then the close; any failure throws and leaves the
    // file to be removed by the destructor.
    bool flushed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        F->Failed();
    F->Closed = true;
}

} // namespace tabulex
