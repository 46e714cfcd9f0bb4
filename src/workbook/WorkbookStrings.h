#pragma once

#include "workbook/WorkbookTempFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tabulex {

//! The texts that a workbook's text cells refer to, numbered from 0 in the order they first
//! appear, each distinct text stored once. The texts themselves go to a scratch file as they
//! come; memory holds only what finding a repeated text needs. That lookup is bounded: past
//! MaxRemembered texts or MaxRememberedBytes of text, a text seen for the first time gets an
//! entry of its own each time it comes, so that memory stays flat even when millions of
//! distinct texts arrive.
class TWorkbookStrings {
public:
    static constexpr std::size_t MaxRemembered = 2000000;
    static constexpr std::size_t MaxRememberedBytes = 64u << 20;

    TWorkbookStrings();
    ~TWorkbookStrings();
    TWorkbookStrings(const TWorkbookStrings&) = delete;
    TWorkbookStrings& operator=(const TWorkbookStrings&) = delete;

    //! Where the scratch file of the texts goes; set before the first Add.
    void SetFolder(const std::filesystem::path& folder) { FFolder = folder; }
    //! The number of text, adding it when it is new.
    std::uint32_t Add(std::string_view text);
    std::size_t Count() const { return FCount; }
    //! How many times Add was called: the number of references to the table.
    std::uint64_t References() const { return FReferences; }
    //! Hands every text to sink, in table order.
    void ForEach(const std::function<void(std::string_view)>& sink) const;
    void Clear();

private:
    std::string_view Remember(std::string_view text);
    void Grow();

    static constexpr std::size_t kBlockSize = 1 << 20;
    std::filesystem::path FFolder;
    mutable std::unique_ptr<TWorkbookTempFile> FTexts;
    std::size_t FCount = 0;
    std::uint64_t FReferences = 0;
    // The lookup of repeated texts.
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FBlockUsed = kBlockSize;
    std::vector<std::unique_ptr<char[]>> FLarge;
    std::size_t FRememberedBytes = 0;
    std::vector<std::string_view> FRemembered;
    std::vector<std::uint32_t> FHashes;
    std::vector<std::uint32_t> FNumbers;
    //! Open addressing: 0 is free, else the remembered position + 1.
    std::vector<std::uint32_t> FSlots;
};

} // namespace tabulex
