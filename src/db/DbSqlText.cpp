/*
 * Reads Access SQL text with a small lexer that knows quotes, brackets, date literals and
 * comments, and uses it to split scripts and classify statements. SkipSpan measures one quoted or
 * commented span, so semicolons and keywords inside it are ignored. TLexer builds on SkipSpan to
 * produce words, digit runs, quoted names, strings and single-character symbols.
 * SplitSqlStatements, FirstSqlKeyword and ChangingStatementKind work on top of these, while
 * ParseSimpleSelect and ParseDelete match narrow statement shapes token by token. At the first
 * token that does not fit they give up with Valid false, except that ParseDelete, once past the
 * table, sets Problem instead.
 */
#include "db/DbSqlText.h"

#include "platform/Strings.h"

#include <cctype>

namespace tabulex {

namespace {

// A token of Access SQL as far as this layer needs to know it.
struct TToken {
    // String is a '...' literal and Quoted is a name in [ ], " " or ` `. Number is a run of digits
    // only, so 1.5 lexes as Number, Symbol ".", Number.
    enum TKind { End, Word, Quoted, Number, Symbol, String };
    TKind Kind = End;
    std::string Text; // identifier without its quotes, the word, the symbol
};

bool IsWordChar(unsigned char c) {
    // Bytes from 0x80 up count as word characters, so a name in UTF-8 stays one Word.
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// Length of a comment, quote or bracket starting at pos, 0 when none starts there.
std::size_t SkipSpan(std::string_view text, std::size_t pos) {
    // An unterminated comment, quote or bracket runs to the end of the text; a -- comment stops
    // before its newline, which is left to the caller.
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '-' && next == '-') {
        const std::size_t end = text.find('\n', pos);
        return (end == std::string_view::npos ? text.size() : end) - pos;
    }
    if (c == '/' && next == '*') {
        const std::size_t end = text.find("*/", pos + 2);
        return (end == std::string_view::npos ? text.size() : end + 2) - pos;
    }
    char close = '\0';
    switch (c) {
    case '\'':
    case '"':
    case '`':
    // # opens a date literal, which is closed by the next #.
    case '#':
        close = c;
        break;
    case '[':
        close = ']';
        break;
    default:
        return 0;
    }
    std::size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // A doubled quote stands for the quote itself.
            if ((close == '\'' || close == '"') && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1 - pos;
        }
        ++i;
    }
    return text.size() - pos;
}

class TLexer {
public:
    explicit TLexer(std::string_view text) : FText(text) {}

    TToken Next() {
        SkipBlanks();
        TToken token;
        if (FPos >= FText.size())
            return token;
        const char c = FText[FPos];
        // Only doubled double quotes are undone in the text; a String keeps '' as written. # is
        // not read as a span here and comes back as a Symbol.
        if (c == '[' || c == '"' || c == '`' || c == '\'') {
            const std::size_t length = SkipSpan(FText, FPos);
            token.Kind = c == '\'' ? TToken::String : TToken::Quoted;
            // inner is the span's length minus its two delimiters, never below zero.
            const std::size_t inner = length >= 2 ? length - 2 : 0;
            token.Text = std::string(FText.substr(FPos + 1, inner));
            if (c == '"')
                token.Text = ReplaceAll(token.Text, "\"\"", "\"");
            FPos += length;
            return token;
        }
        // A token that starts with a digit is a Number even when letters follow: 2abc gives Number
        // 2, then Word abc.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            const std::size_t start = FPos;
            while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
                ++FPos;
            token.Kind = TToken::Number;
            token.Text = std::string(FText.substr(start, FPos - start));
            return token;
        }
        if (IsWordChar(static_cast<unsigned char>(c))) {
            const std::size_t start = FPos;
            while (FPos < FText.size() && IsWordChar(static_cast<unsigned char>(FText[FPos])))
                ++FPos;
            token.Kind = TToken::Word;
            token.Text = std::string(FText.substr(start, FPos - start));
            return token;
        }
        token.Kind = TToken::Symbol;
        token.Text = std::string(1, c);
        ++FPos;
        return token;
    }

    //! Where the next token begins, blanks and comments skipped.
    std::size_t Position() {
        SkipBlanks();
        return FPos;
    }

private:
    void SkipBlanks() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++FPos;
                continue;
            }
            if ((c == '-' || c == '/') && SkipSpan(FText, FPos) > 0 &&
                (FText.substr(FPos, 2) == "--" || FText.substr(FPos, 2) == "/*")) {
                FPos += SkipSpan(FText, FPos);
                continue;
            }
            break;
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
};

