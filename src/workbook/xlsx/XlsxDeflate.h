#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabulex {

class TWorkbookTempFile;

//! Raw deflate data in the scratch file that ends on a byte boundary, without a final block,
//! and refers to nothing before it: segments like it follow each other in one deflate stream.
struct TDeflatedRange {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;    //!< compressed bytes
    std::uint64_t RawLength = 0; //!< bytes before compression
    std::uint32_t Crc = 0;       //!< CRC-32 of the bytes before compression
};

//! Compresses bytes into the scratch file as they come, so that a part as large as a sheet
//! of a million rows is never compressed after its last row, when the archive is written.
//! Large inputs are compressed by a second thread; the scratch file must not be touched by
//! anyone else from the first Write to EndSegment.
class TXlsxDeflater {
public:
    TXlsxDeflater(TWorkbookTempFile& temp, int level);
    ~TXlsxDeflater();
    TXlsxDeflater(const TXlsxDeflater&) = delete;
    TXlsxDeflater& operator=(const TXlsxDeflater&) = delete;

    void Write(std::string_view bytes);
    //! Ends the segment written since the last one; final closes the deflate stream (a
    //! segment that ends a part). The next Write starts a new segment.
    TDeflatedRange EndSegment(bool final);

private:
    struct TState;
    std::unique_ptr<TState> F;
};

//! CRC-32 of a whole made of a part with crc and a following part with crc2 of length2 bytes.
std::uint32_t CombineCrc(std::uint32_t crc, std::uint32_t crc2, std::uint64_t length2);
std::uint32_t UpdateCrc(std::uint32_t crc, std::string_view bytes);

} // namespace tabulex
