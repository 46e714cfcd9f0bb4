/*
 * Turns a TTableInfo into a create-table statement and create-index statements, then runs them
 * through a TSqlExecutor. Column names are cut to the dialect's maximum and made unique, and every
 * key, not-null rule and index follows those renames. The dialect's differences come through
 * virtual methods (SqlType, DefaultClause, AutoIncrementClause, TableOptions, AdjustName) and
 * through FHelper, which qualifies and quotes names. A subclass constructor must set FHelper
 * before Build or Create is called. NewTableCreator returns only the Access creator.
 */
#include "source/TableCreator.h"

#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"
#include "source/SourceError.h"
#include "source/SqlExecutor.h"

#include <random>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr const char* kLineBreak = "\n";

// The loop needs NextCodePoint to move i past one character on each call. For example, a two-byte
// "é" counts as 1.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        NextCodePoint(text, i);
    return count;
}

// The first `count` characters of a UTF-8 text.
std::string LeftCharacters(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n)
        NextCodePoint(text, i);
    return std::string(text.substr(0, i));
}

// The loop runs while start <= size, so a trailing comma yields a last empty piece, and empty
// pieces are dropped: "a, b,,c," gives {"a","b","c"}, and "" gives none.
std::vector<std::string> SplitColumns(const std::string& list) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string column(Trim(std::string_view(list).substr(start, comma - start)));
        if (!column.empty())
            columns.push_back(column);
        start = comma + 1;
    }
    return columns;
}

bool IsTrue(const std::string& value) {
    return SameText(value, "True");
}

bool HasName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& other : names)
        if (SameText(other, name))
            return true;
    return false;
}

// The name cut to the maximum; a name already taken gets "_2", "_3"... within it.
std::string UniqueColumnName(const std::string& original, const std::vector<std::string>& names,
                             std::size_t maximum) {
    std::string name = LeftCharacters(original, maximum);
    if (!HasName(names, name))
        return name;
    const std::string stem =
        CharacterCount(name) == maximum ? LeftCharacters(name, maximum - 2) : name;
    int n = 2;
    while (HasName(names, stem + "_" + std::to_string(n)))
        ++n;
    return stem + "_" + std::to_string(n);
}

//! The column names of a new table, in its order, and what each name of the structure became.
struct TColumnNames {
    std::vector<std::string> Names;
    TNameValueList Renamed;
    std::string NewName(const std::string& column) const {
        return Renamed.Contains(column) ? Renamed.Value(column) : column;
    }
};

// Column names fit the maximum and are unique; indexes and keys follow the renames.
TColumnNames FitColumnNames(const TTableInfo& info, std::size_t maximum) {
    TColumnNames columns;
    for (const auto& original : info.ColumnNames) {
        std::string name = UniqueColumnName(original, columns.Names, maximum);
        columns.Names.push_back(name);
        columns.Renamed.Set(original, name);
    }
    return columns;
}

// Not Null: what the user chose, and every key column and every column that alone makes a
// unique index.
bool NotNull(const TTableInfo& info, const std::string& column) {
    if (info.Nullables.Contains(column) && !IsTrue(info.Nullables.Value(column)))
        return true;
    if (IsTrue(info.PrimaryKeys.Value(column)))
        return true;
    for (const auto& [index, list] : info.IndexColumns.Entries())
        if (SameText(info.IndexKinds.Value(index), "UNIQUE") &&
            SplitColumns(list) == std::vector<std::string>{column})
            return true;
    return false;
}

// The maps of info are looked up by the original column; only the text uses the new name. Every
// definition ends with a comma and a line break; CreateText removes the last one when no key
// constraint follows.
std::string ColumnDefinition(const TTableCreator& creator, const TTableInfo& info,
                             const std::string& column, const std::string& name) {
    std::string text = name + " " + creator.SqlType(info.ColumnTypes.Value(column));
    if (!info.Defaults.Value(column).empty())
        text += creator.DefaultClause(info.Defaults.Value(column));
    if (NotNull(info, column))
        text += " not null ";
    if (IsTrue(info.AutoIncrements.Value(column)))
        text += creator.AutoIncrementClause();
    return text + "," + kLineBreak;
}

std::vector<std::string> KeyColumns(const TTableInfo& info, const TColumnNames& names) {
    std::vector<std::string> keys;
    for (const auto& column : info.ColumnNames)
        if (IsTrue(info.PrimaryKeys.Value(column)))
            keys.push_back(names.NewName(column));
    return keys;
}

