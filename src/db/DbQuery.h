#pragma once

#include "db/mdb/DbValue.h"
#include "model/FieldType.h"
#include "platform/Strings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TDbConnection;

//! A query on a connection: SQL text in Access's dialect, opened into a forward-only row
//! stream. A plain SELECT of columns from one table is read straight from the table; every
//! other statement runs through SQLite. Values are exact, not regionally formatted: text as
//! UTF-8, numbers as decimal digits with ".", dates as 'YYYY-MM-DD HH:MM:SS[.f]', Yes/No as
//! True/False, GUIDs as {...}, bytes as upper-case hex. Texts and bytes handed out as
//! std::string_view stay valid until Next or Close.
class TDbQuery {
public:
    explicit TDbQuery(TDbConnection& connection);
    ~TDbQuery();
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    TDbConnection& Connection() const { return FConnection; }
    void SetSql(std::string sql) { FSql = std::move(sql); }
    const std::string& Sql() const { return FSql; }
    //! Accepted for compatibility: rows are always streamed forward.
    void SetUniDirectional(bool value) { FUniDirectional = value; }
    bool UniDirectional() const { return FUniDirectional; }
    //! Rows looked at ahead to type expression columns (at least 1).
    void SetFetchRows(int value) { FFetchRows = value < 1 ? 1 : value; }
    int FetchRows() const { return FFetchRows; }
    //! Accepted for compatibility: RecordCount always counts the full result.
    void SetQueryRecCount(bool value) { FQueryRecCount = value; }
    bool QueryRecCount() const { return FQueryRecCount; }
    //! Accepted for compatibility: Access has no fixed-length text to trim.
    void SetTrimFixedChar(bool value) { FTrimFixedChar = value; }
    bool TrimFixedChar() const { return FTrimFixedChar; }
    //! Options of the driver ("FetchAll", ...), kept and given back; rows always stream.
    void SetSpecificOption(std::string_view name, std::string_view value) {
        FSpecificOptions.Set(name, value);
    }
    const std::string& SpecificOption(std::string_view name) const {
        return FSpecificOptions.Value(name);
    }
    //! Whether a plain table read may bypass SQLite (on by default).
    void SetDirectReads(bool value) { FDirectReads = value; }

    //! Runs the statement. Throws EDbReadOnly, EDbSqlError or EDbDamaged.
    void Open();
    void Close();
    bool Active() const { return FActive; }
    //! True when there is no current row (right after opening an empty result too).
    bool Eof() const { return FEof; }
    void Next();
    //! 1 for the first row; 0 before any.
    std::int64_t RecNo() const { return FRecNo; }
    //! The number of rows of the whole result (counted once; exact for table reads from a
    //! scan of the pages); -1 when counting fails, 0 when closed. Throws EDbInterrupted.
    std::int64_t RecordCount();
    //! True when the open statement is read straight from a table.
    bool ReadsDirectly() const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const std::string& FieldName(int field) const { return FFields.at(field).Name; }
    TFieldType FieldType(int field) const { return FFields.at(field).Type; }
    //! Position of a field by name (ASCII case ignored), -1 when missing.
    int FieldIndex(std::string_view name) const;

    bool IsNull(int field);
    std::string_view AsText(int field);
    //! The stored bytes of binary fields; the UTF-8 text of the others.
    std::string_view AsBytes(int field);
    std::int64_t AsInt64(int field);
    double AsDouble(int field);
    bool AsBoolean(int field);
    //! All zero when the value is NULL or not a date.
    TDbDateTime AsDateTime(int field);

    class TSource;

private:
    struct TField {
        std::string Name;
        TFieldType Type = ftUnknown;
    };
    // Runs before every value a row hands out: the test stays inline, the error apart.
    void CheckRow(int field) const {
        if (!FActive || FEof || static_cast<std::size_t>(field) >= FFields.size()) [[unlikely]]
            NoRow(field);
    }
    [[noreturn]] void NoRow(int field) const;

    TDbConnection& FConnection;
    std::string FSql;
    bool FUniDirectional = true;
    int FFetchRows = 50;
    bool FQueryRecCount = true;
    bool FDirectReads = true;
    bool FTrimFixedChar = false;
    TNameValueList FSpecificOptions;
    bool FActive = false;
    bool FEof = true;
    std::int64_t FRecNo = 0;
    std::int64_t FRecordCount = -2; // -2: not counted yet
    std::vector<TField> FFields;
    std::unique_ptr<TSource> FSource;
};

} // namespace tabulex
