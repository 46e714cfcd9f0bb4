/*
 * Parses the Access SQL statements that change a file (CREATE TABLE, CREATE [UNIQUE] INDEX, INSERT
 * ... VALUES and DROP) into a TAccessWriteStatement. TParser tokenizes the whole text once in its
 * constructor and then walks the tokens with a single cursor, FPos. Each Accept step moves the
 * cursor only on a match, and each Expect step throws EDbSqlError naming what was wanted and the
 * token found there. Parse picks the statement form from the leading words and requires the tokens
 * to end after an optional semicolon. IsAccessWriteStatement decides beforehand which INSERTs take
 * this path.
 */
#include "db/AccessWriteSql.h"

#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/accesssql/AccessSqlLexer.h"
#include "platform/Strings.h"

#include <map>

namespace tabulex {

namespace {

// The index a PRIMARY KEY or UNIQUE column constraint declares.
TMdbNewIndex KeyIndex(std::string name, const std::string& column, bool primary) {
    TMdbNewIndex index;
    index.Name = std::move(name);
    index.Columns = {column};
    index.Primary = primary;
    // A primary key is unique as well, so both kinds set Unique; only Primary tells them apart.
    index.Unique = true;
    return index;
}

using TToken = TAccessSqlToken;

class TParser {
public:
    // Tokenizing in the constructor means a lexer error surfaces before Parse runs, already as an
    // EDbSqlError with the statement attached.
    explicit TParser(std::string_view sql) : FSql(sql) { Tokenize(); }

    TAccessWriteStatement Parse();

private:
    // Reports the token at the cursor, so a caller that has already consumed the bad token must
    // step back first, as Literal does; the End token is shown as "the end" rather than as quoted
    // text.
    [[noreturn]] void Fail(const std::string& what) const {
        const TToken& t = FTokens[FPos];
        const std::string near = t.Kind == TToken::End ? "the end" : "\"" + t.Text + "\"";
        throw EDbSqlError("Syntax error in the statement: " + what + " expected at " + near +
                              " (statement: " + std::string(FSql) + ")",
                          std::string(FSql));
    }
    // Used when a token is well formed but its value is not, so no position is named.
    [[noreturn]] void FailValue(const std::string& value, const std::string& problem) const {
        throw EDbSqlError("The value " + value + " " + problem +
                              " (statement: " + std::string(FSql) + ")",
                          std::string(FSql));
    }
    void Tokenize();
    const TToken& Peek() const { return FTokens[FPos]; }
    bool IsWord(const char* word) const { return Peek().Is(word); }
    bool AcceptWord(const char* word) {
        if (!IsWord(word))
            return false;
        ++FPos;
        return true;
    }
    void ExpectWord(const char* word) {
        if (!AcceptWord(word))
            Fail(word);
    }
    bool AcceptSymbol(char c) {
        // The one character is wrapped in a one-character view so it is compared with symbol
        // tokens of exactly that text.
        if (Peek().IsSymbol(std::string_view(&c, 1))) {
            ++FPos;
            return true;
        }
        return false;
    }
    void ExpectSymbol(char c) {
        if (!AcceptSymbol(c))
            Fail(std::string("\"") + c + "\"");
    }
    std::string Name();
    std::vector<std::string> NameList(std::vector<bool>* descending = nullptr);
    int Integer();
    void ColumnType(TMdbNewColumn& column);
    TMdbInput Literal();
    void CreateTable(TAccessWriteStatement& s);
    void CreateIndex(TAccessWriteStatement& s, bool unique);
    void Insert(TAccessWriteStatement& s);
    void TableConstraint(TMdbNewTable& table, std::string name);

