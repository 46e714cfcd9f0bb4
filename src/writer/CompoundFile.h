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

//! One stream of a compound file open for reading.
class TCompoundFileStream {
public:
    explicit TCompoundFileStream(void* input);
    ~TCompoundFileStream();
    TCompoundFileStream(const TCompoundFileStream&) = delete;
    TCompoundFileStream& operator=(const TCompoundFileStream&) = delete;

    std::uint64_t Size() const { return FSize; }
    //! Reads exactly length bytes at offset; throws when the stream is shorter.
    void ReadAt(std::uint64_t offset, std::size_t length, char* out);

private:
    void* FInput;
    std::uint64_t FSize;
};

//! A compound file ([MS-CFB], the container of XLS workbooks) open for reading.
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
    void* FFile = nullptr;
};

//! A new compound file (version 3, 512-byte sectors), written at the given path. Streams are
//! written one after the other; Close completes the file.
class TCompoundFileWriter {
public:
    explicit TCompoundFileWriter(const std::filesystem::path& path);
    //! Without Close the file is left incomplete and removed.
    ~TCompoundFileWriter();
    TCompoundFileWriter(const TCompoundFileWriter&) = delete;
    TCompoundFileWriter& operator=(const TCompoundFileWriter&) = delete;

    void SetRootClassId(const std::array<std::uint8_t, 16>& id);
    //! Starts a stream below the root; the previous one must have ended.
    void BeginStream(std::string_view name);
    void Write(std::string_view bytes);
    void EndStream();
    void Close();

private:
    friend class TCompoundFileReader;
    void* Root() const { return FRoot; }

    std::filesystem::path FPath;
    void* FFile = nullptr;
    void* FSink = nullptr;
    void* FRoot = nullptr;
    void* FStream = nullptr;
    bool FClosed = false;
};

} // namespace tabulex
