#include "source/TableCreator.h"

#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"
#include "source/SqlExecutor.h"

#include <random>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr const char* kLineBreak = "\n";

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

} // namespace

TTableCreator::TTableCreator()
    : QuoteChars{"\"", "[", "]"}, RemovedChars{"(", ")", "'", "#", "$"},
      Separators{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"},
      FullWidthChars{"\xEF\xBC\x88", "\xEF\xBC\x89"} {}

TTableCreator::~TTableCreator() = default;

std::string TTableCreator::DefaultClause(const std::string& value) const {
    return " default " + value;
}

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

void TTableCreator::Build(const TTableInfo& info) {
    if (!FHelper)
        throw std::runtime_error("The table creator has no SQL dialect.");
    // Column names fit the maximum and are unique; indexes and keys follow the renames.
    TNameValueList renamed;
    std::vector<std::string> names;
    for (const auto& original : info.ColumnNames) {
        std::string name = LeftCharacters(original, MaxNameLength);
        auto used = [&](const std::string& n) {
            for (const auto& other : names)
                if (SameText(other, n))
                    return true;
            return false;
        };
        if (used(name)) {
            const std::string stem = CharacterCount(name) == MaxNameLength
                                         ? LeftCharacters(name, MaxNameLength - 2)
                                         : name;
            int n = 2;
            while (used(stem + "_" + std::to_string(n)))
                ++n;
            name = stem + "_" + std::to_string(n);
        }
        names.push_back(name);
        renamed.Set(original, name);
    }
    auto newName = [&](const std::string& column) {
        return renamed.Contains(column) ? renamed.Value(column) : column;
    };
    // Not Null: what the user chose, and every key column and every column that alone
    // makes a unique index.
    std::vector<std::string> keys;
    for (const auto& column : info.ColumnNames)
        if (IsTrue(info.PrimaryKeys.Value(column)))
            keys.push_back(newName(column));
    auto notNull = [&](const std::string& column) {
        if (info.Nullables.Contains(column) && !IsTrue(info.Nullables.Value(column)))
            return true;
        if (IsTrue(info.PrimaryKeys.Value(column)))
            return true;
        for (const auto& [index, list] : info.IndexColumns.Entries())
            if (SameText(info.IndexKinds.Value(index), "UNIQUE") &&
                SplitColumns(list) == std::vector<std::string>{column})
                return true;
        return false;
    };

    const std::string table = FHelper->QualifiedName(info.Schema, info.TableName);
    std::string text = "create table " + table + " (" + kLineBreak;
    for (std::size_t i = 0; i < info.ColumnNames.size(); ++i) {
        const std::string& column = info.ColumnNames[i];
        text += names[i] + " " + SqlType(info.ColumnTypes.Value(column));
        if (!info.Defaults.Value(column).empty())
            text += DefaultClause(info.Defaults.Value(column));
        if (notNull(column))
            text += " not null ";
        if (IsTrue(info.AutoIncrements.Value(column)))
            text += AutoIncrementClause();
        text += std::string(",") + kLineBreak;
    }
    if (!keys.empty() && LowerCase(text).find("primary key") == std::string::npos) {
        std::string keyName = ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
        keyName = LeftCharacters("pk_" + keyName, MaxNameLength);
        text += "CONSTRAINT " + keyName + " PRIMARY KEY(";
        for (std::size_t k = 0; k < keys.size(); ++k)
            text += (k ? "," : "") + keys[k];
        text += ")";
    } else {
        text = std::string(Trim(text));
        if (!text.empty() && text.back() == ',')
            text.pop_back();
    }
    FCreate = text + kLineBreak + ")" + TableOptions();

    FIndexes.clear();
    std::vector<std::string> indexNames;
    std::mt19937 random(std::random_device{}());
    for (const auto& [index, list] : info.IndexColumns.Entries()) {
        std::vector<std::string> columns = SplitColumns(list);
        bool hasKey = false;
        for (auto& column : columns) {
            hasKey = hasKey || IsTrue(info.PrimaryKeys.Value(column));
            column = newName(column);
        }
        if (hasKey || columns.empty())
            continue;
        std::string name =
            ReplaceAll(LeftCharacters(ReplaceAll(index, " ", ""), MaxNameLength), ".", "_");
        auto taken = [&](const std::string& n) {
            for (const auto& other : indexNames)
                if (SameText(other, n))
                    return true;
            return false;
        };
        if (CharacterCount(name) > 3)
            while (taken(name))
                name = LeftCharacters(name, 3) + "_" + std::to_string(random() % 100);
        indexNames.push_back(name);
        std::string statement =
            std::string("create ") +
            (SameText(info.IndexKinds.Value(index), "UNIQUE") ? "unique " : "") + "index " + name +
            " on " + table + " (";
        for (std::size_t c = 0; c < columns.size(); ++c)
            statement += (c ? "," : "") + FHelper->QuoteName(columns[c]);
        FIndexes.push_back(statement + ")");
    }
}

std::string TTableCreator::SqlText() const {
    std::string text = FCreate + kLineBreak;
    for (const auto& statement : FIndexes)
        text += statement + kLineBreak;
    return text;
}

bool TTableCreator::Create(const TTableInfo& info, TSqlExecutor& executor) {
    Build(info);
    if (!executor.Execute(FCreate))
        return false;
    for (const auto& statement : FIndexes)
        executor.Execute(statement);
    return true;
}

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

std::unique_ptr<TTableCreator> NewTableCreator(const std::string& dbType) {
    const TDialect* dialect = FindDialect(dbType);
    if (dialect && dialect->Name == "Access")
        return std::make_unique<TAccessTableCreator>();
    throw std::runtime_error("Can not find class type: U" + dbType + "TableCreator.T" + dbType +
                             "TableCreator");
}

} // namespace tabulex
