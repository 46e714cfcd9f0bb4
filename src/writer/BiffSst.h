#pragma once

#include <cstdint>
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

//! Writes a shared string table (SST and CONTINUE records) and its index (EXTSST) into the
//! globals being built. out holds the workbook stream from its first byte, so its size is
//! the stream position, which the index records.
class TBiffSstWriter {
public:
    TBiffSstWriter(std::string& out, std::uint32_t total, std::uint32_t unique);
    void Add(std::u16string_view text, std::string_view runs = {}, std::string_view phonetic = {});
    //! Ends the table and writes its index.
    void Finish();

private:
    std::size_t Space() const { return 8224 - FRecord.size(); }
    void NewRecord();
    void PutBytes(std::string_view bytes, std::size_t unit);

    std::string& FOut;
    std::string FRecord;
    bool FFirst = true;
    std::uint32_t FAdded = 0;
    std::uint16_t FBucket;
    std::string FIndex;
};

} // namespace tabulex
