#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TCompoundFileWriter;
struct TCompoundFileSource;

//! One stream of a compound file open for reading.
class TCompoundFileStream {
public:
    //! The stream whose pieces of unitSize bytes lie at the given file offsets, in order.
    TCompoundFileStream(std::shared_ptr<TCompoundFileSource> source, std::uint64_t size,
                        std::uint32_t unitSize, std::vector<std::uint64_t> units);
    ~TCompoundFileStream();
    TCompoundFileStream(const TCompoundFileStream&) = delete;
    TCompoundFileStream& operator=(const TCompoundFileStream&) = delete;

    std::uint64_t Size() const { return FSize; }
    //! Reads exactly length bytes at offset; throws when the stream is shorter.
    void ReadAt(std::uint64_t offset, std::size_t length, char* out);

private:
    std::shared_ptr<TCompoundFileSource> FSource;
    std::uint64_t FSize;
    std::uint32_t FUnitSize;
    std::vector<std::uint64_t> FUnits;
};

//! A compound file (the container of XLS workbooks) open for reading. The file may come from
//! anywhere: every damage found is reported as std::runtime_error naming the file.
class TCompoundFileReader {
public:
    //! Opens the file; throws with the reason when it is not a compound file.
    explicit TCompoundFileReader(const std::filesystem::path& path);
    ~TCompoundFileReader();
    TCompoundFileReader(const TCompoundFileReader&) = delete;
    TCompoundFileReader& operator=(const TCompoundFileReader&) = delete;

    //! Names of the entries directly below the root.
    std::vector<std::string> RootNames() const;
    //! The stream of that name directly below the root (letter case ignored), or null.
    std::unique_ptr<TCompoundFileStream> OpenStream(std::string_view name);
    //! Copies every entry below the root except those named in skip (letter case ignored),
    //! storages with their class ids and all they hold, streams byte for byte.
    void CopyEntries(TCompoundFileWriter& writer, const std::vector<std::string>& skip);
    std::array<std::uint8_t, 16> RootClassId() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

//! A new compound file (version 3, 512-byte sectors), written at the given path. Streams are
//! written one after the other, straight into the file; Close completes the file.
class TCompoundFileWriter {
public:
    explicit TCompoundFileWriter(const std::filesystem::path& path);
    //! Without Close the file is left incomplete and removed.
    ~TCompoundFileWriter();
    TCompoundFileWriter(const TCompoundFileWriter&) = delete;
    TCompoundFileWriter& operator=(const TCompoundFileWriter&) = delete;

    void SetRootClassId(const std::array<std::uint8_t, 16>& id);
    //! Starts a storage below the current one; entries that follow go into it until
    //! EndStorage.
    void BeginStorage(std::string_view name, const std::array<std::uint8_t, 16>& classId = {},
                      std::uint32_t stateBits = 0);
    void EndStorage();
    //! Starts a stream below the current storage; the previous one must have ended.
    void BeginStream(std::string_view name);
    void Write(std::string_view bytes);
    void EndStream();
    void Close();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

} // namespace tabulex
