#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tabulex {

//! The texts that a workbook's text cells refer to, each distinct text stored once, numbered
//! from 0 in the order they first appear. Compact: the texts sit in large blocks and the
//! lookup table holds only numbers, so a million distinct texts cost little beyond their bytes.
class TWorkbookStrings {
public:
    TWorkbookStrings();
    ~TWorkbookStrings();
    TWorkbookStrings(const TWorkbookStrings&) = delete;
    TWorkbookStrings& operator=(const TWorkbookStrings&) = delete;

    //! The number of text, adding it when it is new.
    std::uint32_t Add(std::string_view text);
    std::size_t Count() const { return FItems.size(); }
    std::string_view At(std::size_t index) const { return FItems[index]; }
    void Clear();
    //! How many times Add was called: the number of references to the table.
    std::uint64_t References() const { return FReferences; }

private:
    std::string_view Store(std::string_view text);
    void Grow();

    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FBlockUsed = kBlockSize;
    //! Long texts get a block of their own.
    std::vector<std::unique_ptr<char[]>> FLarge;
    std::vector<std::string_view> FItems;
    std::vector<std::uint32_t> FHashes;
    //! Open addressing: 0 is free, else the item number + 1.
    std::vector<std::uint32_t> FSlots;
    std::uint64_t FReferences = 0;
};

} // namespace tabulex