    std::string_view FSql;
    std::vector<TToken> FTokens;
    std::size_t FPos = 0;
};

void TParser::Tokenize() {
    // Lexer failures arrive as std::runtime_error; rewrapping them gives every parse failure the
    // same exception type and the statement suffix.
    try {
        FTokens = TokenizeAccessSql(FSql);
    } catch (const std::runtime_error& error) {
        throw EDbSqlError(std::string(error.what()) + " (statement: " + std::string(FSql) + ")",
                          std::string(FSql));
    }
}

// A bare word, a delimited name or a string is each accepted as a name, and the token text is
// returned as the lexer gives it.
std::string TParser::Name() {
    const TToken& t = Peek();
    if (t.Kind != TToken::Word && t.Kind != TToken::Name && t.Kind != TToken::String)
        Fail("a name");
    ++FPos;
    return t.Text;
}

// Reads a parenthesized, comma-separated list. When descending is given, it gets one flag per name
// in step with the result: true only after DESC, false after ASC or no keyword, so (A DESC, B)
// gives {true, false}.
std::vector<std::string> TParser::NameList(std::vector<bool>* descending) {
    std::vector<std::string> names;
    ExpectSymbol('(');
    do {
        names.push_back(Name());
        if (!AcceptWord("ASC") && descending)
            descending->push_back(AcceptWord("DESC"));
        else if (descending)
            descending->push_back(false);
    } while (AcceptSymbol(','));
    ExpectSymbol(')');
    return names;
}

int TParser::Integer() {
    if (Peek().Kind != TToken::Number)
        Fail("a number");
    return std::stoi(FTokens[FPos++].Text);
}

void TParser::ColumnType(TMdbNewColumn& column) {
    using T = TMdbColumnType;
    // Keys are upper case because the word is upper-cased before the lookup; COUNTER,
    // AUTOINCREMENT and AUTONUMBER map to Long and are told apart afterwards through AutoNumber.
    static const std::map<std::string, T> kTypes = {
        {"TEXT", T::Text},          {"VARCHAR", T::Text},
        {"CHAR", T::Text},          {"CHARACTER", T::Text},
        {"STRING", T::Text},        {"NVARCHAR", T::Text},
        {"NCHAR", T::Text},         {"ALPHANUMERIC", T::Text},
        {"MEMO", T::Memo},          {"LONGTEXT", T::Memo},
        {"LONGCHAR", T::Memo},      {"NOTE", T::Memo},
        {"NTEXT", T::Memo},         {"HYPERLINK", T::Memo},
        {"BYTE", T::Byte},          {"TINYINT", T::Byte},
        {"INTEGER1", T::Byte},      {"SHORT", T::Int},
        {"SMALLINT", T::Int},       {"INTEGER2", T::Int},
        {"LONG", T::Long},          {"INT", T::Long},
        {"INTEGER", T::Long},       {"INTEGER4", T::Long},
        {"COUNTER", T::Long},       {"AUTOINCREMENT", T::Long},
        {"AUTONUMBER", T::Long},    {"SINGLE", T::Float},
        {"REAL", T::Float},         {"FLOAT4", T::Float},
        {"IEEESINGLE", T::Float},   {"DOUBLE", T::Double},
        {"FLOAT", T::Double},       {"FLOAT8", T::Double},
        {"IEEEDOUBLE", T::Double},  {"NUMBER", T::Double},
        {"CURRENCY", T::Money},     {"MONEY", T::Money},
        {"DECIMAL", T::Numeric},    {"NUMERIC", T::Numeric},
        {"DEC", T::Numeric},        {"DATETIME", T::DateTime},
        {"DATE", T::DateTime},      {"TIME", T::DateTime},
        {"TIMESTAMP", T::DateTime}, {"YESNO", T::Bool},
        {"BIT", T::Bool},           {"LOGICAL", T::Bool},
        {"LOGICAL1", T::Bool},      {"BOOLEAN", T::Bool},
        {"GUID", T::Guid},          {"UNIQUEIDENTIFIER", T::Guid},
        {"OLEOBJECT", T::Ole},      {"LONGBINARY", T::Ole},
        {"GENERAL", T::Ole},        {"IMAGE", T::Ole},
        {"BINARY", T::Binary},      {"VARBINARY", T::Binary},
    };
    if (Peek().Kind != TToken::Word)
        Fail("a data type");
    std::string word = UpperCase(FTokens[FPos].Text);
    // "OLE Object" and "Yes/No" as the table dialog shows them.
    if (word == "OLE" && FTokens[FPos + 1].Kind == TToken::Word &&
        SameText(FTokens[FPos + 1].Text, "Object")) {
        ++FPos;
        word = "OLEOBJECT";
    }
    const auto found = kTypes.find(word);
    if (found == kTypes.end())
        Fail("an Access data type");
    ++FPos;
    column.Type = found->second;
    // Only the three auto-number spellings set the flag; a plain LONG stays an ordinary number.
    column.AutoNumber = word == "COUNTER" || word == "AUTOINCREMENT" || word == "AUTONUMBER";
    const bool text = column.Type == T::Text;
    // BINARY and VARBINARY default to 255 bytes; a length in parentheses below replaces it.
    if (column.Type == T::Binary)
        column.Characters = 255;
    // The numbers in parentheses are read for every type but stored only for text, binary and
    // decimal columns; for the others, such as DOUBLE(8), they are dropped.
    if (AcceptSymbol('(')) {
        const int first = Integer();
        int second = -1;
        if (AcceptSymbol(','))
            second = Integer();
        ExpectSymbol(')');
        if (text || column.Type == T::Binary) {
            if (first < 1 || first > 255)
                Fail("a length from 1 to 255");
            column.Characters = static_cast<std::uint16_t>(first);
        } else if (column.Type == T::Numeric) {
            // second stays -1 when no scale is given, which passes the check and becomes scale 0;
            // DECIMAL(10,2) gives precision 10 and scale 2, while DECIMAL(5,7) fails.
            if (first < 1 || first > 28 || second > first)
                Fail("a precision from 1 to 28 and a scale not above it");
            column.Precision = static_cast<std::uint8_t>(first);
            column.Scale = static_cast<std::uint8_t>(second < 0 ? 0 : second);
        }
    } else if (column.Type == T::Numeric) {
        // A bare DECIMAL gets precision 18 and scale 0.
        column.Precision = 18;
        column.Scale = 0;
    }
}

// Reads one constant after an optional sign and returns it as text, or as no value for NULL.
// Numbers keep a minus as a prefix; strings, GUIDs and NULL refuse a leading minus by falling
// through to the failure at the end.
TMdbInput TParser::Literal() {
    bool negative = false;
    if (AcceptSymbol('-'))
        negative = true;
    else
        AcceptSymbol('+');
    // A copy, not a reference, and the cursor moves on before the switch; each failing path steps
    // back first so that Fail names this token.
    const TToken t = Peek();
    ++FPos;
    switch (t.Kind) {
    case TToken::Number:
        return (negative ? "-" : "") + t.Text;
    case TToken::String:
        if (!negative)
            return t.Text;
        break;
    case TToken::Date: {
        // #m/d/yyyy [time]# as Access reads it, or #yyyy-mm-dd [time]#.
        std::string d(Trim(t.Text));
        const auto slash = d.find('/');
        // A slash among the first three characters marks the month-first form; an ISO date has
        // none there and is returned trimmed as written. For m/d/yyyy the parts are reordered to
        // yyyy-m-d as written, without padding.
        if (slash != std::string::npos && slash < 3) {
            const auto second = d.find('/', slash + 1);
            // The search starts at the second slash, so a time after the date is cut off the year
            // and kept by d.substr(end), leading space included.
            const auto end = d.find(' ', second);
            if (second != std::string::npos) {
                const std::string month = d.substr(0, slash);
                const std::string day = d.substr(slash + 1, second - slash - 1);
                const std::string year = d.substr(
                    second + 1, end == std::string::npos ? std::string::npos : end - second - 1);
                d = year + "-" + month + "-" + day +
                    (end == std::string::npos ? "" : d.substr(end));
            }
        }
        return d;
    }
    case TToken::Hex: {
        // Two digits make one byte, so an odd count cannot be split; 0A1B gives the two bytes 0x0A
        // and 0x1B.
        if (t.Text.size() % 2 != 0)
            FailValue("0x" + t.Text, "has an odd number of hex digits");
        std::string bytes;
        for (std::size_t i = 0; i + 1 < t.Text.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(t.Text.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    case TToken::Word:
        if (SameText(t.Text, "NULL") && !negative)
            return std::nullopt;
        // These words are compared without regard to case and come out as the texts True or False.
        if (SameText(t.Text, "TRUE") || SameText(t.Text, "YES") || SameText(t.Text, "ON"))
            return std::string(negative ? "False" : "True");
        if (SameText(t.Text, "FALSE") || SameText(t.Text, "NO") || SameText(t.Text, "OFF"))
            return std::string("False");
        break;
    case TToken::Guid:
        if (!negative)
            return t.Text;
        break;
    default:
        break;
    }
    // Steps back over the consumed token so the error points at it rather than at the one after
    // it.
    --FPos;
    Fail("a value");
}

// Turns a table-level PRIMARY KEY (...) or UNIQUE (...) into an index with a sort order per
// column. Without a CONSTRAINT name, a primary key is called PrimaryKey and a unique key Unique
// plus one more than the index count; with two indexes already declared, it becomes Unique3.
void TParser::TableConstraint(TMdbNewTable& table, std::string name) {
    TMdbNewIndex index;
    index.Name = std::move(name);
    if (AcceptWord("PRIMARY")) {
        ExpectWord("KEY");
        index.Primary = true;
        index.Unique = true;
    } else if (AcceptWord("UNIQUE")) {
        index.Unique = true;
    } else {
        Fail("PRIMARY KEY or UNIQUE (foreign keys are not written)");
    }
    index.Columns = NameList(&index.Descending);
    if (index.Name.empty())
        index.Name =
            index.Primary ? "PrimaryKey" : "Unique" + std::to_string(table.Indexes.size() + 1);
    table.Indexes.push_back(std::move(index));
}

void TParser::CreateTable(TAccessWriteStatement& s) {
    s.Kind = TAccessWriteStatement::TKind::CreateTable;
    s.Table = Name();
    s.NewTable.Name = s.Table;
    ExpectSymbol('(');
    do {
        // CONSTRAINT opens a named table constraint; the name is read before the kind of key.
        if (IsWord("CONSTRAINT")) {
            ++FPos;
            TableConstraint(s.NewTable, Name());
            continue;
        }
        // UNIQUE followed by a parenthesis is a table constraint; otherwise the word is read below
        // as a column name with a type.
        if (IsWord("PRIMARY") || (IsWord("UNIQUE") && FTokens[FPos + 1].IsSymbol("("))) {
            TableConstraint(s.NewTable, {});
            continue;
        }
        TMdbNewColumn column;
        column.Name = Name();
        ColumnType(column);
        // Column options may come in any order and repeat until a word that is none of them ends
        // the loop, usually at the comma or closing parenthesis; a later NULL or NOT NULL
        // overrides an earlier one.
        while (true) {
            if (AcceptWord("NOT")) {
                ExpectWord("NULL");
                column.Required = true;
            } else if (AcceptWord("NULL")) {
                column.Required = false;
            } else if (AcceptWord("DEFAULT")) {
                const TMdbInput value = Literal();
                // DEFAULT NULL is stored as an empty default text.
                column.DefaultValue = value ? *value : std::string();
            } else if (AcceptWord("CONSTRAINT")) {
                const std::string name = Name();
                // A named column constraint keeps its given name and covers only this column.
                if (IsWord("PRIMARY") || IsWord("UNIQUE")) {
                    TMdbNewIndex index;
                    index.Name = name;
                    index.Primary = AcceptWord("PRIMARY");
                    if (index.Primary)
                        ExpectWord("KEY");
                    else
                        ExpectWord("UNIQUE");
                    index.Unique = true;
                    index.Columns = {column.Name};
                    s.NewTable.Indexes.push_back(index);
                } else {
                    Fail("PRIMARY KEY or UNIQUE");
                }
            } else if (AcceptWord("PRIMARY")) {
                ExpectWord("KEY");
                // Unnamed column keys are named PrimaryKey, or the column name with _Unique
                // appended, such as Code_Unique.
                s.NewTable.Indexes.push_back(KeyIndex("PrimaryKey", column.Name, true));
            } else if (AcceptWord("UNIQUE")) {
                s.NewTable.Indexes.push_back(KeyIndex(column.Name + "_Unique", column.Name, false));
            } else if (AcceptWord("IDENTITY") || AcceptWord("WITH")) {
                AcceptWord("COMPRESSION") || AcceptWord("COMP");
            } else if (IsWord("REFERENCES")) {
                Fail("a column option (foreign keys are not written)");
            } else {
                break;
            }
        }
        s.NewTable.Columns.push_back(std::move(column));
    } while (AcceptSymbol(','));
    ExpectSymbol(')');
}

// Fills s.Index for CREATE [UNIQUE] INDEX name ON table (columns). At most one WITH option is
// read; WITH PRIMARY makes the index unique even when UNIQUE was not written.
void TParser::CreateIndex(TAccessWriteStatement& s, bool unique) {
    s.Kind = TAccessWriteStatement::TKind::CreateIndex;
    s.Index.Name = Name();
    s.Index.Unique = unique;
    ExpectWord("ON");
    s.Table = Name();
    s.Index.Columns = NameList(&s.Index.Descending);
    if (AcceptWord("WITH")) {
        if (AcceptWord("PRIMARY")) {
            s.Index.Primary = true;
            s.Index.Unique = true;
        } else if (AcceptWord("DISALLOW")) {
            ExpectWord("NULL");
            s.Index.Required = true;
        } else if (AcceptWord("IGNORE")) {
            ExpectWord("NULL");
            s.Index.IgnoreNulls = true;
        } else {
            Fail("PRIMARY, DISALLOW NULL or IGNORE NULL");
        }
    }
}

void TParser::Insert(TAccessWriteStatement& s) {
    s.Kind = TAccessWriteStatement::TKind::Insert;
    ExpectWord("INTO");
    s.Table = Name();
    // The column list is read only when a parenthesis follows the table name; otherwise Columns
    // stays empty.
    if (Peek().IsSymbol("("))
        s.Columns = NameList();
    ExpectWord("VALUES");
    // Several VALUES lists separated by commas give several rows, each kept as written.
    do {
        ExpectSymbol('(');
        std::vector<TMdbInput> row;
        do
            row.push_back(Literal());
        while (AcceptSymbol(','));
        ExpectSymbol(')');
        s.Rows.push_back(std::move(row));
    } while (AcceptSymbol(','));
}

TAccessWriteStatement TParser::Parse() {
    TAccessWriteStatement s;
    if (AcceptWord("CREATE")) {
        if (AcceptWord("TABLE"))
            CreateTable(s);
        else if (AcceptWord("UNIQUE")) {
            ExpectWord("INDEX");
            CreateIndex(s, true);
        } else if (AcceptWord("INDEX"))
            CreateIndex(s, false);
        else
            Fail("TABLE or INDEX");
    } else if (AcceptWord("INSERT")) {
        Insert(s);
    } else if (AcceptWord("DROP")) {
        // DROP INDEX name ON table sets both Index.Name and Table, because the Name call after the
        // branch reads the table; DROP without INDEX must be DROP TABLE.
        if (AcceptWord("INDEX")) {
            s.Kind = TAccessWriteStatement::TKind::DropIndex;
            s.Index.Name = Name();
            ExpectWord("ON");
        } else {
            ExpectWord("TABLE");
            s.Kind = TAccessWriteStatement::TKind::DropTable;
        }
        s.Table = Name();
    } else {
        Fail("CREATE, INSERT or DROP");
    }
    // One trailing semicolon is allowed; anything after it, a second statement included, fails.
    AcceptSymbol(';');
    if (Peek().Kind != TToken::End)
        Fail("the end of the statement");
    return s;
}

} // namespace

// Every CREATE and DROP goes to this parser, and an INSERT only when VALUES appears at parenthesis
// depth zero before any SELECT at that depth. INSERT INTO T (A) SELECT ... gives false, INSERT
// INTO T VALUES (1) gives true, and an INSERT with neither word at that depth gives false.
bool IsAccessWriteStatement(std::string_view sql) {
    const std::string first = FirstSqlKeyword(sql);
    if (first == "CREATE" || first == "DROP")
        return true;
    if (first != "INSERT")
        return false;
    // INSERT ... SELECT goes elsewhere: the first VALUES or SELECT outside parentheses tells
    // them apart, so a "VALUES" inside a text or a name does not.
    std::vector<TAccessSqlToken> tokens;
    try {
        tokens = TokenizeAccessSql(sql);
    } catch (const std::runtime_error&) {
        return true; // the VALUES parser names what is wrong with the text
    }
    int depth = 0;
    for (const auto& token : tokens) {
        if (token.IsSymbol("("))
            ++depth;
        else if (token.IsSymbol(")"))
            --depth;
        else if (depth == 0 && (token.Is("VALUES") || token.Is("SELECT")))
            return token.Is("VALUES");
    }
    return false;
}

TAccessWriteStatement ParseAccessWrite(std::string_view sql) {
    // A fresh parser for each statement, so no cursor state carries over.
    return TParser(sql).Parse();
}

} // namespace tabulex
