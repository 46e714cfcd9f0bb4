#pragma once

#include "workbook/WorkbookTempFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! The texts that a workbook's text cells refer to, numbered from 0 in the order they first
//! appear, each distinct text stored once. The texts themselves go to a scratch file as they
//! come; memory holds only what finding a repeated text needs: a hash and the place of each
//! text in that file (a text of up to 7 bytes is held in place of its position), and a few
//! recently used texts. That lookup is bounded: past MaxRemembered texts or
//! MaxRememberedBytes of text, a text seen for the first time gets an entry of its own each
//! time it comes, so that memory stays flat even when millions of distinct texts arrive.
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
    struct TEntry {
        //! A short text itself (kInline set), else the position of its record in the file.
        std::uint64_t Key;
        std::uint32_t Hash;
        std::uint32_t Number;
    };
    struct TRecent {
        std::uint32_t Entry = 0; //!< entry + 1; 0 while empty
        std::string Text;
    };
    static constexpr std::uint64_t kInline = std::uint64_t(1) << 63;
    //! Texts found again are kept by hash, about a megabyte: a column of repeated dates
    //! or names is read from the file once per distinct text, not once per row.
    static constexpr std::size_t kRecent = 1 << 14;
    static constexpr std::size_t kMaxRecentText = 64;

    static std::uint64_t InlineKey(std::string_view text);
    bool Matches(std::size_t entry, std::string_view text);
    void Recall(std::size_t entry, std::string_view text);
    void Grow();

    std::filesystem::path FFolder;
    mutable std::unique_ptr<TWorkbookTempFile> FTexts;
    std::size_t FCount = 0;
    std::uint64_t FReferences = 0;
    // The lookup of repeated texts.
    std::size_t FRememberedBytes = 0;
    std::vector<TEntry> FEntries;
    //! Open addressing: 0 is free, else the entry + 1.
    std::vector<std::uint32_t> FSlots;
    //! Long texts found again lately, by hash.
    std::vector<TRecent> FRecent;
    std::string FReadBack;
};

} // namespace tabulex
