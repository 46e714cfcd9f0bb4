#pragma once

#include "workbook/xlsx/XlsxDeflate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

namespace tabulex {

class TWorkbookTempFile;

//! A ZIP archive open for reading: the container of an XLSX package.
class TXlsxZipReader {
public:
    //! Opens the archive; throws with libzip's reason when it is not one.
    explicit TXlsxZipReader(const std::filesystem::path& path);
    ~TXlsxZipReader();
    TXlsxZipReader(const TXlsxZipReader&) = delete;
    TXlsxZipReader& operator=(const TXlsxZipReader&) = delete;

    //! Entry names in archive order.
    const std::vector<std::string>& Names() const { return FNames; }
    //! Index of the entry of that name (letter case ignored, as OPC part names compare),
    //! or -1.
    std::int64_t Find(std::string_view name) const;
    std::uint64_t Size(std::int64_t index) const;
    //! The whole uncompressed entry.
    std::string Read(std::int64_t index);
    //! Hands the uncompressed entry to sink in consecutive pieces.
    void Stream(std::int64_t index, const std::function<void(std::string_view)>& sink);
    zip* Handle() const { return FZip; }

private:
    zip* FZip = nullptr;
    std::vector<std::string> FNames;
};

//! The content of one part being written: literal texts, ranges of the scratch file and
//! ranges of an entry of the archive read, one after the other.
class TXlsxPartContent {
public:
    void AddText(std::string text);
    void AddTemp(TWorkbookTempFile& temp, std::uint64_t offset, std::uint64_t length);
    //! A range of entry index of the archive read; ranges of one entry come in order.
    void AddEntry(TXlsxZipReader& reader, std::int64_t index, std::uint64_t from, std::uint64_t to);
    //! Bytes already compressed into the scratch file; the part is then written as one
    //! deflate stream whatever level AddPart is given.
    void AddDeflated(TWorkbookTempFile& temp, const TDeflatedRange& range);
    //! Bytes of the part before compression.
    std::uint64_t Size() const;
    bool HasDeflated() const;

    struct TPiece {
        std::string Text;
        TWorkbookTempFile* Temp = nullptr;
        TXlsxZipReader* Reader = nullptr;
        std::int64_t Entry = -1;
        std::uint64_t From = 0;
        std::uint64_t Length = 0;
        bool IsDeflated = false;
        TDeflatedRange Deflated;
    };
    std::vector<TPiece> Pieces;
};

//! A new ZIP archive written at a path: parts are listed first and compressed when Close
//! writes the archive.
class TXlsxZipWriter {
public:
    explicit TXlsxZipWriter(const std::filesystem::path& path);
    //! Without Close nothing is written.
    ~TXlsxZipWriter();
    TXlsxZipWriter(const TXlsxZipWriter&) = delete;
    TXlsxZipWriter& operator=(const TXlsxZipWriter&) = delete;

    void AddPart(const std::string& name, TXlsxPartContent content, int level = 6);
    //! Copies an entry of the archive read as it is, compressed bytes and all.
    void CopyEntry(const std::string& name, TXlsxZipReader& reader, std::int64_t index);
    void Close();

private:
    void Fail(const std::string& what);
    //! Adds a part read from state, a source that libzip then owns.
    template <typename TSource>
    std::int64_t AddSource(const std::string& name, TSource* state);

    std::filesystem::path FPath;
    zip* FZip = nullptr;
    std::vector<std::unique_ptr<TXlsxPartContent>> FContents;
    //! Why a part could not be read while libzip wrote the archive.
    std::string FFailure;
};

} // namespace tabulex