bool IsKeyword(const TToken& token, std::string_view keyword) {
    return token.Kind == TToken::Word && SameText(token.Text, keyword);
}

bool IsIdentifier(const TToken& token) {
    return token.Kind == TToken::Word || token.Kind == TToken::Quoted;
}

// True when the first token is End, meaning the text holds only blanks and comments.
bool OnlyComments(std::string_view text) {
    return TLexer(text).Next().Kind == TToken::End;
}

} // namespace

namespace {
// Looks at the first token only, upper-cased; the result is empty when that token is not a Word.
std::string FirstWordOf(std::string_view text) {
    TLexer lexer(text);
    const TToken token = lexer.Next();
    return token.Kind == TToken::Word ? UpperCase(token.Text) : std::string();
}
} // namespace

std::vector<std::string> SplitSqlStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    std::size_t i = 0;
    // Trims the text since the last split and keeps it unless it is empty or holds only comments,
    // so "a;;b" gives two statements.
    auto flush = [&](std::size_t end) {
        const std::string_view statement = Trim(script.substr(start, end - start));
        if (!statement.empty() && !OnlyComments(statement))
            statements.emplace_back(statement);
    };
    while (i < script.size()) {
        // Quotes, brackets, # literals and comments are skipped whole, so a ';' inside them does
        // not split.
        const std::size_t span = SkipSpan(script, i);
        if (span > 0) {
            i += span;
            continue;
        }
        // A PARAMETERS declaration belongs to the statement that follows its ';'.
        if (script[i] == ';' && FirstWordOf(script.substr(start, i - start)) != "PARAMETERS") {
            flush(i);
            start = i + 1;
        }
        ++i;
    }
    // The tail after the last ';' is flushed as well, so a script without a final semicolon keeps
    // its last statement.
    flush(script.size());
    return statements;
}

std::string FirstSqlKeyword(std::string_view statement) {
    TLexer lexer(statement);
    bool declarations = false;
    // Opening parentheses are skipped, and a PARAMETERS list is skipped up to its ';'. "((SELECT
    // 1))" gives SELECT and "PARAMETERS x Text; UPDATE t SET a = x" gives UPDATE, while a first
    // token that is not a word, such as [x], gives empty.
    for (TToken token = lexer.Next(); token.Kind != TToken::End; token = lexer.Next()) {
        if (declarations) {
            declarations = !(token.Kind == TToken::Symbol && token.Text == ";");
            continue;
        }
        if (token.Kind == TToken::Symbol && token.Text == "(")
            continue;
        if (token.Kind == TToken::Word && UpperCase(token.Text) == "PARAMETERS") {
            declarations = true;
            continue;
        }
        return token.Kind == TToken::Word ? UpperCase(token.Text) : std::string();
    }
    return {};
}

std::string ChangingStatementKind(std::string_view statement) {
    // Compared against the whole first keyword, so INSERT matches but INSERTED does not.
    static const char* const kChanging[] = {
        "INSERT",  "UPDATE", "DELETE", "CREATE", "DROP",   "ALTER",  "TRUNCATE", "MERGE",
        "REPLACE", "UPSERT", "GRANT",  "REVOKE", "ATTACH", "DETACH", "VACUUM",   "REINDEX"};
    const std::string first = FirstSqlKeyword(statement);
    for (const char* keyword : kChanging)
        if (first == keyword)
            return first;
    if (first == "SELECT") {
        // Access's make-table query: SELECT ... INTO new_table FROM ...
        TLexer lexer(statement);
        // INTO counts only outside parentheses; an INTO inside parentheses, as in a subquery,
        // leaves the SELECT counted as reading only.
        int depth = 0;
        for (TToken token = lexer.Next(); token.Kind != TToken::End; token = lexer.Next()) {
            if (token.Kind == TToken::Symbol && token.Text == "(")
                ++depth;
            else if (token.Kind == TToken::Symbol && token.Text == ")")
                --depth;
            else if (depth == 0 && IsKeyword(token, "INTO"))
                return "SELECT ... INTO";
        }
    }
    return {};
}

