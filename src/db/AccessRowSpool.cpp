#include "db/AccessRowSpool.h"

#include "db/DbError.h"

#include <cerrno>
#include <cstring>

namespace tabulex {

namespace {

constexpr std::uint32_t kNull = 0xFFFFFFFF; // the length that stands for NULL

} // namespace

TAccessRowSpool::TAccessRowSpool() : FFile(std::tmpfile()) {
    if (!FFile)
        throw EDbError("A scratch file for the rows cannot be made: " +
                       std::string(std::strerror(errno)) + ".");
}

TAccessRowSpool::~TAccessRowSpool() {
    std::fclose(FFile);
}

void TAccessRowSpool::Write(const void* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, FFile) != size)
        throw EDbError("The scratch file for the rows cannot be written: " +
                       std::string(std::strerror(errno)) + ".");
}

bool TAccessRowSpool::Read(void* data, std::size_t size) {
    return size == 0 || std::fread(data, 1, size, FFile) == size;
}

void TAccessRowSpool::Add(std::uint32_t id, const std::vector<TMdbInput>& values) {
    const auto count = static_cast<std::uint32_t>(values.size());
    Write(&id, sizeof id);
    Write(&count, sizeof count);
    for (const TMdbInput& value : values) {
        const std::uint32_t length = value ? static_cast<std::uint32_t>(value->size()) : kNull;
        Write(&length, sizeof length);
        if (value)
            Write(value->data(), value->size());
    }
    ++FRows;
}

void TAccessRowSpool::Rewind() {
    if (std::fflush(FFile) != 0 || std::fseek(FFile, 0, SEEK_SET) != 0)
        throw EDbError("The scratch file for the rows cannot be read back: " +
                       std::string(std::strerror(errno)) + ".");
}

bool TAccessRowSpool::Next(std::uint32_t& id, std::vector<TMdbInput>& values) {
    std::uint32_t count = 0;
    if (!Read(&id, sizeof id) || !Read(&count, sizeof count))
        return false;
    values.assign(count, std::nullopt);
    for (TMdbInput& value : values) {
        std::uint32_t length = 0;
        if (!Read(&length, sizeof length))
            throw EDbError("The scratch file for the rows ends early.");
        if (length == kNull)
            continue;
        value.emplace(length, '\0');
        if (!Read(value->data(), length))
            throw EDbError("The scratch file for the rows ends early.");
    }
    return true;
}

} // namespace tabulex
