#pragma once

#include "model/FieldType.h"

#include <string>
#include <string_view>

namespace tabulex {

struct TMdbColumn;

// How Access column types reach the rest of the program. The writers treat only the
// NumericFieldType set as numbers, and the reader prints each field type in its own way,
// so every choice below keeps numbers numeric where that is exact and never loses a digit:
//
// | Access type            | field type  | SQLite declared type | why |
// |------------------------|-------------|----------------------|------------------------------------|
// | Yes/No                 | ftBoolean   | BOOLEAN (-1/0)       | printed True/False | | Byte |
// ftSmallint  | BYTE                 | ftByte is not numeric; 0-255 fits  | | Integer | ftSmallint
// | SMALLINT             | 16 bits                            | | Long Integer           |
// ftInteger   | INTEGER              | 32 bits                            | | AutoNumber (Long) |
// ftAutoInc   | COUNTER              | numeric, marks the counter         | | Large Number |
// ftLargeint  | BIGINT               | 64 bits exactly                    | | Single | ftFloat |
// REAL                 | ftSingle is not numeric; the value | |                        | | | goes
// through its shortest decimal, | |                        |             |                      |
// so 0.15 stays 0.15                 | | Double                 | ftFloat     | DOUBLE | | |
// Currency               | ftBCD       | CURRENCY             | printed with up to four decimals |
// |                        |             |                      | and all 19 digits; ftCurrency
// would| |                        |             |                      | print 15 significant
// digits only   | | Decimal(p,s), s <= 4   | ftBCD       | DECIMAL(p,s)         | fits the currency
// form exactly     | |   and p - s <= 14      |             |                      | | | other
// Decimal(p,s)     | ftFMTBcd    | DECIMAL(p,s)         | exact decimal text; ftBCD would cut| | |
// |                      | decimals beyond four               | | Date/Time              |
// ftDateTime  | DATETIME             |                                    | | Date/Time Extended |
// ftTimeStamp | DATETIME2            | carries 100 ns                     | | Text | ftWideString|
// TEXT(n)              | UTF-8 text                         | | Memo (Long Text)       | ftWideMemo
// | LONGTEXT             | any length                         | | Attachment, multi-value|
// ftWideMemo  | LONGTEXT             | file names / values joined by ";"  | | OLE Object | ftBlob
// | BLOB                 | bytes (text form: upper-case hex)  | | Binary                 |
// ftVarBytes  | VARBINARY(n)         | bytes (text form: upper-case hex)  | | Replication ID (GUID)
// | ftGuid      | GUID                 | {XXXXXXXX-XXXX-...} as Access shows| | anything else |
// ftVarBytes  | BLOB                 | the stored bytes, nothing dropped  |

//! The field type of an Access column (table above).
TFieldType FieldTypeOfColumn(const TMdbColumn& column);
//! The column's type in the SQLite schema of its virtual table (table above).
std::string DeclaredTypeOfColumn(const TMdbColumn& column);
//! DATA_TYPE of the "Columns" metadata: the Access ODBC type names (VARCHAR, LONGCHAR,
//! INTEGER, COUNTER, DECIMAL, ...), which the dictionary decorates with length or precision.
std::string TypeNameOfColumn(const TMdbColumn& column);
//! The field type back from a declared type of the schema above; ftUnknown when the text is
//! not one of them (an expression column), so the caller infers it from the values.
TFieldType FieldTypeOfDeclared(std::string_view declaredType);
//! The field type of a Decimal column with this precision and scale.
TFieldType FieldTypeOfDecimal(int precision, int scale);

} // namespace tabulex
