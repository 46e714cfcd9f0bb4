/*
 * TMdbPageFile writes whole pages by number into the temporary file that TOutputFile opens,
 * through its own descriptor and pwrite. Commit syncs and closes that descriptor before
 * TOutputFile moves the file onto the target. TMdbDataPage builds one data page at a time: Reset
 * writes the header, Add stacks rows down from the end and their offsets up from byte 14, and
 * Bytes fills in the free-space count, so it is called after the last Add.
 */
#include "db/mdb/MdbPageFile.h"

#include "db/DbError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tabulex {

TMdbPageFile::TMdbPageFile(const std::filesystem::path& target) {
    std::filesystem::path temp;
    try {
        temp = FOutput.OpenForPath(target);
    } catch (const EDbError&) {
        throw;
    } catch (const std::exception& error) {
        throw EDbError(error.what());
    }
    FFd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (FFd < 0)
        throw EDbError("Can not write the Access file \"" + target.string() +
                       "\": " + std::strerror(errno) + ".");
}

TMdbPageFile::~TMdbPageFile() {
    if (FFd >= 0)
        ::close(FFd);
}

void TMdbPageFile::Write(std::uint32_t page, const std::uint8_t* bytes) {
    // Both factors are off_t so the product does not overflow 32 bits, as page 1048576 times 4096
    // would.
    const auto offset = static_cast<off_t>(page) * static_cast<off_t>(kMdbPageSize);
    std::size_t done = 0;
    while (done < kMdbPageSize) {
        const ssize_t n =
            ::pwrite(FFd, bytes + done, kMdbPageSize - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as a failure, so the loop cannot spin forever.
        if (n <= 0)
            throw EDbError("Can not write the Access file \"" + Target().string() +
                           "\": " + std::strerror(errno) + ".");
        done += static_cast<std::size_t>(n);
    }
}

void TMdbPageFile::Commit() {
    if (::fsync(FFd) != 0 || ::close(FFd) != 0) {
        FFd = -1;
        throw EDbError("Can not write the Access file \"" + Target().string() +
                       "\": " + std::strerror(errno) + ".");
    }
    // With -1 stored, the destructor does not close the descriptor a second time.
    FFd = -1;
    try {
        FOutput.Commit();
    } catch (const std::exception& error) {
        throw EDbError(error.what());
    }
}

void TMdbDataPage::Reset(std::uint32_t owner) {
    FPage.fill(0);
    FPage[0] = 0x01;
    FPage[1] = 0x01;
    PutU32(FPage.data() + 4, owner);
    FLow = kMdbPageSize;
    FRows = 0;
}

bool TMdbDataPage::Fits(std::size_t rowSize) const {
    // A row number is one byte of a row pointer.
    return FRows < 255 && 14 + 2 * (FRows + 1) + rowSize <= FLow;
}

std::uint32_t TMdbDataPage::Add(std::string_view row) {
    FLow -= row.size();
    std::memcpy(FPage.data() + FLow, row.data(), row.size());
    PutU16(FPage.data() + 14 + 2 * FRows, static_cast<std::uint32_t>(FLow));
    PutU16(FPage.data() + 12, FRows + 1);
    return FRows++;
}

const std::uint8_t* TMdbDataPage::Bytes() {
    // Free space is the gap between the end of the offset table and the lowest row.
    PutU16(FPage.data() + 2, static_cast<std::uint32_t>(FLow - 14 - 2 * FRows));
    return FPage.data();
}

} // namespace tabulex