// The constraint name drops blanks from the table name, turns "-" into "_" and is cut to the
// maximum: "Order Items" becomes "pk_OrderItems".
std::string KeyConstraint(const TTableInfo& info, const std::vector<std::string>& keys,
                          std::size_t maximum) {
    std::string keyName = ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
    keyName = LeftCharacters("pk_" + keyName, maximum);
    std::string text = "CONSTRAINT " + keyName + " PRIMARY KEY(";
    for (std::size_t k = 0; k < keys.size(); ++k)
        text += (k ? "," : "") + keys[k];
    return text + ")";
}

// Trim also removes the final line break, and CreateText adds it back.
std::string WithoutLastComma(const std::string& text) {
    std::string trimmed(Trim(text));
    if (!trimmed.empty() && trimmed.back() == ',')
        trimmed.pop_back();
    return trimmed;
}

// The constraint is added only when no column text already says "primary key" in any letter case.
// When it is added, the last column's comma separates it; otherwise that comma is removed.
std::string CreateText(const TTableCreator& creator, const TTableInfo& info,
                       const TColumnNames& names, const std::string& table) {
    std::string text = "create table " + table + " (" + kLineBreak;
    for (std::size_t i = 0; i < info.ColumnNames.size(); ++i)
        text += ColumnDefinition(creator, info, info.ColumnNames[i], names.Names[i]);
    const std::vector<std::string> keys = KeyColumns(info, names);
    if (!keys.empty() && LowerCase(text).find("primary key") == std::string::npos)
        text += KeyConstraint(info, keys, creator.MaxNameLength);
    else
        text = WithoutLastComma(text);
    return text + kLineBreak + ")" + creator.TableOptions();
}

// The index's columns by their new names; none when a key column is among them.
std::vector<std::string> IndexedColumns(const TTableInfo& info, const std::string& list,
                                        const TColumnNames& names) {
    std::vector<std::string> columns = SplitColumns(list);
    bool hasKey = false;
    for (auto& column : columns) {
        hasKey = hasKey || IsTrue(info.PrimaryKeys.Value(column));
        column = names.NewName(column);
    }
    return hasKey ? std::vector<std::string>{} : columns;
}

// A name no other index of the table has; taken gets it.
std::string UniqueIndexName(const std::string& index, std::vector<std::string>& taken,
                            std::size_t maximum, std::mt19937& random) {
    std::string name = ReplaceAll(LeftCharacters(ReplaceAll(index, " ", ""), maximum), ".", "_");
    if (CharacterCount(name) > 3)
        while (HasName(taken, name))
            name = LeftCharacters(name, 3) + "_" + std::to_string(random() % 100);
    taken.push_back(name);
    return name;
}

// The table is already qualified, and only the columns are quoted by the helper.
std::string IndexStatement(const TDBHelper& helper, bool unique, const std::string& name,
                           const std::string& table, const std::vector<std::string>& columns) {
    std::string statement = std::string("create ") + (unique ? "unique " : "") + "index " + name +
                            " on " + table + " (";
    for (std::size_t c = 0; c < columns.size(); ++c)
        statement += (c ? "," : "") + helper.QuoteName(columns[c]);
    return statement + ")";
}

} // namespace

