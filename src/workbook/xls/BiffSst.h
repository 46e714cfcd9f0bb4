#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! One text of a shared string table as the file held it: characters, formatting runs and
//! phonetic data (the last two kept as raw bytes, for texts read from a file).
struct TBiffSstEntry {
    std::u16string Text;
    std::string Runs;
    std::string Phonetic;
};

//! The shared string table of a workbook read from a file.
struct TBiffSst {
    std::uint32_t Total = 0;
    std::vector<TBiffSstEntry> Entries;
};

//! Parses an SST record's data and the data of its CONTINUE records.
TBiffSst ParseBiffSst(const std::vector<std::string_view>& pieces);

//! Writes a shared string table (SST and CONTINUE records) and its index (EXTSST). The index
//! records stream positions, so the writer is told where its first byte goes.
class TBiffSstWriter {
public:
    using TSink = std::function<void(std::string_view)>;

    TBiffSstWriter(TSink sink, std::uint64_t position, std::uint32_t total, std::uint32_t unique);
    //! Appends to out, which holds the workbook stream from its first byte.
    TBiffSstWriter(std::string& out, std::uint32_t total, std::uint32_t unique);
    void Add(std::u16string_view text, std::string_view runs = {}, std::string_view phonetic = {});
    //! Ends the table and writes its index.
    void Finish();
    //! Stream position after everything written so far.
    std::uint64_t Position() const { return FPosition; }

private:
    std::size_t Space() const { return 8224 - FRecord.size(); }
    void NewRecord();
    void Emit(std::uint16_t type, std::string_view data);
    void PutBytes(std::string_view bytes, std::size_t unit);

    TSink FSink;
    std::uint64_t FPosition;
    std::string FRecord;
    bool FFirst = true;
    std::uint32_t FAdded = 0;
    std::uint16_t FBucket;
    std::string FIndex;
};

} // namespace tabulex
