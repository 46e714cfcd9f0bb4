/*
 * Describes each Access column type in three ways: the program's field type, the declared type
 * written into the SQLite schema, and the ODBC-style type name shown in the column metadata.
 * FieldTypeOfDeclared reads a declared type back into a field type. Each function switches on
 * column.Type, and AutoNumber only changes the result for Long columns. Decimal columns and
 * DECIMAL(p,s) text both go through FieldTypeOfDecimal, so a column and its declared type give the
 * same field type.
 */
#include "db/mdb/DbTypeMap.h"

#include "db/mdb/MdbTable.h"
#include "platform/Strings.h"

#include <charconv>

namespace tabulex {

// ftBCD holds at most four decimals and 14 integer digits. (18,4) has 14 integer digits and gives
// ftBCD, (18,5) gives ftFMTBcd for its fifth decimal, and (20,4) gives ftFMTBcd for its 16 integer
// digits.
TFieldType FieldTypeOfDecimal(int precision, int scale) {
    return scale <= 4 && precision - scale <= 14 ? ftBCD : ftFMTBcd;
}

TFieldType FieldTypeOfColumn(const TMdbColumn& column) {
    switch (column.Type) {
    case mtBool:
        return ftBoolean;
    case mtByte:
    case mtInt:
        return ftSmallint;
    case mtLong:
        return column.AutoNumber ? ftAutoInc : ftInteger;
    case mtBigInt:
        return ftLargeint;
    case mtMoney:
        return ftBCD;
    case mtFloat:
    case mtDouble:
        return ftFloat;
    case mtNumeric:
        return FieldTypeOfDecimal(column.Precision, column.Scale);
    case mtDateTime:
        return ftDateTime;
    case mtExtDateTime:
        return ftTimeStamp;
    case mtText:
        return ftWideString;
    case mtMemo:
    case mtComplex:
        return ftWideMemo;
    case mtOle:
        return ftBlob;
    case mtGuid:
        return ftGuid;
    default:
        // Types without a case here, including mtBinary, end up as ftVarBytes, so none of their
        // bytes are dropped.
        return ftVarBytes;
    }
}

std::string DeclaredTypeOfColumn(const TMdbColumn& column) {
    switch (column.Type) {
    case mtBool:
        return "BOOLEAN";
    case mtByte:
        return "BYTE";
    case mtInt:
        return "SMALLINT";
    case mtLong:
        return column.AutoNumber ? "COUNTER" : "INTEGER";
    case mtBigInt:
        return "BIGINT";
    case mtMoney:
        return "CURRENCY";
    case mtFloat:
        return "REAL";
    case mtDouble:
        return "DOUBLE";
    case mtNumeric:
        // FieldTypeOfDeclared parses precision and scale back out of this text.
        return "DECIMAL(" + std::to_string(column.Precision) + "," + std::to_string(column.Scale) +
               ")";
    case mtDateTime:
        return "DATETIME";
    case mtExtDateTime:
        return "DATETIME2";
    case mtText:
        return "TEXT(" + std::to_string(column.Length) + ")";
    case mtMemo:
    case mtComplex:
        return "LONGTEXT";
    case mtBinary:
        return "VARBINARY(" + std::to_string(column.Length) + ")";
    case mtGuid:
        return "GUID";
    default:
        // OLE Object and any type without its own case are declared BLOB.
        return "BLOB";
    }
}

std::string TypeNameOfColumn(const TMdbColumn& column) {
    switch (column.Type) {
    case mtBool:
        return "BIT";
    case mtByte:
        return "BYTE";
    case mtInt:
        return "SMALLINT";
    case mtLong:
        return column.AutoNumber ? "COUNTER" : "INTEGER";
    case mtBigInt:
        return "BIGINT";
    case mtMoney:
        return "CURRENCY";
    case mtFloat:
        return "REAL";
    case mtDouble:
        return "DOUBLE";
    case mtNumeric:
        return "DECIMAL";
    case mtDateTime:
        return "DATETIME";
    case mtExtDateTime:
        return "DATETIME2";
    case mtText:
        return "VARCHAR";
    case mtMemo:
    case mtComplex:
        return "LONGCHAR";
    case mtBinary:
        return "VARBINARY";
    case mtGuid:
        return "GUID";
    default:
        return "LONGBINARY";
    }
}

TFieldType FieldTypeOfDeclared(std::string_view declared) {
    const std::size_t paren = declared.find('(');
    // Only the word before any '(' is compared, trimmed and upper-cased, so "text(255)" matches
    // TEXT; with no parenthesis, substr takes the whole string.
    const std::string word = UpperCase(Trim(declared.substr(0, paren)));
    if (word == "BOOLEAN")
        return ftBoolean;
    if (word == "BYTE" || word == "SMALLINT")
        return ftSmallint;
    if (word == "INTEGER")
        return ftInteger;
    if (word == "COUNTER")
        return ftAutoInc;
    if (word == "BIGINT")
        return ftLargeint;
    if (word == "CURRENCY")
        return ftBCD;
    if (word == "REAL" || word == "DOUBLE")
        return ftFloat;
    if (word == "DATETIME")
        return ftDateTime;
    if (word == "DATETIME2")
        return ftTimeStamp;
    if (word == "TEXT")
        return ftWideString;
    if (word == "LONGTEXT")
        return ftWideMemo;
    if (word == "BLOB")
        return ftBlob;
    if (word == "VARBINARY")
        return ftVarBytes;
    if (word == "GUID")
        return ftGuid;
    // DECIMAL without a parenthesis falls through to ftUnknown. For "DECIMAL(18,6)", precision is
    // read as 18 and scale as 6 after the comma, which gives ftFMTBcd.
    if (word == "DECIMAL" && paren != std::string_view::npos) {
        int precision = 0;
        int scale = 0;
        const char* p = declared.data() + paren + 1;
        const char* end = declared.data() + declared.size();
        auto first = std::from_chars(p, end, precision);
        // A missing scale or an unreadable number leaves that value at 0, so "DECIMAL(10)" is read
        // as (10,0) and gives ftBCD.
        if (first.ptr < end && *first.ptr == ',')
            std::from_chars(first.ptr + 1, end, scale);
        return FieldTypeOfDecimal(precision, scale);
    }
    return ftUnknown;
}

} // namespace tabulex