TTableCreator::TTableCreator()
    : QuoteChars{"\"", "[", "]"}, RemovedChars{"(", ")", "'", "#", "$"},
      Separators{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"},
      FullWidthChars{"\xEF\xBC\x88", "\xEF\xBC\x89"} {}

TTableCreator::~TTableCreator() = default;

std::string TTableCreator::DefaultClause(const std::string& value) const {
    return " default " + value;
}

// Length is checked in characters before characters are searched for. Every removed or separator
// string found is listed followed by a blank. For example, "my-table" with what "Table" gives:
// Table can not contain char " -  ".
std::string TTableCreator::NameProblem(const std::string& name, const std::string& what,
                                       std::size_t maximum) const {
    if (CharacterCount(name) > maximum)
        return what + " length can not > " + std::to_string(maximum) + ".";
    std::string found;
    for (const auto* list : {&RemovedChars, &Separators})
        for (const auto& c : *list)
            if (name.find(c) != std::string::npos)
                found += c + " ";
    if (found.empty())
        return {};
    return what + " can not contain char \" " + found + " \".";
}

// The order matters. Dropping quotes first turns "[dbo].[Name]" into "dbo.Name". A column then
// keeps "Name", while a table name has the dot made "_", giving "dbo_Name". A name ending in "."
// is not split. Columns are cut to MaxNameLength, and tables to MaxTableNameLength.
std::string TTableCreator::CleanName(const std::string& name, bool column) const {
    std::string clean(Trim(name));
    for (const auto& c : QuoteChars)
        clean = ReplaceAll(clean, c, "");
    for (const auto& c : RemovedChars)
        clean = ReplaceAll(clean, c, "");
    // A qualified column name (table.column) keeps its last part.
    if (column && clean.find('.') != std::string::npos && clean.back() != '.')
        clean = clean.substr(clean.rfind('.') + 1);
    for (const auto* list : {&Separators, &FullWidthChars})
        for (const auto& c : *list)
            clean = ReplaceAll(clean, c, "_");
    return AdjustName(LeftCharacters(clean, column ? MaxNameLength : MaxTableNameLength));
}

// Each call replaces FCreate and clears FIndexes, so index names are made unique within one build
// only. The random source is seeded anew on every build.
void TTableCreator::Build(const TTableInfo& info) {
    if (!FHelper)
        throw ESourceError("The table creator has no SQL dialect.");
    const TColumnNames names = FitColumnNames(info, MaxNameLength);
    const std::string table = FHelper->QualifiedName(info.Schema, info.TableName);
    FCreate = CreateText(*this, info, names, table);
    FIndexes.clear();
    std::vector<std::string> indexNames;
    std::mt19937 random(std::random_device{}());
    for (const auto& [index, list] : info.IndexColumns.Entries()) {
        const std::vector<std::string> columns = IndexedColumns(info, list, names);
        if (columns.empty())
            continue;
        const std::string name = UniqueIndexName(index, indexNames, MaxNameLength, random);
        const bool unique = SameText(info.IndexKinds.Value(index), "UNIQUE");
        FIndexes.push_back(IndexStatement(*FHelper, unique, name, table, columns));
    }
}

std::string TTableCreator::SqlText() const {
    std::string text = FCreate + kLineBreak;
    for (const auto& statement : FIndexes)
        text += statement + kLineBreak;
    return text;
}

// Returns false only when the create statement returns false. The results of the index statements
// are not checked.
bool TTableCreator::Create(const TTableInfo& info, TSqlExecutor& executor) {
    Build(info);
    if (!executor.Execute(FCreate))
        return false;
    for (const auto& statement : FIndexes)
        executor.Execute(statement);
    return true;
}

// Setting FHelper here is what lets Build run. Defaults never reach the Access text, because
// DefaultClause is overridden to return nothing.
TAccessTableCreator::TAccessTableCreator() {
    DataTypes = {"Text(255)", "Memo",      "Number",   "Integer",    "DateTime", "Date",
                 "Time",      "TimeStamp", "Currency", "AutoNumber", "YesNo",    "OLE Object"};
    DefaultDataType = "Text(255)";
    NotInPrimaryKey = {"OLE Object", "Memo"};
    MaxTableNameLength = 255;
    MaxNameLength = 64;
    ShowsDefault = false;
    ShowsAutoIncrement = false;
    AllowsIndexes = true;
    FHelper = NewDBHelper("Access");
}

// Dialog type names are matched without regard to letter case: "yes/no" becomes "YESNO". Any other
// type, such as "Integer", passes through unchanged.
std::string TAccessTableCreator::SqlType(const std::string& typeText) const {
    static const std::pair<const char*, const char*> kSpelled[] = {
        {"Date/Time", "DateTime"},
        {"AutoNumber", "Counter"},
        {"Yes/No", "YESNO"},
        {"OLE Object", "LONGBINARY"},
    };
    for (const auto& [shown, sql] : kSpelled)
        if (SameText(typeText, shown))
            return sql;
    return typeText;
}

// Only a dialect named "Access" gives a creator. An unknown type, or any other known one, throws.
std::unique_ptr<TTableCreator> NewTableCreator(const std::string& dbType) {
    const TDialect* dialect = FindDialect(dbType);
    if (dialect && dialect->Name == "Access")
        return std::make_unique<TAccessTableCreator>();
    throw ESourceError("Can not find class type: U" + dbType + "TableCreator.T" + dbType +
                       "TableCreator");
}

} // namespace tabulex
