#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tabulex {

//! The scratch file that the rows of new sheets stream to until the workbook is assembled.
//! It has no name on disk (it disappears with the process), lives beside the workbook when
//! that folder allows it, and is written once, in order, then read back by ranges.
class TWorkbookTempFile {
public:
    explicit TWorkbookTempFile(const std::filesystem::path& folder);
    ~TWorkbookTempFile();
    TWorkbookTempFile(const TWorkbookTempFile&) = delete;
    TWorkbookTempFile& operator=(const TWorkbookTempFile&) = delete;

    //! Appends bytes; they reach the disk in large writes.
    void Append(std::string_view bytes);
    //! Bytes appended so far, the offset the next Append writes at.
    std::uint64_t Size() const { return FWritten + FBuffer.size(); }
    //! Hands the bytes of [offset, offset + length) to sink in consecutive chunks.
    void ReadRange(std::uint64_t offset, std::uint64_t length,
                   const std::function<void(std::string_view)>& sink);
    //! Reads length bytes at offset into out; the range must exist.
    void ReadAt(std::uint64_t offset, std::size_t length, char* out);

    static constexpr std::size_t BufferSize = 1 << 20;

private:
    void Flush();

    int FFd = -1;
    std::uint64_t FWritten = 0;
    std::string FBuffer;
    std::string FReadBuffer;
};

} // namespace tabulex
