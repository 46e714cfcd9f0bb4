#include "db/AccessInsertSelect.h"

#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "platform/Strings.h"

#include <cctype>

namespace tabulex {

namespace {

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads the statement left to right: words, [names] and `names`, and single symbols.
class TReader {
public:
    explicit TReader(std::string_view text) : FText(text) {}

    void SkipSpace() {
        while (FAt < FText.size() && IsSpace(FText[FAt]))
            ++FAt;
    }
    bool AcceptWord(std::string_view word) {
        SkipSpace();
        const std::size_t end = FAt + word.size();
        if (end > FText.size() || !SameText(FText.substr(FAt, word.size()), word) ||
            (end < FText.size() && IsNameCharacter(FText[end])))
            return false;
        FAt = end;
        return true;
    }
    bool AcceptSymbol(char c) {
        SkipSpace();
        if (FAt >= FText.size() || FText[FAt] != c)
            return false;
        ++FAt;
        return true;
    }
    //! A plain, [bracketed] or `quoted` name; empty when there is none.
    std::string Name() {
        SkipSpace();
        if (FAt < FText.size() && (FText[FAt] == '[' || FText[FAt] == '`')) {
            const char close = FText[FAt] == '[' ? ']' : '`';
            const std::size_t end = FText.find(close, FAt + 1);
            if (end == std::string_view::npos)
                return {};
            std::string name(FText.substr(FAt + 1, end - FAt - 1));
            FAt = end + 1;
            return name;
        }
        const std::size_t start = FAt;
        while (FAt < FText.size() && IsNameCharacter(FText[FAt]))
            ++FAt;
        return std::string(FText.substr(start, FAt - start));
    }
    std::string_view Rest() const { return FText.substr(FAt); }

private:
    std::string_view FText;
    std::size_t FAt = 0;
};

[[noreturn]] void Unreadable() {
    throw EDbError("The INSERT statement cannot be read; write it as INSERT INTO table "
                   "[(column, ...)] SELECT ...");
}

} // namespace

bool IsAccessInsertSelect(std::string_view sql) {
    if (FirstSqlKeyword(sql) != "INSERT")
        return false;
    try {
        return ParseInsertSelect(sql).has_value();
    } catch (const EDbError&) {
        return true; // one of ours, refused with the reason when it runs
    }
}

std::optional<TAccessInsertSelect> ParseInsertSelect(std::string_view sql) {
    TReader reader(sql);
    if (!reader.AcceptWord("INSERT") || !reader.AcceptWord("INTO"))
        return std::nullopt;
    TAccessInsertSelect insert;
    insert.Table = reader.Name();
    if (insert.Table.empty())
        return std::nullopt;
    // A parenthesis opens the column list, unless it opens the query itself.
    TReader list = reader;
    TReader nested = reader;
    if (list.AcceptSymbol('(') && !(nested.AcceptSymbol('(') && nested.AcceptWord("SELECT"))) {
        reader = list;
        do {
            std::string column = reader.Name();
            if (column.empty())
                Unreadable();
            insert.Columns.push_back(std::move(column));
        } while (reader.AcceptSymbol(','));
        if (!reader.AcceptSymbol(')'))
            Unreadable();
    }
    reader.SkipSpace();
    TReader query = reader;
    if (!query.AcceptWord("SELECT") && !(query.AcceptSymbol('(') && query.AcceptWord("SELECT")))
        return std::nullopt;
    std::string_view select = Trim(reader.Rest());
    while (!select.empty() && select.back() == ';')
        select = Trim(select.substr(0, select.size() - 1));
    insert.Select = std::string(select);
    return insert;
}

} // namespace tabulex
