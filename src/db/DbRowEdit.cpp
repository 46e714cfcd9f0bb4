/*
 * Decides whether a SELECT's result grid can be edited, and builds the Access UPDATE that writes
 * one row's edited cells back. RowEditTarget prepares the statement and asks SQLite which table
 * and column each result column reads. It then looks up that table in the open file to find key
 * columns among the result; any failure yields a target holding only a Reason. RowUpdateStatement
 * takes that target and a TRowEdit, turning each cell text into a typed literal through
 * AccessLiteral and each shown key value into a WHERE term. Every name goes through Bracketed, and
 * every value goes through a literal builder that either writes it in a fixed form or refuses it
 * with EDbError.
 */
#include "db/DbRowEdit.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/accesssql/AccessFunctionDate.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace tabulex {

namespace {

bool IsWholeNumberType(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsTextType(TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
        return true;
    default:
        // Memo types count as text, so they are quoted like strings and may also serve as key
        // columns.
        return IsMemoFieldType(type);
    }
}

bool IsNumberType(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd ||
           type == ftSingle || type == ftExtended;
}

// The types a cell edit can be written back as; binary, GUID and complex columns stay as
// they are.
bool IsEditableType(TFieldType type) {
    return IsWholeNumberType(type) || IsTextType(type) || IsNumberType(type) ||
           IsDateTimeFieldType(type) || type == ftBoolean;
}

// Names come from the file's catalog; Access allows no "]" in them, so one that has it is
// refused rather than quoted.
std::string Bracketed(const std::string& name) {
    if (name.find(']') != std::string::npos)
        throw EDbError("The name \"" + name + "\" cannot be written in a statement.");
    return "[" + name + "]";
}

// Wraps text in single quotes and doubles each quote inside, so O'Brien becomes 'O''Brien' and the
// value cannot end the literal early.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// Always throws; the message quotes the rejected text and names the column, e.g. "abc" is not a
// whole number for column Qty.
[[noreturn]] void Refuse(std::string_view text, std::string_view column, std::string_view what) {
    throw EDbError("\"" + std::string(text) + "\" is not " + std::string(what) + " for column " +
                   std::string(column) + ".");
}

// Digits with an optional sign: the only texts a whole-number literal may be.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    // An empty text or a lone sign is not a whole number; "-12" passes, while "1 2" and "1.0" do
    // not.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Digits with an optional sign, point and exponent: 1.5, -.5, 2e-3.
bool IsNumber(std::string_view text) {
    // Splits at the first e or E; the part after it must be a signed whole number, so "2e-3"
    // passes while "2e" and "2e1.5" fail.
    const std::size_t exponent = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponent);
    if (exponent != std::string_view::npos && !IsWholeNumber(text.substr(exponent + 1)))
        return false;
    if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-'))
        mantissa.remove_prefix(1);
    const std::size_t point = mantissa.find('.');
    // With its sign removed, the mantissa must be digits with at most one point: "-.5" leaves "5";
    // "1.2.3" keeps a second point and fails; "." alone leaves nothing and fails. The last check
    // refuses a second sign, as in "+-5".
    std::string digits(mantissa);
    if (point != std::string_view::npos)
        digits.erase(point, 1);
    return !digits.empty() && IsWholeNumber(digits) && digits[0] != '+' && digits[0] != '-';
}

// Matches case-insensitively against a fixed word list: "YES", "On" and "-1" give True, "0" gives
// False, and anything else is refused.
std::string BooleanLiteral(std::string_view text, std::string_view column) {
    static const std::vector<std::pair<std::string_view, bool>> words = {
        {"true", true},   {"yes", true}, {"on", true},   {"-1", true}, {"1", true},
        {"false", false}, {"no", false}, {"off", false}, {"0", false},
    };
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [word, value] : words)
        if (lower == word)
            return value ? "True" : "False";
    Refuse(text, column, "Yes or No");
}

std::string DateLiteral(std::string_view text, std::string_view column) {
    int year = 0, month = 0, day = 0;
    // The current local year goes to the parser together with the regional day and month order. A
    // text that parses but fails InRange is refused too, and the accepted value is written between
    // # marks.
    LocalNow().Parts(year, month, day);
    TAccessDateTime value;
    if (!ParseAccessDateText(text, RegionalDateOrder(), year, value) || !value.InRange())
        Refuse(text, column, "a date");
    return "#" + value.ToText() + "#";
}

// The result columns of the table's primary key, or else of its first unique index, when
// all of them are in the result and hold whole numbers or text.
std::vector<int> KeyColumns(const TMdbTable& table, const TRowEditTarget& target) {
    // Primary indexes go to the front and unique ones to the back, so a primary key is tried first
    // and unique indexes follow in catalog order.
    std::vector<const TMdbIndex*> candidates;
    for (const TMdbIndex& index : table.Indexes())
        if (index.Primary)
            candidates.insert(candidates.begin(), &index);
        else if (index.Unique)
            candidates.push_back(&index);
    for (const TMdbIndex* index : candidates) {
        std::vector<int> key;
        // Index columns are positions in the table's catalog, and each is matched by name against
        // the origin columns of the result. The first column that is missing or of an unsuitable
        // type drops this index.
        for (const int position : index->Columns) {
            const std::string& name = table.Columns()[static_cast<std::size_t>(position)].Name;
            const auto found = std::find(target.Columns.begin(), target.Columns.end(), name);
            if (found == target.Columns.end())
                break;
            const int column = static_cast<int>(found - target.Columns.begin());
            const TFieldType type = target.Types[static_cast<std::size_t>(column)];
            if (!IsWholeNumberType(type) && !IsTextType(type))
                break;
            key.push_back(column);
        }
        // Only a complete match counts: an index on (A, B) whose B is absent or a Date column
        // gives a partial key, and the next candidate is tried. The returned numbers are result
        // column indexes, not catalog positions.
        if (!key.empty() && key.size() == index->Columns.size())
            return key;
    }
    return {};
}