TDbSimpleSelect ParseSimpleSelect(std::string_view statement) {
    TDbSimpleSelect result;
    TLexer lexer(statement);
    TToken token = lexer.Next();
    if (!IsKeyword(token, "SELECT"))
        return result;
    token = lexer.Next();
    if (IsKeyword(token, "TOP")) {
        token = lexer.Next();
        // TOP takes only a plain digit run of at most 15 digits, which stoll converts without
        // overflow.
        if (token.Kind != TToken::Number || token.Text.size() > 15)
            return result;
        result.Top = std::stoll(token.Text);
        token = lexer.Next();
    }
    if (token.Kind == TToken::Symbol && token.Text == "*") {
        result.AllColumns = true;
        token = lexer.Next();
    } else {
        for (;;) {
            // A column, possibly qualified with the table's name: [T].[c] or T.c
            if (!IsIdentifier(token) || IsKeyword(token, "FROM") || IsKeyword(token, "DISTINCT"))
                return result;
            std::string qualifier;
            std::string name = token.Text;
            token = lexer.Next();
            if (token.Kind == TToken::Symbol && token.Text == ".") {
                token = lexer.Next();
                if (!IsIdentifier(token))
                    return result;
                qualifier = name;
                name = token.Text;
                token = lexer.Next();
            }
            // A qualified column is kept as qualifier and name joined by a newline until the table
            // is known; the pair is checked at the end.
            result.Columns.push_back(qualifier.empty() ? name : qualifier + "\n" + name);
            if (token.Kind == TToken::Symbol && token.Text == ",") {
                token = lexer.Next();
                continue;
            }
            break;
        }
    }
    if (!IsKeyword(token, "FROM"))
        return result;
    token = lexer.Next();
    if (!IsIdentifier(token) || IsKeyword(token, "SELECT"))
        return result;
    result.Table = token.Text;
    token = lexer.Next();
    if (IsKeyword(token, "WHERE")) {
        const TToken a = lexer.Next();
        const TToken op = lexer.Next();
        const TToken b = lexer.Next();
        // Only a comparison of two different numbers is accepted, such as 1=0, which marks NoRows;
        // 1=1 or any other condition makes the statement not simple.
        if (a.Kind != TToken::Number || op.Text != "=" || b.Kind != TToken::Number ||
            a.Text == b.Text)
            return result;
        result.NoRows = true;
        token = lexer.Next();
    }
    // Trailing semicolons are allowed; any other token after the table or the WHERE clause ends
    // the match.
    while (token.Kind == TToken::Symbol && token.Text == ";")
        token = lexer.Next();
    if (token.Kind != TToken::End)
        return result;
    // Qualified columns must name this table.
    for (std::string& column : result.Columns) {
        const std::size_t split = column.find('\n');
        if (split == std::string::npos)
            continue;
        // Qualifiers are compared case-insensitively: T.c passes for table t, while X.c returns
        // with Valid false.
        if (!SameText(column.substr(0, split), result.Table))
            return result;
        column = column.substr(split + 1);
    }
    result.Valid = true;
    return result;
}

TDbDelete ParseDelete(std::string_view statement) {
    TDbDelete result;
    TLexer lexer(statement);
    TToken token = lexer.Next();
    if (!IsKeyword(token, "DELETE"))
        return result;
    token = lexer.Next();
    // DISTINCTROW is skipped; what is deleted may be given as *, as t.*, or left out, as in DELETE
    // FROM t.
    if (IsKeyword(token, "DISTINCTROW"))
        token = lexer.Next();
    // DELETE * FROM t, DELETE t.* FROM t
    if (token.Kind == TToken::Symbol && token.Text == "*") {
        token = lexer.Next();
    } else if (IsIdentifier(token) && !IsKeyword(token, "FROM")) {
        const TToken dot = lexer.Next();
        const TToken star = lexer.Next();
        if (dot.Text != "." || star.Text != "*")
            return result;
        token = lexer.Next();
    }
    if (!IsKeyword(token, "FROM"))
        return result;
    // Position is taken before the table name is read, so for DELETE FROM t AS x WHERE id = 3 the
    // From text is "t AS x WHERE id = 3".
    const std::size_t start = lexer.Position();
    token = lexer.Next();
    if (!IsIdentifier(token))
        return result;
    result.Table = token.Text;
    result.From = std::string(statement.substr(start));
    result.Valid = true;
    // Only the table itself and its alias may stand before WHERE.
    int words = 0;
    // Valid is already set, and this loop only fills Problem. At most one name after the table (an
    // alias, with or without AS) may come before WHERE or ';'. FROM a INNER JOIN b takes INNER as
    // the alias and sets Problem at JOIN, and a comma sets it at once.
    for (token = lexer.Next(); token.Kind != TToken::End; token = lexer.Next()) {
        if (IsKeyword(token, "WHERE") || (token.Kind == TToken::Symbol && token.Text == ";"))
            break;
        if (IsKeyword(token, "AS") || (IsIdentifier(token) && ++words == 1))
            continue;
        result.Problem = "DELETE over joined tables or subqueries in FROM is not supported yet";
        break;
    }
    return result;
}

} // namespace tabulex
