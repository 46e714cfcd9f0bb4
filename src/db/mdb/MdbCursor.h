#pragma once

#include "db/mdb/DbValue.h"
#include "db/mdb/MdbFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TMdbTable;

//! A value in the form SQLite receives it.
struct TMdbValue {
    enum TKind { Null, Integer, Real, Text, Blob };
    TKind Kind = Null;
    std::int64_t Int = 0;
    double Double = 0;
    std::string_view Bytes; //!< Text (UTF-8) or Blob, valid until the cursor moves
};

//! Reads the rows of one table: pages through libmdb's data-page walk on a handle of its
//! own, rows located and split into fields by this class (deleted rows skipped, overflow
//! rows followed), values decoded from the raw bytes on first access. Values given as
//! std::string_view stay valid until the cursor moves.
class TMdbCursor {
public:
    TMdbCursor(std::shared_ptr<TMdbFile> file, std::shared_ptr<const TMdbTable> table);
    ~TMdbCursor();
    TMdbCursor(const TMdbCursor&) = delete;
    TMdbCursor& operator=(const TMdbCursor&) = delete;

    const TMdbTable& Table() const { return *FTable; }
    TMdbFile& File() const { return *FFile; }

    //! Back before the first row.
    void Rewind();
    //! The next row in page order; false at the end.
    bool Next();
    //! Positions on the row with this id (page << 8 | row); false when it is not a live row
    //! of the table.
    bool Seek(std::uint32_t rowId);
    //! The current row's id.
    std::uint32_t RowId() const { return FRowId; }
    //! Counts the rows from the start (exact, unlike the definition's estimate); leaves the
    //! cursor rewound.
    std::int64_t CountRows();

    bool IsNull(int column);
    //! The value as SQLite gets it: Yes/No -1/0, integers, Single and Double as REAL,
    //! Currency and Decimal as REAL up to 15 significant digits else exact text, dates as
    //! 'YYYY-MM-DD HH:MM:SS[.f]', text and GUID as text, OLE and binary as BLOB.
    TMdbValue Value(int column);
    //! Exact text: UTF-8, decimal digits ("." as separator, no trailing zeros), the date
    //! text above, True/False, {GUID}, upper-case hex for bytes.
    std::string_view Text(int column);
    //! The stored bytes of OLE and binary columns; the UTF-8 text of the others.
    std::string_view Bytes(int column);
    std::int64_t Int64(int column);
    double Double(int column);
    bool Boolean(int column);
    //! False when the value is NULL or not a date.
    bool DateTime(int column, TDbDateTime& out);
    //! The field's bytes as the row stores them (for Memo and OLE: the reference to their
    //! long-value rows); empty for NULL.
    std::string_view StoredField(int column) { return Raw(column); }

private:
    struct TField {
        std::int32_t Offset = 0; // in the row
        std::int32_t Size = 0;
        bool Present = false; // not NULL
    };
    // What a row's layout needs of a column, taken from its definition once: the definition
    // is too large a structure to walk for every value of every row.
    struct TColumnLayout {
        int Type = 0;
        unsigned Bit = 0; // in the null mask
        std::uint32_t FixedStart = 0;
        std::uint32_t FixedEnd = 0;
        unsigned VarIndex = 0;
        std::uint32_t Needed = 0; // bytes a fixed-size value needs; 0 for variable ones
        bool Fixed = false;
        bool Calculated = false;
        bool MaskOnly = false; // a Yes/No value, kept in the null mask alone
    };
    struct TCell {
        std::uint64_t TextGeneration = 0;
        std::uint64_t BytesGeneration = 0;
        std::uint64_t DateGeneration = 0;
        bool DateValid = false;
        TDbDateTime Date;
        std::string Text;
        std::string Bytes;
    };

    void CheckPages() const;
    bool NextPage();
    //! True when page holds the definition of a table (data pages name it as their owner).
    bool IsTableDefinition(std::uint32_t page);
    bool LocateRow(const std::uint8_t* page, unsigned row, std::uint32_t rowId);
    static bool RowBounds(const TMdbFile& file, const std::uint8_t* page, unsigned row,
                          std::uint32_t& start, std::uint32_t& end, std::uint16_t& flags);
    void PlanLayout();
    void Crack();
    //! The decoded date of the current row, decoded once however often it is asked for.
    bool DecodeDateTime(int column, TDbDateTime& out);
    const TField& Field(int column);
    // The field's bytes with the calculated-value wrapper removed.
    std::string_view Raw(int column);
    // Memo and OLE contents: inline, on one page, or chained over pages.
    bool ReadLongValue(std::string_view field, std::string& out);
    bool LongValueRow(std::uint32_t pageRow, std::string_view& out);
    //! The error of a page of this table that cannot be read.
    [[noreturn]] void Damaged(std::uint32_t page, const std::string& what) const;
    void FormatText(int column, std::string& out);
    std::string_view ComplexText(int column);

    std::shared_ptr<TMdbFile> FFile;
    std::shared_ptr<const TMdbTable> FTable;
    TMdbHandlePtr FHandle;
    MdbCatalogEntry FEntry{};
    TMdbTableDefPtr FDef;
    bool FJet3 = false;

    // scan position
    bool FStarted = false;
    bool FEnded = false;
    const std::uint8_t* FPage = nullptr;
    std::uint32_t FPageNumber = 0;
    unsigned FRowCount = 0;
    unsigned FRowIndex = 0;
    std::uint64_t FPagesRead = 0;

    // current row
    std::uint32_t FRowId = 0;
    const std::uint8_t* FRow = nullptr;
    std::uint32_t FRowSize = 0;
    std::uint64_t FGeneration = 0;
    bool FCracked = false;
    std::vector<TColumnLayout> FLayout;
    std::vector<TField> FFields;
    std::vector<TCell> FCells;
    std::vector<std::uint8_t> FRowPage; // the current page, when it has to be decoded
    std::vector<std::uint8_t> FOverflowPage;
    std::vector<std::uint8_t> FLongValuePage;
    std::vector<std::uint8_t> FOwnerPage;
    std::vector<std::shared_ptr<const TMdbFile::TComplexValues>> FComplex;
};

} // namespace tabulex