// A target holding only a Reason; Table stays empty, so Editable() is false.
TRowEditTarget NotEditable(std::string reason) {
    TRowEditTarget target;
    target.Reason = std::move(reason);
    return target;
}

} // namespace

// A column can take an edit only when the result is editable, the index is in range, the column
// maps to a table column rather than an expression, and its type has a literal form here.
bool TRowEditTarget::EditableColumn(int column) const {
    return Editable() && column >= 0 && column < static_cast<int>(Columns.size()) &&
           !Columns[static_cast<std::size_t>(column)].empty() &&
           IsEditableType(Types[static_cast<std::size_t>(column)]);
}

TRowEditTarget RowEditTarget(TDbConnection& connection, std::string_view accessSql) {
    std::vector<TFieldType> types;
    TSqliteStatementPtr statement = connection.Prepare(accessSql, &types);
    TRowEditTarget target;
    std::string table;
    // SQLite reports a table and origin name only for columns read straight from a table; an
    // expression gets null and is recorded as "".
    const int count = sqlite3_column_count(statement.get());
    for (int i = 0; i < count; ++i) {
        const char* from = sqlite3_column_table_name(statement.get(), i);
        const char* origin = sqlite3_column_origin_name(statement.get(), i);
        target.Columns.push_back(from && origin ? origin : "");
        if (!from)
            continue;
        // All table-backed columns must read the same table; the first different table ends the
        // search with a reason.
        if (!table.empty() && table != from)
            return NotEditable("The rows come from more than one table; they cannot be edited.");
        table = from;
    }
    target.Types = types;
    // Types is padded with ftUnknown to the length of Columns, and such padded columns fail
    // IsEditableType.
    target.Types.resize(target.Columns.size(), ftUnknown);
    if (table.empty())
        return NotEditable("The rows come from no table; they cannot be edited.");
    // The table name from SQLite is looked up in the open file's catalog, and Table is then set
    // from the catalog's own name.
    const std::shared_ptr<const TMdbTable> definition = connection.File().Table(table);
    if (!definition)
        return NotEditable("The rows come from \"" + table + "\", which cannot be edited.");
    target.Key = KeyColumns(*definition, target);
    if (target.Key.empty())
        return NotEditable("The rows cannot be edited: the result does not hold the primary "
                           "key of \"" +
                           table + "\".");
    target.Table = definition->Name();
    return target;
}

// Checks run in order: empty text first, so clearing any cell gives Null, then text, whole
// numbers, other numbers, Yes/No and dates. A number passes through unchanged once its shape is
// checked, so "-.5" is written as -.5.
std::string AccessLiteral(TFieldType type, std::string_view text, std::string_view column) {
    if (text.empty())
        return "Null";
    if (IsTextType(type))
        return Quoted(text);
    if (IsWholeNumberType(type)) {
        if (!IsWholeNumber(text))
            Refuse(text, column, "a whole number");
        return std::string(text);
    }
    if (IsNumberType(type)) {
        if (!IsNumber(text))
            Refuse(text, column, "a number");
        return std::string(text);
    }
    if (type == ftBoolean)
        return BooleanLiteral(text, column);
    if (IsDateTimeFieldType(type))
        return DateLiteral(text, column);
    throw EDbError("Column " + std::string(column) + " cannot be changed in the grid.");
}

std::string RowUpdateStatement(const TRowEditTarget& target, const TRowEdit& edit) {
    if (!target.Editable())
        throw EDbError(target.Reason);
    std::string sets;
    // Each cell gives one [name] = literal term, and the terms are joined by commas in the order
    // of edit.Cells.
    for (const auto& [column, text] : edit.Cells) {
        if (!target.EditableColumn(column))
            throw EDbError("This column cannot be changed in the grid.");
        const std::string& name = target.Columns[static_cast<std::size_t>(column)];
        sets += (sets.empty() ? "" : ", ") + Bracketed(name) + " = " +
                AccessLiteral(target.Types[static_cast<std::size_t>(column)], text, name);
    }
    std::string where;
    // KeyValues pairs with Key by position; a missing or empty value is refused rather than
    // matched against Null.
    for (std::size_t i = 0; i < target.Key.size(); ++i) {
        const auto column = static_cast<std::size_t>(target.Key[i]);
        const std::string& value = i < edit.KeyValues.size() ? edit.KeyValues[i] : "";
        if (value.empty())
            throw EDbError("The row has no value of its key column " + target.Columns[column] +
                           ".");
        where += (where.empty() ? "" : " AND ") + Bracketed(target.Columns[column]) + " = " +
                 AccessLiteral(target.Types[column], value, target.Columns[column]);
    }
    // With Table Orders, a whole-number ID, Key {0}, Columns {"ID", "Name"}, Cells {{1, "Bob"}}
    // and KeyValues {"7"}, this gives UPDATE [Orders] SET [Name] = 'Bob' WHERE [ID] = 7.
    return "UPDATE " + Bracketed(target.Table) + " SET " + sets + " WHERE " + where;
}

} // namespace tabulex
