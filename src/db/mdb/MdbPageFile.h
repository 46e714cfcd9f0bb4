#pragma once

#include "platform/LittleEndian.h"
#include "platform/OutputFile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace tabulex {

//! Size of a Jet4 / ACE page.
constexpr std::size_t kMdbPageSize = 4096;
using TMdbPageBytes = std::array<std::uint8_t, kMdbPageSize>;

inline void PutU16(std::uint8_t* p, std::uint32_t v) {
    StoreLe16(p, static_cast<std::uint16_t>(v));
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}
inline void PutU64(std::uint8_t* p, std::uint64_t v) {
    PutU32(p, static_cast<std::uint32_t>(v));
    PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void PutDouble(std::uint8_t* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU64(p, bits);
}
//! Appends little-endian integers to a byte string.
inline void AppendU8(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v));
}
inline void AppendU16(std::string& out, std::uint32_t v) {
    AppendLe16(out, static_cast<std::uint16_t>(v));
}
inline void AppendU32(std::string& out, std::uint32_t v) {
    AppendU16(out, v);
    AppendU16(out, v >> 16);
}
//! A row's address as stored in the file: the page in the upper three bytes, the row below.
inline std::uint32_t MdbRowPointer(std::uint32_t page, std::uint32_t row) {
    return (page << 8) | (row & 0xFF);
}

//! Where the writers of tables and indexes put whole pages: a new file, or an existing one
//! changed in place.
class TMdbPageSink {
public:
    virtual ~TMdbPageSink() = default;
    //! Reserves a page number for a new page.
    virtual std::uint32_t Allocate() = 0;
    //! Writes one whole page at its place.
    virtual void Write(std::uint32_t page, const std::uint8_t* bytes) = 0;
};

//! The pages of a database being written, by page number, into the temporary file of an
//! output file; the target appears only on Commit, so an interrupted write leaves no file a
//! reader could take for complete.
class TMdbPageFile : public TMdbPageSink {
public:
    explicit TMdbPageFile(const std::filesystem::path& target);
    ~TMdbPageFile() override;
    TMdbPageFile(const TMdbPageFile&) = delete;
    TMdbPageFile& operator=(const TMdbPageFile&) = delete;

    //! Reserves the next page number.
    std::uint32_t Allocate() override { return FCount++; }
    std::uint32_t PageCount() const { return FCount; }
    //! Writes one whole page at its place.
    void Write(std::uint32_t page, const std::uint8_t* bytes) override;
    //! Flushes and moves the file into place.
    void Commit();
    const std::filesystem::path& Target() const { return FOutput.Target(); }

private:
    TOutputFile FOutput;
    int FFd = -1;
    std::uint32_t FCount = 0;
};

//! A data page being filled: rows grow down from the end of the page, their offsets up from
//! the header.
class TMdbDataPage {
public:
    //! owner is the table definition page, or the "LVAL" tag of long-value pages.
    explicit TMdbDataPage(std::uint32_t owner = 0) { Reset(owner); }
    void Reset(std::uint32_t owner);
    //! Largest row a fresh page takes.
    static constexpr std::size_t MaxRow = kMdbPageSize - 14 - 2;
    bool Fits(std::size_t rowSize) const;
    //! Adds a row and gives its number on the page.
    std::uint32_t Add(std::string_view row);
    std::uint32_t Rows() const { return FRows; }
    //! The page with its free-space count filled in.
    const std::uint8_t* Bytes();

private:
    TMdbPageBytes FPage{};
    std::size_t FLow = kMdbPageSize;
    std::uint32_t FRows = 0;
};

//! The layout of an index page: a bit mask marking where each entry ends, then the entries;
//! leaf pages hold keys and row pointers, node pages keys and the pages below.
constexpr std::size_t kMdbIndexMaskOffset = 27;
constexpr std::size_t kMdbIndexMaskSize = 453;
constexpr std::size_t kMdbIndexEntriesOffset = kMdbIndexMaskOffset + kMdbIndexMaskSize;
constexpr std::size_t kMdbIndexCapacity = kMdbPageSize - kMdbIndexEntriesOffset;
constexpr std::uint8_t kMdbIndexLeafPage = 0x04;
constexpr std::uint8_t kMdbIndexNodePage = 0x03;

//! The "LVAL" owner tag of long-value pages.
constexpr std::uint32_t kMdbLvalTag = 0x4C41564C;

} // namespace tabulex
