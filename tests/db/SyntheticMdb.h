#pragma once

// Builds large tables in memory from a small fixture, for tests and benchmarks that need
// more rows than the fixtures hold. Nothing is written into the project.
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace tabulex::synthetic {

//! A copy of the fixture V2016/currency.accdb (given as its bytes) whose table "Table" (ID
//! Long, Money Currency) holds `rows` rows: ID = 1, 2, ... and Money = money(ID)
//! ten-thousandths. The rows live on new pages at the end of the file, found through a new
//! page map.
inline std::string
SyntheticCurrencyDatabase(std::string image, std::int64_t rows,
                          const std::function<std::int64_t(std::int64_t)>& money) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kRowSize = 15; // column count, ID, Money, null mask
    constexpr std::size_t kRowsPerPage = (kPage - 14) / (kRowSize + 2);
    image.resize((image.size() + kPage - 1) / kPage * kPage, '\0');
    std::uint32_t definition = 0;
    {
        auto file = TMdbFile::OpenImage(image, "currency.accdb", {});
        definition = file->Table("Table")->DefPage();
    }
    auto put16 = [](char* p, std::uint32_t v) {
        p[0] = static_cast<char>(v);
        p[1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](char* p, std::uint32_t v) {
        put16(p, v & 0xFFFF);
        put16(p + 2, v >> 16);
    };
    const std::uint32_t first = static_cast<std::uint32_t>(image.size() / kPage);
    std::int64_t written = 0;
    std::uint32_t pages = 0;
    while (written < rows) {
        std::string page(kPage, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        put32(page.data() + 4, definition);
        std::uint32_t end = kPage;
        std::uint32_t count = 0;
        for (; count < kRowsPerPage && written < rows; ++count, ++written) {
            const std::uint32_t start = end - kRowSize;
            char* row = page.data() + start;
            put16(row, 3);
            put32(row + 2, static_cast<std::uint32_t>(written + 1));
            const std::int64_t value = money(written + 1);
            std::memcpy(row + 6, &value, 8);
            row[14] = 0x03;
            put16(page.data() + 14 + 2 * count, start);
            end = start;
        }
        put16(page.data() + 12, count);
        put16(page.data() + 2, end - (14 + 2 * count));
        image += page;
        ++pages;
    }
    // A page map of the second kind: the map row names one bitmap page, whose bit n says
    // that page n belongs to the table.
    const std::uint32_t mapPage = first + pages;
    std::string bitmap(kPage, '\0');
    bitmap[0] = 0x05;
    bitmap[1] = 0x01;
    for (std::uint32_t p = first; p < first + pages; ++p)
        bitmap[4 + p / 8] = static_cast<char>(bitmap[4 + p / 8] | (1 << (p % 8)));
    image += bitmap;
    char* table = image.data() + definition * kPage;
    std::uint32_t mapRow = 0;
    std::memcpy(&mapRow, table + 55, 4);
    char* mapData = image.data() + (mapRow >> 8) * kPage;
    const unsigned index = mapRow & 0xFF;
    std::uint16_t start = 0, stop = kPage;
    std::memcpy(&start, mapData + 14 + 2 * index, 2);
    if (index > 0)
        std::memcpy(&stop, mapData + 14 + 2 * (index - 1), 2);
    start &= 0x1FFF;
    stop &= 0x1FFF;
    std::memset(mapData + start, 0, stop - start);
    mapData[start] = 0x01;
    put32(mapData + start + 1, mapPage);
    put32(table + 16, static_cast<std::uint32_t>(rows)); // the definition's row estimate
    return image;
}

} // namespace tabulex::synthetic
