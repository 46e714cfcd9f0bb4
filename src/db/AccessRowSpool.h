#pragma once

#include "db/mdb/MdbNewTable.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tabulex {

//! Rows waiting to be written, kept in an unnamed scratch file rather than in memory: a
//! statement over many rows first reads them all (so that it never sees its own changes),
//! then changes the file row by row.
class TAccessRowSpool {
public:
    TAccessRowSpool();
    ~TAccessRowSpool();
    TAccessRowSpool(const TAccessRowSpool&) = delete;
    TAccessRowSpool& operator=(const TAccessRowSpool&) = delete;

    //! Adds a row and the id it is known by (0 for none).
    void Add(std::uint32_t id, const std::vector<TMdbInput>& values);
    std::size_t Size() const { return FRows; }
    //! Starts reading the rows back from the first, in the order they were added.
    void Rewind();
    //! The next row; false after the last.
    bool Next(std::uint32_t& id, std::vector<TMdbInput>& values);

private:
    void Write(const void* data, std::size_t size);
    bool Read(void* data, std::size_t size);

    std::FILE* FFile = nullptr;
    std::size_t FRows = 0;
};

} // namespace tabulex
