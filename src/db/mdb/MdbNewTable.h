#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Access column type codes as stored in a table definition.
enum class TMdbColumnType : std::uint8_t {
    Bool = 0x01,
    Byte = 0x02,
    Int = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

//! A column of a table to be created.
struct TMdbNewColumn {
    std::string Name;
    TMdbColumnType Type = TMdbColumnType::Text;
    std::uint16_t Characters = 255; //!< maximum length of Text (characters) and Binary (bytes)
    std::uint8_t Precision = 18;    //!< Numeric only
    std::uint8_t Scale = 0;         //!< Numeric only
    bool Required = false;
    bool AutoNumber = false;  //!< Long only
    std::string DefaultValue; //!< Access expression, empty for none
};

//! An index of a table to be created.
struct TMdbNewIndex {
    std::string Name;
    std::vector<std::string> Columns;
    bool Primary = false;
    bool Unique = false;
    std::vector<bool> Descending; //!< per column; missing ones ascend
    bool IgnoreNulls = false;     //!< rows whose key columns are all NULL get no entry
    bool Required = false;        //!< no key column may be NULL
};

struct TMdbColumn;

//! A column of an existing table as the value encoders take it; its stored default (an
//! expression) becomes the text between the quotes when it is a quoted text.
TMdbNewColumn MdbNewColumnOf(const TMdbColumn& column);

//! A table to be created.
struct TMdbNewTable {
    std::string Name;
    std::vector<TMdbNewColumn> Columns;
    std::vector<TMdbNewIndex> Indexes;
};

//! A value to store: std::nullopt is NULL; otherwise the value's text as an SQL literal gives
//! it (numbers with '.', dates "yyyy-mm-dd hh:nn:ss", Booleans True/False/Yes/No/-1/0, GUIDs
//! "{...}"); Binary and OLE columns take the raw bytes.
using TMdbInput = std::optional<std::string>;

//! Fixed size of a type in the row, 0 for Booleans (kept in the null mask) and variable types.
std::size_t MdbFixedSize(TMdbColumnType type);
//! True for the types stored in the variable part of a row.
bool MdbIsVariable(TMdbColumnType type);
//! True for Memo and OLE, whose values may live on long-value pages.
bool MdbIsLongValue(TMdbColumnType type);

//! Encodes a value of a fixed-size type into size bytes at out; throws EDbError with a message
//! naming the value and the column when the text does not fit the type.
void MdbEncodeFixed(const TMdbNewColumn& column, const std::string& text, std::uint8_t* out);
//! Encodes a Text, Memo (UTF-16LE) or Binary/OLE (raw) value.
std::string MdbEncodeVariable(const TMdbNewColumn& column, const std::string& text);
//! MdbEncodeVariable appending to out, which a value that does not fit leaves as it was.
void MdbAppendVariable(const TMdbNewColumn& column, std::string_view text, std::string& out);
//! The 12-byte header a row keeps for a Memo or OLE value (bytes as stored), followed by the
//! value itself when it is short enough to stay in the row. Longer values go to long-value
//! rows through putRow, which gives each row's pointer: one row, or a chain of rows each
//! starting with the pointer of the next. Throws EDbError, naming table, for a value larger
//! than Access allows.
std::string MdbLongValue(const std::string& bytes, const std::string& table,
                         const std::function<std::uint32_t(const std::string&)>& putRow);
//! True for a Boolean text that means True; throws for text that is no Boolean.
bool MdbBooleanValue(const TMdbNewColumn& column, const std::string& text);
//! Access day serial of a date text; throws EDbError naming the column on a bad date.
double MdbDateSerial(const TMdbNewColumn& column, const std::string& text);

} // namespace tabulex
