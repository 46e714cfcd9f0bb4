/*
 * Reads and changes one usage-map row of an existing file through the page writer. Locate finds
 * the row's byte range from the row pointer, Pages turns its bits into page numbers, and Mark sets
 * or clears one bit. An inline map covers a run of pages that starts at a stored first page. A
 * reference map holds the numbers of map pages, and each map page covers kMapPageBits pages. When
 * Mark must set a bit beyond an inline run, ToReference rewrites the same row as a reference map,
 * so the row keeps its size. Each public call locates the row again and keeps no state besides the
 * row pointer.
 */
#include "db/mdb/MdbUsageMap.h"

#include "db/DbError.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>

namespace tabulex {

namespace {

// Only the low 13 bits of an offset-table entry give the row's start; the upper bits are masked
// off.
constexpr std::uint32_t kRowOffsetMask = 0x1FFF;
constexpr std::uint8_t kInline = 0x00;
constexpr std::uint8_t kReference = 0x01;
constexpr std::uint8_t kMapPage = 0x05;
// A map page holds its bits after a 4-byte header.
constexpr std::uint32_t kMapPageBits = (kMdbPageSize - 4) * 8;

} // namespace

// Like Access, a map whose inline run cannot reach a page becomes a reference map in the same
// row, its bits moved to map pages.
bool TMdbUsageMap::ToReference(const TRow& row) {
    // The marked pages are collected before the row is overwritten, because the code below zeroes
    // the row.
    const std::vector<std::uint32_t> marked = Pages();
    // Each slot is a 4-byte map-page number after the one type byte; for example, a 70-byte row
    // gives (70 - 1) / 4 = 17 slots.
    const std::uint32_t slots = (row.End - row.Start - 1) / 4;
    // The slots must reach both the file's current last page and the highest marked page; if they
    // cannot, false is returned before anything is written.
    std::uint32_t needed = FPages.PageCount() / kMapPageBits + 1;
    if (!marked.empty())
        needed = std::max(needed, marked.back() / kMapPageBits + 1);
    if (needed > slots)
        return false;
    // A zero slot means the run has no map page, so map pages are allocated only for runs that
    // hold a marked page.
    std::vector<std::uint32_t> mapPages(slots, 0);
    for (const std::uint32_t page : marked) {
        std::uint32_t& mapPage = mapPages[page / kMapPageBits];
        if (mapPage == 0) {
            mapPage = FPages.Allocate();
            TMdbPageBytes& fresh = FPages.Change(mapPage);
            fresh[0] = kMapPage;
            fresh[1] = 0x01;
        }
        // Slot m covers the pages from m * kMapPageBits, so the bit is the page's remainder,
        // counted from just after the 4-byte header.
        const std::uint32_t bit = page % kMapPageBits;
        FPages.Change(mapPage)[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    // The whole row is zeroed, so unused slots read as 0 and the row keeps its length.
    std::uint8_t* map = FPages.Change(row.Page).data() + row.Start;
    std::fill(map, map + (row.End - row.Start), 0);
    map[0] = kReference;
    for (std::uint32_t m = 0; m < slots; ++m)
        PutU32(map + 1 + 4 * m, mapPages[m]);
    return true;
}

TMdbUsageMap::TRow TMdbUsageMap::Locate() {
    TRow row;
    // The row pointer holds the page number above its low 8 bits, which give the row number on
    // that page.
    row.Page = FRow >> 8;
    const std::uint32_t number = FRow & 0xFF;
    const TMdbPageBytes& bytes = FPages.Read(row.Page);
    // The page must start with 0x01, and the row number must be below the row count stored at
    // offset 12.
    if (bytes[0] != 0x01 || number >= MdbU16(bytes.data() + 12))
        throw EDbDamaged("The usage map at page " + std::to_string(row.Page) + " row " +
                         std::to_string(number) + " cannot be found.");
    row.Start = MdbU16(bytes.data() + 14 + 2 * number) & kRowOffsetMask;
    // The offset table at 14 lists row starts, and a row ends where the row before it starts; row
    // 0 ends at the page end. A row shorter than two bytes counts as damaged.
    row.End =
        number == 0 ? kMdbPageSize : MdbU16(bytes.data() + 14 + 2 * (number - 1)) & kRowOffsetMask;
    if (row.End <= row.Start + 1 || row.End > kMdbPageSize)
        throw EDbDamaged("The usage map at page " + std::to_string(row.Page) + " row " +
                         std::to_string(number) + " is damaged.");
    return row;
}

std::vector<std::uint32_t> TMdbUsageMap::Pages() {
    const TRow row = Locate();
    const TMdbPageBytes copy = FPages.Read(row.Page);
    const std::uint8_t* map = copy.data() + row.Start;
    const std::uint32_t size = row.End - row.Start;
    std::vector<std::uint32_t> pages;
    // For each set bit b, the lambda adds first + b, taking the least significant bit of each byte
    // first.
    auto collect = [&](const std::uint8_t* bits, std::uint32_t count, std::uint32_t first) {
        for (std::uint32_t b = 0; b < count; ++b)
            if (bits[b / 8] & (1u << (b % 8)))
                pages.push_back(first + b);
    };
    // Inline layout: the type byte, then the 4-byte first page at 1, then bits from byte 5. A row
    // shorter than 5 bytes yields no pages.
    if (map[0] == kInline) {
        if (size >= 5)
            collect(map + 5, (size - 5) * 8, MdbU32(map + 1));
    } else if (map[0] == kReference) {
        // A slot that is 0, that points past the file, or that points at a page not starting with
        // kMapPage is skipped. A map of any other type yields no pages.
        for (std::uint32_t m = 0; 1 + 4 * (m + 1) <= size; ++m) {
            const std::uint32_t mapPage = MdbU32(map + 1 + 4 * m);
            if (mapPage == 0 || mapPage >= FPages.PageCount())
                continue;
            const TMdbPageBytes& bits = FPages.Read(mapPage);
            if (bits[0] == kMapPage)
                collect(bits.data() + 4, kMapPageBits, m * kMapPageBits);
        }
    }
    return pages;
}

bool TMdbUsageMap::Mark(std::uint32_t page, bool on) {
    const TRow row = Locate();
    const std::uint32_t size = row.End - row.Start;
    auto set = [on](std::uint8_t* bits, std::uint32_t bit) {
        const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        bits[bit / 8] =
            static_cast<std::uint8_t>(on ? bits[bit / 8] | mask : bits[bit / 8] & ~mask);
    };
    const std::uint8_t type = FPages.Read(row.Page)[row.Start];
    if (type == kInline) {
        const std::uint8_t* map = FPages.Read(row.Page).data() + row.Start;
        const std::uint32_t first = MdbU32(map + 1);
        // A page inside the inline run is changed in place, and the row's type stays inline.
        if (size >= 5 && page >= first && page - first < (size - 5) * 8) {
            set(FPages.Change(row.Page).data() + row.Start + 5, page - first);
            return true;
        }
        if (!on)
            return true; // a page outside the map's run is not marked
        // Setting a page outside the run forces the conversion, which refuses when the row has too
        // few slots.
        if (!ToReference(row))
            return false;
    } else if (type != kReference)
        return false;
    // After a conversion, row still points at the same bytes, which now hold a reference map.
    const std::uint32_t m = page / kMapPageBits;
    // The slot for this page would lie past the row's end.
    if (1 + 4 * (m + 1) > size)
        return false;
    std::uint32_t mapPage = MdbU32(FPages.Read(row.Page).data() + row.Start + 1 + 4 * m);
    // Clearing a bit in a missing map page needs no change. Setting one allocates the page, writes
    // its two header bytes and stores its number in the slot.
    if (mapPage == 0) {
        if (!on)
            return true;
        mapPage = FPages.Allocate();
        TMdbPageBytes& fresh = FPages.Change(mapPage);
        fresh[0] = kMapPage;
        fresh[1] = 0x01;
        PutU32(FPages.Change(row.Page).data() + row.Start + 1 + 4 * m, mapPage);
    }
    set(FPages.Change(mapPage).data() + 4, page % kMapPageBits);
    return true;
}

} // namespace tabulex
