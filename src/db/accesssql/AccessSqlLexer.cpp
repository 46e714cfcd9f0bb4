/*
 * Splits an Access SQL statement into tokens for the translator. Run alternates
 * SkipBlanksAndComments and Next: each Next reads one token starting at FPos and moves past it, or
 * throws a runtime_error with a 1-based position. The list always ends with an End token whose
 * offset is the length of the text. Quoted literals unescape doubled quotes, while delimited ones
 * ([name], `name`, #date#) take the text up to the first closing character. PreviousEndsOperand
 * looks back at the last token so that a '.' after a name stays a separator.
 */
#include "db/accesssql/AccessSqlLexer.h"

#include "platform/Strings.h"

#include <cctype>
#include <stdexcept>

namespace tabulex {

namespace {

// Bytes from 0x80 up count as letters, so UTF-8 names need no brackets.
bool IsWordStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsWordPart(unsigned char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Offsets are 0-based, and messages show them 1-based.
[[noreturn]] void Fail(const std::string& what, std::size_t offset) {
    throw std::runtime_error("Access SQL: " + what + " at position " + std::to_string(offset + 1));
}

class TLexer {
public:
    explicit TLexer(std::string_view sql) : FSql(sql) {}

    std::vector<TAccessSqlToken> Run() {
        while (SkipBlanksAndComments())
            FTokens.push_back(Next());
        // The End token carries the text's length as its offset, so errors at the end can point
        // just past the last character.
        FTokens.push_back({TAccessSqlToken::End, {}, FSql.size()});
        return std::move(FTokens);
    }

private:
    std::string_view FSql;
    std::size_t FPos = 0;
    std::vector<TAccessSqlToken> FTokens;

    // Reading past the end gives NUL, so lookahead needs no bounds checks.
    char At(std::size_t pos) const { return pos < FSql.size() ? FSql[pos] : '\0'; }

    // Skips blanks and comments; false at the end of the text.
    bool SkipBlanksAndComments() {
        while (FPos < FSql.size()) {
            const char c = FSql[FPos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++FPos;
            } else if (c == '-' && At(FPos + 1) == '-') {
                // The newline itself is left for the blank branch on the next pass.
                while (FPos < FSql.size() && FSql[FPos] != '\n')
                    ++FPos;
            } else if (c == '/' && At(FPos + 1) == '*') {
                const std::size_t end = FSql.find("*/", FPos + 2);
                if (end == std::string_view::npos)
                    Fail("unterminated comment", FPos);
                FPos = end + 2;
            } else if (c == '\0') {
                // A NUL between tokens is rejected rather than confused with the NUL that At
                // returns past the end.
                Fail("NUL character in the statement", FPos);
            } else {
                return true;
            }
        }
        return false;
    }

    // True after a word, a name or ')'; in that case a '.' joins two parts, as in [T].Col, instead
    // of starting a number.
    bool PreviousEndsOperand() const {
        if (FTokens.empty())
            return false;
        const TAccessSqlToken& t = FTokens.back();
        return t.Kind == TAccessSqlToken::Word || t.Kind == TAccessSqlToken::Name ||
               t.IsSymbol(")");
    }

    TAccessSqlToken Next() {
        const std::size_t start = FPos;
        const char c = FSql[FPos];
        if (c == '\'' || c == '"')
            return Quoted(c, TAccessSqlToken::String, "string");
        if (c == '[')
            return Delimited(']', TAccessSqlToken::Name, "name");
        if (c == '`')
            return Delimited('`', TAccessSqlToken::Name, "name");
        if (c == '#')
            return Delimited('#', TAccessSqlToken::Date, "date literal");
        if (c == '{')
            return Guid();
        if (c == '0' && (At(FPos + 1) == 'x' || At(FPos + 1) == 'X'))
            return Hex();
        // With this check, "x = .5" reads .5 as one number, while in "[T].5" the '.' stays a
        // symbol before the number 5.
        if (IsDigit(c) || (c == '.' && IsDigit(At(FPos + 1)) && !PreviousEndsOperand()))
            return Number();
        if (IsWordStart(static_cast<unsigned char>(c))) {
            while (FPos < FSql.size() && IsWordPart(static_cast<unsigned char>(FSql[FPos])))
                ++FPos;
            // One trailing '$' belongs to the word, as in Left$.
            if (At(FPos) == '$')
                ++FPos;
            return {TAccessSqlToken::Word, std::string(FSql.substr(start, FPos - start)), start};
        }
        // Two-character operators are matched before single ones, so "<=" is not split into '<'
        // and '='.
        static const char* const twoChar[] = {"<=", ">=", "<>", "!="};
        for (const char* op : twoChar) {
            if (c == op[0] && At(FPos + 1) == op[1]) {
                FPos += 2;
                return {TAccessSqlToken::Symbol, op, start};
            }
        }
        static const std::string_view single = "(),.!;*/\\^+-&=<>?";
        if (single.find(c) != std::string_view::npos) {
            ++FPos;
            return {TAccessSqlToken::Symbol, std::string(1, c), start};
        }
        // Fail never returns, so no value is needed here.
        Fail(std::string("unexpected character '") + c + "'", start);
    }

    // A doubled quote stands for one: 'it''s' gives it's. The other quote character needs no
    // escape inside.
    TAccessSqlToken Quoted(char quote, TAccessSqlToken::TKind kind, const char* what) {
        const std::size_t start = FPos++;
        std::string text;
        for (;;) {
            if (FPos >= FSql.size())
                Fail(std::string("unterminated ") + what, start);
            const char c = FSql[FPos++];
            if (c == quote) {
                if (At(FPos) != quote)
                    break;
                ++FPos;
            }
            text += c;
        }
        return {kind, std::move(text), start};
    }

    // There is no escape: the text ends at the first closing character, so a name cannot contain
    // its own closing character.
    TAccessSqlToken Delimited(char close, TAccessSqlToken::TKind kind, const char* what) {
        const std::size_t start = FPos++;
        const std::size_t end = FSql.find(close, FPos);
        if (end == std::string_view::npos)
            Fail(std::string("unterminated ") + what, start);
        std::string text(FSql.substr(FPos, end - FPos));
        FPos = end + 1;
        // SkipBlanksAndComments only sees a NUL between tokens, so one inside the delimiters is
        // checked here.
        if (text.find('\0') != std::string::npos)
            Fail("NUL character in the statement", start);
        return {kind, std::move(text), start};
    }

    TAccessSqlToken Hex() {
        const std::size_t start = FPos;
        FPos += 2;
        while (std::isxdigit(static_cast<unsigned char>(At(FPos))))
            ++FPos;
        // Hex digits must end the token: 0x1F gives Text "1F", while 0x1G fails.
        if (IsWordPart(static_cast<unsigned char>(At(FPos))))
            Fail("malformed binary value '" + std::string(FSql.substr(start, FPos - start + 1)) +
                     "'",
                 start);
        return {TAccessSqlToken::Hex, std::string(FSql.substr(start + 2, FPos - start - 2)), start};
    }

    // Both {guid {…}} (as Access writes it) and a bare {…}.
    TAccessSqlToken Guid() {
        const std::size_t start = FPos;
        // For {guid {AB-12}}, the first '}' closes the inner braces and inner is "guid {AB-12".
        // The word guid is then required, along with a second '}' after nothing but blanks, and
        // the token is {AB-12}. A bare {AB-12} gives the same token.
        const std::size_t close = FSql.find('}', FPos);
        if (close == std::string_view::npos)
            Fail("unterminated GUID", start);
        std::string_view inner = FSql.substr(FPos + 1, close - FPos - 1);
        FPos = close + 1;
        if (const std::size_t open = inner.find('{'); open != std::string_view::npos) {
            const std::size_t outer = FSql.find('}', FPos);
            if (!SameText(Trim(inner.substr(0, open)), "guid") || outer == std::string_view::npos ||
                !Trim(FSql.substr(FPos, outer - FPos)).empty())
                Fail("malformed GUID", start);
            inner = inner.substr(open + 1);
            FPos = outer + 1;
        }
        return {TAccessSqlToken::Guid, "{" + std::string(Trim(inner)) + "}", start};
    }

    TAccessSqlToken Number() {
        const std::size_t start = FPos;
        while (IsDigit(At(FPos)))
            ++FPos;
        if (At(FPos) == '.') {
            ++FPos;
            while (IsDigit(At(FPos)))
                ++FPos;
        }
        // An exponent is taken only when a digit follows the e or its sign; otherwise the e is
        // left, and the check below fails "1e" as malformed.
        if ((At(FPos) == 'e' || At(FPos) == 'E') &&
            (IsDigit(At(FPos + 1)) ||
             ((At(FPos + 1) == '+' || At(FPos + 1) == '-') && IsDigit(At(FPos + 2))))) {
            FPos += 2;
            while (IsDigit(At(FPos)))
                ++FPos;
        }
        // A letter right after the digits, as in 12abc, is an error, and the message shows the
        // digits plus that one letter.
        if (IsWordStart(static_cast<unsigned char>(At(FPos))))
            Fail("malformed number '" + std::string(FSql.substr(start, FPos - start + 1)) + "'",
                 start);
        return {TAccessSqlToken::Number, std::string(FSql.substr(start, FPos - start)), start};
    }
};

} // namespace

// Only Words match, and case is folded for ASCII letters only.
bool TAccessSqlToken::Is(std::string_view keyword) const {
    if (Kind != Word || Text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char a = Text[i];
        char b = keyword[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

std::vector<TAccessSqlToken> TokenizeAccessSql(std::string_view sql) {
    return TLexer(sql).Run();
}

} // namespace tabulex
