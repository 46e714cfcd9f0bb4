#pragma once

#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbHeader.h"

#include <array>
#include <cstdint>
#include <glib.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
// glib.h must precede mdbtools.h in C++.
#include <mdbtools.h>

namespace tabulex {

class TMdbTable;
class TOfficePageCipher;

//! Closes a libmdb handle inside an output guard.
struct TMdbHandleCloser {
    void operator()(MdbHandle* handle) const;
};
using TMdbHandlePtr = std::unique_ptr<MdbHandle, TMdbHandleCloser>;

//! Frees a table definition read through libmdb; the catalog entry it points to is ours.
struct TMdbTableDefFree {
    void operator()(MdbTableDef* definition) const;
};
using TMdbTableDefPtr = std::unique_ptr<MdbTableDef, TMdbTableDefFree>;

//! An open Access database file: the mapped bytes, the header, the libmdb handle that reads
//! table definitions, the catalog and the table definitions read so far. Held by
//! std::shared_ptr; every cursor keeps the file alive. Not for use from several threads at
//! once.
class TMdbFile : public std::enable_shared_from_this<TMdbFile> {
public:
    struct TOptions {
        std::string Password; //!< the database password, if any
        //! Code page of Jet3 text when the file does not name one (an iconv name).
        std::string CodePage = "CP1252";
        //! CodePage was named by the user: it wins over the code page the file declares.
        bool CodePageOverridesFile = false;
    };
    //! Complex column values by the key stored in the row, already joined with ";".
    using TComplexValues = std::unordered_map<std::int32_t, std::string>;

    //! Opens a file. Throws EDbFileNotFound, EDbNotAccessFile, EDbDamaged, EDbEncrypted or
    //! EDbWrongPassword with a message naming the file.
    static std::shared_ptr<TMdbFile> Open(const std::string& path, const TOptions& options);
    //! Opens a database image held in memory; name stands for the path in messages.
    static std::shared_ptr<TMdbFile> OpenImage(std::string image, const std::string& name,
                                               const TOptions& options);
    ~TMdbFile();
    TMdbFile(const TMdbFile&) = delete;
    TMdbFile& operator=(const TMdbFile&) = delete;

    const std::string& Path() const { return FPath; }
    const TMdbHeader& Header() const { return FHeader; }
    bool IsJet3() const { return FHeader.IsJet3(); }
    //! Office-encrypted: its pages are decrypted as they are read, and it is never written.
    bool IsEncrypted() const { return FCipher != nullptr; }
    std::uint32_t PageSize() const { return FHeader.PageSize(); }
    std::uint32_t PageCount() const { return static_cast<std::uint32_t>(FSize / PageSize()); }
    //! Offset of the row count on a data page (the row offsets follow it).
    std::uint32_t RowCountOffset() const { return IsJet3() ? 8 : 12; }

    //! A page, decoded when the file encodes its pages; nullptr beyond the end of the file.
    //! The pointer stays valid until buffer is used again.
    const std::uint8_t* ReadPage(std::uint32_t page, std::vector<std::uint8_t>& buffer) const;
    //! Lets the kernel take back the mapped pages read so far. The mapping is read-only, so a
    //! page touched again is simply read back from the page cache; a long scan thus keeps its
    //! memory flat instead of growing with the file.
    void TrimResidentPages() const;
    //! ReadPage for a scan that reads each page once: the page is copied into buffer, as
    //! mapping page after page in and out again cost far more than the copy.
    const std::uint8_t* ReadScanPage(std::uint32_t page, std::vector<std::uint8_t>& buffer) const;

    //! The handle that reads table definitions and the catalog.
    MdbHandle* MainHandle() const { return FHandle.get(); }
    //! A handle of its own for one cursor (libmdb keeps the current page in the handle).
    TMdbHandlePtr NewHandle() const;

    //! Appends stored text as UTF-8: UTF-16 (plain or compressed) for Jet4 and ACE, the
    //! file's code page for Jet3.
    void AppendText(std::string& out, const std::uint8_t* data, std::size_t size) const;
    //! The code page used for Jet3 text, e.g. "CP1252".
    const std::string& CodePage() const { return FCodePage; }

    const TMdbCatalog& Catalog() const { return FCatalog; }
    //! A table's definition (user or system table), read on first use; nullptr when there is
    //! no such table. Throws EDbDamaged when the definition cannot be read.
    std::shared_ptr<const TMdbTable> Table(std::string_view name);
    std::shared_ptr<const TMdbTable> TableById(std::int32_t id);
    //! The values of a complex column, read from its hidden table on first use. Throws
    //! EDbDamaged, naming the table, the column and the damaged page, when they cannot be
    //! read (on every call: no row may read as if the column were empty).
    std::shared_ptr<const TComplexValues> ComplexValues(const TMdbTable& table, int column);

    //! The rows of the table whose definition is on defPage, as a scan counted them before;
    //! -1 when none did. The image never changes while the file is open, and one export
    //! asks for the count of its table several times.
    std::int64_t CountedRows(std::uint32_t defPage) const;
    void SetCountedRows(std::uint32_t defPage, std::int64_t rows) const;

    //! The message of a damaged file, with what libmdb printed last when it helps.
    std::string DamagedMessage(const std::string& detail) const;

private:
    TMdbFile() = default;
    void Initialise(const TOptions& options);
    void CheckPassword(const TOptions& options);
    void OpenEncryption(const TOptions& options);
    void RouteReadsThroughCipher(MdbHandle* handle);
    void MapFile();
    void OpenHandle();
    void SetUpText(MdbHandle* handle) const;
    void ReadComplexValues(const std::shared_ptr<const TMdbTable>& flat,
                           const std::string& columnName, TComplexValues& values);

    std::string FPath;
    std::string FImage; // owns the bytes of an in-memory image
    void* FMap = nullptr;
    int FFd = -1; // the mapped file, kept open for ReadScanPage
    std::size_t FSize = 0;
    const std::uint8_t* FData = nullptr;
    TMdbHeader FHeader;
    //! Decrypts the pages of an Office-encrypted file; null for other files.
    std::shared_ptr<const TOfficePageCipher> FCipher;
    //! Pages decrypted last: a scan asks for its table definition and long-value pages again
    //! and again, and decrypting costs far more than copying.
    struct TDecryptedPage {
        std::uint32_t Page = UINT32_MAX;
        std::vector<std::uint8_t> Bytes;
    };
    mutable std::array<TDecryptedPage, 8> FDecrypted;
    mutable std::size_t FNextDecrypted = 0;
    mutable std::unordered_map<std::uint32_t, std::int64_t> FCountedRows;
    const std::uint8_t* DecryptPage(std::uint32_t page, std::vector<std::uint8_t>& buffer) const;
    std::string FCodePage;
    void* FCodePageIconv = nullptr;
    TMdbHandlePtr FHandle;
    TMdbCatalog FCatalog;
    std::map<std::int32_t, std::shared_ptr<const TMdbTable>> FTables;
    std::vector<TMdbComplexColumnRef> FComplexColumns;
    bool FComplexColumnsRead = false;
    std::map<std::pair<std::int32_t, int>, std::shared_ptr<const TComplexValues>> FComplexValues;
    //! Why the values of a complex column cannot be read, by the same key.
    std::map<std::pair<std::int32_t, int>, std::string> FComplexFailures;
};

} // namespace tabulex
