/*
 * Translates Access SQL text into SQLite SQL by recursive descent over the tokens that
 * TokenizeAccessSql produces. Translate reads statements one by one and records PARAMETERS
 * declarations. Each statement goes through Query, QueryOperand and SelectCore, which parse the
 * clauses; expressions go down the precedence chain from ImpExpr to Primary. Each step returns a
 * TExpr that carries its SQL text, its precedence, whether it is an SQLite truth value, and where
 * its type can be learned. Shared state lives on the translator: the cursor FPos, the SELECT
 * aliases in FAliases (swapped per SELECT), the depth counters and the crosstab flags, so the
 * order of calls matters. EmitCore and TopLimit build the final text, and Access behaviour is
 * mapped onto named SQL functions such as access_add and access_concat, which are not SQLite
 * built-ins.
 */
#include "db/accesssql/AccessSqlTranslator.h"

#include "db/accesssql/AccessFunctionDate.h"
#include "db/accesssql/AccessSqlFunctionMap.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tabulex {

namespace {

// SQLite's operator precedence, lowest first; kAtom needs no parentheses anywhere.
enum TPrec { kOr = 1, kAnd, kNot, kEquality, kCompare, kBit, kAdd, kMul, kConcat, kUnary, kAtom };

// Column name used only inside TopLimit's ranking subquery. It is already double-quoted, so it can
// be joined into SQL text as is.
const char* const kRankColumn = "\"tabulex_rank\"";

// Every translation error goes through here with the "Access SQL: " prefix. Because it never
// returns, callers need no value after calling it.
[[noreturn]] void Fail(const std::string& message) {
    throw std::runtime_error("Access SQL: " + message);
}

// Quotes an identifier for SQLite and doubles any embedded double quote, so a"b becomes "a""b". An
// empty name, as written with [], is rejected instead of becoming "".
std::string QuoteName(std::string_view name) {
    if (name.empty())
        Fail("empty name []");
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Makes an SQL string literal and doubles embedded single quotes, so O'Brien becomes 'O''Brien'.
std::string QuoteString(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Words that end an expression or a name list and so can never be a bare alias.
bool IsReserved(const TAccessSqlToken& t) {
    // Only Word tokens are checked, so a bracketed Name such as [Select] can still be a column or
    // an alias.
    static const char* const words[] = {
        "SELECT", "FROM",  "WHERE", "GROUP", "BY",    "HAVING",  "ORDER",       "UNION",
        "ALL",    "AS",    "ON",    "JOIN",  "INNER", "LEFT",    "RIGHT",       "OUTER",
        "FULL",   "CROSS", "AND",   "OR",    "NOT",   "XOR",     "EQV",         "IMP",
        "MOD",    "LIKE",  "IS",    "NULL",  "IN",    "BETWEEN", "EXISTS",      "DISTINCT",
        "TOP",    "ASC",   "DESC",  "INTO",  "WITH",  "PERCENT", "DISTINCTROW", "TRUE",
        "FALSE",  "YES",   "NO"};
    if (t.Kind != TAccessSqlToken::Word)
        return false;
    for (const char* w : words)
        if (t.Is(w))
            return true;
    return false;
}

// A bracketed name always qualifies; a bare word qualifies only if it cannot start or end a
// clause.
bool IsNameToken(const TAccessSqlToken& t) {
    return t.Kind == TAccessSqlToken::Name || (t.Kind == TAccessSqlToken::Word && !IsReserved(t));
}

// Shows a token in error messages with the delimiters it was written in. Symbols and words fall to
// the single-quoted default.
std::string Describe(const TAccessSqlToken& t) {
    switch (t.Kind) {
    case TAccessSqlToken::End:
        return "the end of the statement";
    case TAccessSqlToken::Name:
        return "[" + t.Text + "]";
    case TAccessSqlToken::String:
        return "'" + t.Text + "'";
    case TAccessSqlToken::Date:
        return "#" + t.Text + "#";
    default:
        return "'" + t.Text + "'";
    }
}

} // namespace

// The translation of one expression. Prec tells callers whether it must be parenthesized as an
// operand. Kind lets callers recognize literals for BETWEEN, columns for aliasing and compound
// ORDER BY, and '*' for the checks on aliases and function arguments.
struct TAccessSqlTranslator::TExpr {
    enum TKind { Other, Column, Number, Text, Null, DateLit, Star };
    std::string Sql;
    int Prec = kAtom;
    bool Bool = false; //!< an SQLite truth value (1/0) where Access has -1/0
    TKind Kind = Other;
    std::string LastName; //!< a column's own name, without its table
    //! Where the value's type comes from, for an expression that is no column: a column's
    //! SQL (Max of a column has the column's type) or a marked declared type; empty when
    //! only the values can tell.
    std::string TypeProbe;

    // Builds an Other-kind result with no LastName or TypeProbe; callers set Kind afterwards for
    // literals, columns and stars.
    static TExpr Make(std::string sql, int prec, bool isBool = false) {
        TExpr e;
        e.Sql = std::move(sql);
        e.Prec = prec;
        e.Bool = isBool;
        return e;
    }
};

// One SELECT held as translated clause texts rather than one string, so that TopLimit can repeat
// FROM through HAVING inside its counting subquery and a later ORDER BY can still be added.
struct TAccessSqlTranslator::TSelectCore {
    bool Correlatable = false; //!< may refer to an outer query's columns
    bool Distinct = false;
    bool HasTop = false;
    bool TopPercent = false;
    // The TOP count exactly as written, also when it is a PERCENT with a fraction.
    std::string Top;
    std::string Columns, From, Where, GroupBy, Having;
    std::vector<std::string> OrderBy;
    // Alias name paired with the SQL it stands for. They are kept after parsing so an ORDER BY
    // that follows the core can replace an alias with its expression.
    std::vector<std::pair<std::string, std::string>> Aliases;
    std::vector<std::string> Probe; //!< the type-probe column of each SELECT list item
};

// Either a core that can still take ORDER BY, or the finished text of a parenthesized query.
struct TAccessSqlTranslator::TQuery {
    bool IsCore = false;
    TSelectCore Core;
    std::string Sql; //!< the text of a parenthesized query
};

namespace {

using TExpr = TAccessSqlTranslator::TExpr;

// Access's Yes/No results are -1/0; SQLite's comparisons give 1/0.
TExpr Value(TExpr e) {
    // For example a = b becomes -(a = b), so true gives -1. An atom already starting with '(' gets
    // only the minus. Bool is cleared so a second call changes nothing, and TypeProbe is cleared
    // because the result is now an integer.
    if (e.Bool) {
        e.Sql = e.Prec == kAtom && e.Sql.front() == '(' ? "-" + e.Sql : "-(" + e.Sql + ")";
        e.Prec = kUnary;
        e.Bool = false;
        e.Kind = TExpr::Other;
        e.TypeProbe.clear();
    }
    return e;
}

// What the type of e comes from (see TExpr::TypeProbe).
std::string ProbeOf(const TExpr& e) {
    // A column is its own probe: its quoted SQL is selected to learn its type.
    return e.Kind == TExpr::Column ? e.Sql : e.TypeProbe;
}

// Prefixes kAccessTypeMarker so SelectList can tell a declared type from a column's SQL by the
// first character alone.
std::string MarkedType(std::string_view declared) {
    return kAccessTypeMarker + std::string(declared);
}

// Functions whose result is a date whatever their arguments.
bool GivesDate(std::string_view accessName) {
    for (const char* name : {"CDate", "CVDate", "DateAdd", "DateSerial", "TimeSerial", "DateValue",
                             "TimeValue", "Now", "Date", "Time"})
        if (accessName == name)
            return true;
    return false;
}

// Aggregates whose result is one of the values they saw, so of the argument's type.
bool PicksAValue(std::string_view accessName) {
    return accessName == "Min" || accessName == "Max" || accessName == "First" ||
           accessName == "Last";
}

// Parenthesizes e only when it binds more loosely than minPrec. For example a OR b (kOr) used as
// an AND operand becomes (a OR b). Left-associative callers pass prec + 1 for the right operand,
// so a - (b - c) keeps its parentheses.
std::string Operand(const TExpr& e, int minPrec) {
    return e.Prec < minPrec ? "(" + e.Sql + ")" : e.Sql;
}

// Converts a truth value to -1/0 before deciding on parentheses, so the decision is made on the
// converted precedence kUnary.
std::string ValueOperand(const TExpr& e, int minPrec) {
    return Operand(Value(e), minPrec);
}

// Arguments go through Value, so a comparison passed to a function arrives as Access's -1/0. They
// need no parentheses because commas separate them.
std::string Call(std::string_view function, std::initializer_list<const TExpr*> args) {
    std::string out(function);
    out += '(';
    bool first = true;
    for (const TExpr* a : args) {
        if (!first)
            out += ", ";
        out += Value(*a).Sql;
        first = false;
    }
    out += ')';
    return out;
}

// Only used on two literals of the same Kind. Numbers compare numerically through strtod, so 9 <
// 10; texts and dates compare their quoted SQL text byte by byte.
bool LessLiteral(const TExpr& a, const TExpr& b) {
    if (a.Kind == TExpr::Number)
        return std::strtod(a.Sql.c_str(), nullptr) < std::strtod(b.Sql.c_str(), nullptr);
    return a.Sql < b.Sql;
}

} // namespace

// Bounds the recursion, so that absurdly nested input fails instead of exhausting the stack.
class TAccessSqlTranslator::TDepthGuard {
public:
    // The count FDepth is shared by Query, TablePrimary, Expression, NotExpr and Unary, so any mix
    // of nesting counts toward the limit of 300.
    explicit TDepthGuard(TAccessSqlTranslator& owner) : FOwner(owner) {
        if (++FOwner.FDepth > 300)
            Fail("the statement is nested too deeply");
    }
    // Runs on normal return and during unwinding, so an error deep inside still leaves the count
    // balanced for the frames above.
    ~TDepthGuard() { --FOwner.FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    TAccessSqlTranslator& FOwner;
};

// The whole text is tokenized at once. Implicit parameters get the type "Value" so NameReference
// turns them into access_parameter calls like declared ones. With a null context there are no
// implicit parameters, no reported declarations and no crosstab column lookup.
TAccessSqlTranslator::TAccessSqlTranslator(std::string_view sql, const TAccessSqlContext* context)
    : FTokens(TokenizeAccessSql(sql)), FContext(context) {
    if (FContext)
        for (const std::string& name : FContext->ImplicitParameters)
            FParameters.emplace_back(name, "Value");
}

namespace {

// Returns the first pair whose key matches under SameText, so with duplicates the earliest wins.
// The pointer points into the vector and is only valid while it is unchanged.
const std::string* Lookup(const std::vector<std::pair<std::string, std::string>>& pairs,
                          std::string_view name) {
    for (const auto& [key, value] : pairs)
        if (SameText(key, name))
            return &value;
    return nullptr;
}

} // namespace

// ---- cursor --------------------------------------------------------------------------------

const TAccessSqlToken& TAccessSqlTranslator::Peek(std::size_t ahead) const {
    // Clamped to the last token, so lookahead never reads outside FTokens; this needs at least one
    // token.
    const std::size_t i = std::min(FPos + ahead, FTokens.size() - 1);
    return FTokens[i];
}

// Never moves past the last token, so taking at the end keeps returning that token instead of
// running off the vector. The reference points into FTokens.
const TAccessSqlToken& TAccessSqlTranslator::Take() {
    const TAccessSqlToken& t = FTokens[FPos];
    if (FPos + 1 < FTokens.size())
        ++FPos;
    return t;
}

// Consumes the token only on a match, so callers can try several keywords in turn.
bool TAccessSqlTranslator::TakeKeyword(std::string_view keyword) {
    if (!Peek().Is(keyword))
        return false;
    Take();
    return true;
}

bool TAccessSqlTranslator::TakeSymbol(std::string_view symbol) {
    if (!Peek().IsSymbol(symbol))
        return false;
    Take();
    return true;
}

void TAccessSqlTranslator::ExpectKeyword(std::string_view keyword) {
    if (!TakeKeyword(keyword))
        FailUnexpected(keyword);
}

void TAccessSqlTranslator::ExpectSymbol(std::string_view symbol) {
    if (!TakeSymbol(symbol))
        FailUnexpected("'" + std::string(symbol) + "'");
}

// Offset is zero-based, so a token at offset 0 is reported as position 1.
void TAccessSqlTranslator::FailUnexpected(std::string_view expected) const {
    const TAccessSqlToken& t = Peek();
    Fail("expected " + std::string(expected) + " but found " + Describe(t) + " at position " +
         std::to_string(t.Offset + 1));
}

// ---- statements ----------------------------------------------------------------------------

std::string TAccessSqlTranslator::Translate() {
    // The loop accepts several statements separated by semicolons, and the translations are joined
    // with ";\n".
    std::vector<std::string> statements;
    for (;;) {
        // Skips empty statements such as ";;" and a trailing ';'.
        while (TakeSymbol(";")) {
        }
        if (Peek().Kind == TAccessSqlToken::End)
            break;
        // PARAMETERS declares the values the statement after it asks for.
        if (Peek().Is("PARAMETERS")) {
            // A declaration produces no SQL; it only adds to FParameters for the statements that
            // follow.
            ParameterDeclarations();
            continue;
        }
        statements.push_back(Statement());
        // After a statement only ';' or the end may follow; "SELECT 1 SELECT 2" fails here.
        if (Peek().Kind != TAccessSqlToken::End && !Peek().IsSymbol(";"))
            FailUnexpected("the end of the statement");
    }
    if (statements.empty())
        Fail("the statement is empty");
    return Join(statements, ";\n");
}

// Handles, for example, PARAMETERS [Start Date] DateTime, Amount Currency; and records each name
// with its type word.
void TAccessSqlTranslator::ParameterDeclarations() {
    ExpectKeyword("PARAMETERS");
    do {
        const TAccessSqlToken& nameToken = Peek();
        if (nameToken.Kind != TAccessSqlToken::Name && nameToken.Kind != TAccessSqlToken::Word)
            FailUnexpected("a parameter name");
        std::string name = Take().Text;
        // Access writes names with blanks unbracketed here: the type is the last word.
        while (Peek().Kind == TAccessSqlToken::Word && Peek(1).Kind == TAccessSqlToken::Word)
            name += " " + Take().Text;
        if (Peek().Kind != TAccessSqlToken::Word)
            FailUnexpected("the type of parameter [" + name + "]");
        std::string type = Take().Text;
        // A size such as Text (50) is skipped token by token; the bare type word is what gets
        // recorded.
        if (TakeSymbol("(")) {
            while (!Peek().IsSymbol(")") && Peek().Kind != TAccessSqlToken::End)
                Take();
            ExpectSymbol(")");
        }
        // The context may collect declared names for its caller; FParameters gets them either way.
        if (FContext && FContext->DeclaredParameters)
            FContext->DeclaredParameters->push_back(name);
        FParameters.emplace_back(std::move(name), std::move(type));
    } while (TakeSymbol(","));
    // The declarations must end with ';' before the statement they apply to.
    if (!TakeSymbol(";"))
        FailUnexpected("';' after the PARAMETERS declarations");
}

// Dispatches on the first token: TRANSFORM starts a crosstab, SELECT or '(' starts a query, and
// anything else is rejected.
std::string TAccessSqlTranslator::Statement() {
    const TAccessSqlToken& first = Peek();
    if (first.Is("TRANSFORM"))
        return Crosstab();
    if (!first.Is("SELECT") && !first.IsSymbol("("))
        RejectStatement(first);
    std::string sql = Query();
    // WITH OWNERACCESS OPTION is accepted and dropped, since it adds nothing to the SQLite query.
    if (TakeKeyword("WITH")) {
        ExpectKeyword("OWNERACCESS");
        ExpectKeyword("OPTION");
    }
    return sql;
}

// Never returns. Statements that change data get the read-only message, other words are named as
// unsupported, and any other token is reported as expected SELECT.
void TAccessSqlTranslator::RejectStatement(const TAccessSqlToken& first) const {
    static const char* const changing[] = {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP",
                                           "ALTER",  "GRANT",  "REVOKE", "ADD"};
    for (const char* word : changing) {
        if (first.Is(word))
            throw std::runtime_error("The Access database is opened read-only: " +
                                     std::string(word) + " statements cannot be run");
    }
    if (first.Kind == TAccessSqlToken::Word)
        Fail(first.Text + " statements are not supported; only SELECT queries can be run");
    FailUnexpected("SELECT");
}

std::string TAccessSqlTranslator::Query() {
    const TDepthGuard guard(*this);
    // Counts query nesting separately from FDepth, so only this translator's top query sees
    // FQueryDepth == 1.
    struct TQueryLevel {
        int& Depth;
        explicit TQueryLevel(int& depth) : Depth(++depth) {}
        ~TQueryLevel() { --Depth; }
    } level(FQueryDepth);
    const bool outermost = FQueryDepth == 1;
    TQuery first = QueryOperand();
    // The probe query selects each list item's type source from the first operand only. For
    // example SELECT Max([Price]) AS M FROM T gives SELECT "Price" FROM "T".
    if (outermost && first.IsCore && FContext && FContext->TypeProbe)
        *FContext->TypeProbe = "SELECT " + Join(first.Core.Probe, ", ") +
                               (first.Core.From.empty() ? "" : " FROM " + first.Core.From);
    // SQLite allows no LIMIT or ORDER BY inside a compound member and no parenthesized member, so
    // such parts are wrapped as SELECT * FROM (...).
    auto partText = [this](const TQuery& part) {
        if (!part.IsCore)
            return "SELECT * FROM (" + part.Sql + ")";
        std::string text = EmitCore(part.Core);
        if (part.Core.HasTop)
            return "SELECT * FROM (" + text + ")";
        return text;
    };
    if (!Peek().Is("UNION")) {
        if (first.IsCore) {
            // Swapping puts this core's aliases in FAliases while ORDER BY is parsed, then
            // restores the enclosing ones.
            if (TakeKeyword("ORDER")) {
                ExpectKeyword("BY");
                std::swap(FAliases, first.Core.Aliases);
                first.Core.OrderBy = OrderByTerms(false);
                std::swap(FAliases, first.Core.Aliases);
            }
            return EmitCore(first.Core);
        }
        // A parenthesized query without ORDER BY is already complete text.
        if (!Peek().Is("ORDER"))
            return first.Sql;
        std::string sql = partText(first);
        ExpectKeyword("ORDER");
        ExpectKeyword("BY");
        // Ordering a wrapped query uses result column names, as for a compound.
        return sql + " ORDER BY " + Join(OrderByTerms(true), ", ");
    }
    std::string sql = partText(first);
    // Each UNION may be followed by ALL; every further operand is a core or a parenthesized query
    // like the first.
    while (TakeKeyword("UNION")) {
        sql += TakeKeyword("ALL") ? " UNION ALL " : " UNION ";
        sql += partText(QueryOperand());
    }
    if (TakeKeyword("ORDER")) {
        ExpectKeyword("BY");
        // This ORDER BY applies to the whole compound, so its columns are reduced to result names.
        sql += " ORDER BY " + Join(OrderByTerms(true), ", ");
    }
    return sql;
}

std::string TAccessSqlTranslator::ExpressionSubquery() {
    // While this count is above zero, SelectCore marks new cores Correlatable. The catch keeps the
    // count balanced when Query throws.
    ++FExpressionSubquery;
    try {
        std::string sql = Query();
        --FExpressionSubquery;
        return sql;
    } catch (...) {
        --FExpressionSubquery;
        throw;
    }
}

// A parenthesized operand is translated completely here; only a bare SELECT stays open as a core.
TAccessSqlTranslator::TQuery TAccessSqlTranslator::QueryOperand() {
    TQuery part;
    if (TakeSymbol("(")) {
        part.Sql = Query();
        ExpectSymbol(")");
        return part;
    }
    part.IsCore = true;
    part.Core = SelectCore();
    return part;
}

TAccessSqlTranslator::TSelectCore TAccessSqlTranslator::SelectCore() {
    ExpectKeyword("SELECT");
    TSelectCore core;
    // The aliases of an enclosing query are not this one's.
    std::vector<std::pair<std::string, std::string>> outerAliases;
    // The enclosing query's aliases are set aside and restored at the end, so a subquery neither
    // sees them nor adds to them.
    std::swap(outerAliases, FAliases);
    core.Correlatable = FExpressionSubquery > 0;
    bool distinctRow = false;
    // ALL, DISTINCT, DISTINCTROW and TOP may appear in any order and may repeat.
    for (;;) {
        if (TakeKeyword("ALL"))
            continue;
        if (TakeKeyword("DISTINCT")) {
            core.Distinct = true;
        } else if (TakeKeyword("DISTINCTROW")) {
            distinctRow = true;
        } else if (TakeKeyword("TOP")) {
            const TAccessSqlToken& n = Peek();
            if (n.Kind != TAccessSqlToken::Number)
                FailUnexpected("a number after TOP");
            Take();
            const bool percent = TakeKeyword("PERCENT");
            // TOP 2.5 fails, while TOP 2.5 PERCENT is accepted.
            if (!percent && n.Text.find_first_not_of("0123456789") != std::string::npos)
                Fail("TOP needs a whole number, not " + n.Text);
            if (core.HasTop) {
                // The program's own preview puts a TOP before a query that may have one.
                if (percent || core.TopPercent)
                    Fail("TOP is given twice");
                // With two TOP counts the smaller one is kept, so TOP 10 followed by TOP 5 gives
                // 5.
                if (std::strtoll(n.Text.c_str(), nullptr, 10) <
                    std::strtoll(core.Top.c_str(), nullptr, 10))
                    core.Top = n.Text;
            } else {
                core.HasTop = true;
                core.TopPercent = percent;
                core.Top = n.Text;
            }
        } else {
            break;
        }
    }
    // Unnamed expressions are numbered from 1000 in each SELECT.
    int exprCounter = 1000;
    core.Columns = SelectList(exprCounter, core.Probe);
    if (Peek().Is("INTO"))
        throw std::runtime_error("The Access database is opened read-only: SELECT ... INTO "
                                 "(make-table) statements cannot be run");
    bool singleSource = true;
    if (TakeKeyword("FROM"))
        core.From = FromList(singleSource);
    // DISTINCTROW drops rows that repeat whole source records: over one table or query every
    // row is already such a record, so only a join needs duplicates removed.
    if (distinctRow && !singleSource)
        core.Distinct = true;
    // WHERE and HAVING are parsed while this SELECT's aliases are in FAliases, so an alias there
    // is replaced by its expression.
    if (TakeKeyword("WHERE"))
        core.Where = Expression().Sql;
    if (TakeKeyword("GROUP")) {
        ExpectKeyword("BY");
        // Access groups by columns only: a name here is never an alias.
        std::vector<std::pair<std::string, std::string>> aliases;
        std::swap(aliases, FAliases);
        std::vector<std::string> terms;
        do {
            // Group terms go through Value, so a grouped comparison groups on -1/0 as its select
            // item does.
            terms.push_back(Value(Expression()).Sql);
        } while (TakeSymbol(","));
        core.GroupBy = Join(terms, ", ");
        std::swap(aliases, FAliases);
    }
    if (TakeKeyword("HAVING"))
        core.Having = Expression().Sql;
    // The core keeps its aliases for an ORDER BY that Query or Crosstab parses afterwards.
    core.Aliases = std::move(FAliases);
    FAliases = std::move(outerAliases);
    return core;
}

// Also fills probe with one entry per item, in the same order as the select list.
std::string TAccessSqlTranslator::SelectList(int& exprCounter, std::vector<std::string>& probe) {
    std::vector<std::string> items;
    do {
        // Value is applied first, so a comparison in the list yields -1/0.
        TExpr e = Value(Expression());
        const std::string typeFrom = ProbeOf(e);
        // A star passes through, an unknown source becomes NULL, and a declared type rides in the
        // column name of NULL AS "<marker>DATETIME".
        if (e.Kind == TExpr::Star)
            probe.push_back(e.Sql);
        else if (typeFrom.empty())
            probe.push_back("NULL");
        else if (typeFrom.front() == kAccessTypeMarker)
            probe.push_back("NULL AS " + QuoteName(typeFrom));
        else
            probe.push_back(typeFrom);
        std::string alias = OptionalAlias(true);
        if (!alias.empty()) {
            if (e.Kind == TExpr::Star)
                Fail("'*' cannot have an alias");
            items.push_back(e.Sql + " AS " + QuoteName(alias));
            // Renaming a column to its own name records nothing; any other alias is recorded for
            // later substitution.
            if (e.Kind != TExpr::Column || !SameText(e.LastName, alias))
                FAliases.emplace_back(alias, e.Sql);
        } else if (e.Kind == TExpr::Column || e.Kind == TExpr::Star) {
            items.push_back(e.Sql);
        } else {
            // Access names unnamed expressions Expr1000, Expr1001, ...
            items.push_back(e.Sql + " AS \"Expr" + std::to_string(exprCounter++) + "\"");
        }
    } while (TakeSymbol(","));
    return Join(items, ", ");
}

// After AS, any name, word (even a reserved one) or string is accepted. Without AS only an
// unreserved name counts, and only when allowBare is set. The result is empty when there is no
// alias.
std::string TAccessSqlTranslator::OptionalAlias(bool allowBare) {
    if (TakeKeyword("AS")) {
        const TAccessSqlToken& t = Peek();
        if (t.Kind != TAccessSqlToken::Name && t.Kind != TAccessSqlToken::Word &&
            t.Kind != TAccessSqlToken::String)
            FailUnexpected("a name after AS");
        return Take().Text;
    }
    if (allowBare && IsNameToken(Peek()))
        return Take().Text;
    return {};
}

std::vector<std::string> TAccessSqlTranslator::OrderByTerms(bool compound) {
    std::vector<std::string> terms;
    do {
        TExpr e = Expression();
        // A compound's ORDER BY can only name result columns, which carry no table.
        std::string term =
            compound && e.Kind == TExpr::Column ? QuoteName(e.LastName) : Value(e).Sql;
        if (TakeKeyword("DESC"))
            term += " DESC";
        else
            TakeKeyword("ASC");
        terms.push_back(std::move(term));
    } while (TakeSymbol(","));
    return terms;
}

// Comma-separated items each parse a join chain. More than one item means several sources, which
// affects DISTINCTROW.
std::string TAccessSqlTranslator::FromList(bool& singleSource) {
    std::vector<std::string> items;
    do {
        items.push_back(JoinedTable(true, singleSource));
    } while (TakeSymbol(","));
    if (items.size() > 1)
        singleSource = false;
    return Join(items, ", ");
}

// Folds joins left to right onto the first table. Every kind except CROSS needs an ON condition,
// and any join marks the query as having several sources.
std::string TAccessSqlTranslator::JoinedTable(bool leftmost, bool& singleSource) {
    std::string sql = TablePrimary(leftmost, singleSource);
    for (;;) {
        std::string kind;
        // A bare JOIN is an inner join; INNER itself is consumed here and JOIN is expected below.
        if (TakeKeyword("INNER") || Peek().Is("JOIN")) {
            kind = "INNER JOIN";
        } else if (TakeKeyword("LEFT")) {
            kind = "LEFT JOIN";
        } else if (TakeKeyword("RIGHT")) {
            kind = "RIGHT JOIN";
        } else if (TakeKeyword("FULL")) {
            kind = "FULL JOIN";
        } else if (TakeKeyword("CROSS")) {
            ExpectKeyword("JOIN");
            bool ignored = false;
            sql += " CROSS JOIN " + TablePrimary(false, ignored);
            singleSource = false;
            continue;
        } else {
            return sql;
        }
        TakeKeyword("OUTER");
        ExpectKeyword("JOIN");
        // The right side's own single-source flag does not matter, because the join already makes
        // several sources.
        bool ignored = false;
        std::string right = TablePrimary(false, ignored);
        ExpectKeyword("ON");
        sql += " " + kind + " " + right + " ON " + Expression().Sql;
        singleSource = false;
    }
}

std::string TAccessSqlTranslator::TablePrimary(bool leftmost, bool& singleSource) {
    const TDepthGuard guard(*this);
    if (Peek().IsSymbol("(")) {
        // Looks past a run of '(' to see whether a SELECT follows. ((SELECT ...)) is a subquery
        // whose inner parentheses Query handles through QueryOperand.
        std::size_t ahead = 1;
        while (Peek(ahead).IsSymbol("("))
            ++ahead;
        Take();
        if (Peek(ahead - 1).Is("SELECT")) {
            std::string sql = "(" + Query() + ")";
            ExpectSymbol(")");
            const std::string alias = OptionalAlias(true);
            return alias.empty() ? sql : sql + " AS " + QuoteName(alias);
        }
        // Access nests every join in parentheses; a group on the left needs none in SQLite.
        std::string inner = JoinedTable(leftmost, singleSource);
        ExpectSymbol(")");
        // Only the leftmost group loses its parentheses. For example ((A JOIN B ON x) JOIN C ON y)
        // becomes A INNER JOIN B ON x INNER JOIN C ON y.
        return leftmost ? inner : "(" + inner + ")";
    }
    if (!IsNameToken(Peek()))
        FailUnexpected("a table name");
    std::string sql = QuoteName(Take().Text);
    // Qualified table names written with . or ! become dotted quoted parts.
    while ((Peek().IsSymbol(".") || Peek().IsSymbol("!")) && IsNameToken(Peek(1))) {
        Take();
        sql += "." + QuoteName(Take().Text);
    }
    if (Peek().Is("IN"))
        Fail("tables of another database (IN '...') are not supported");
    const std::string alias = OptionalAlias(true);
    return alias.empty() ? sql : sql + " AS " + QuoteName(alias);
}

// Clauses are written in SQLite's order, and the LIMIT that TOP becomes comes last.
std::string TAccessSqlTranslator::EmitCore(const TSelectCore& core) const {
    std::string sql = "SELECT ";
    if (core.Distinct)
        sql += "DISTINCT ";
    sql += core.Columns;
    if (!core.From.empty())
        sql += " FROM " + core.From;
    if (!core.Where.empty())
        sql += " WHERE " + core.Where;
    if (!core.GroupBy.empty())
        sql += " GROUP BY " + core.GroupBy;
    if (!core.Having.empty())
        sql += " HAVING " + core.Having;
    if (!core.OrderBy.empty())
        sql += " ORDER BY " + Join(core.OrderBy, ", ");
    return sql + TopLimit(core);
}

// Turns TOP into a LIMIT; it returns nothing when there is no TOP.
std::string TAccessSqlTranslator::TopLimit(const TSelectCore& core) const {
    if (!core.HasTop)
        return {};
    std::string source;
    if (!core.From.empty())
        source += " FROM " + core.From;
    if (!core.Where.empty())
        source += " WHERE " + core.Where;
    if (!core.GroupBy.empty())
        source += " GROUP BY " + core.GroupBy;
    if (!core.Having.empty())
        source += " HAVING " + core.Having;
    // PERCENT counts the rows of the same source and select list and lets access_top_percent turn
    // the count and percentage into a row count.
    if (core.TopPercent) {
        if (core.Correlatable)
            Fail("TOP " + core.Top +
                 " PERCENT is not supported inside IN, EXISTS or a "
                 "subquery in an expression");
        return " LIMIT (SELECT access_top_percent(count(*), " + core.Top + ") FROM (SELECT " +
               std::string(core.Distinct ? "DISTINCT " : "") + core.Columns + source + "))";
    }
    // Ties need the query counted a second time, which SQLite cannot do for a subquery that
    // refers to the outer query; there, and under DISTINCT, TOP n gives exactly n rows.
    if (core.OrderBy.empty() || core.Distinct || core.From.empty() || core.Correlatable)
        return " LIMIT " + core.Top;
    // Access's TOP n also returns the rows that tie with the n-th under ORDER BY: count the
    // rows ranked n or better and take that many.
    return " LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY " +
           Join(core.OrderBy, ", ") + ") AS " + kRankColumn + source + ") WHERE " + kRankColumn +
           " <= " + core.Top + ")";
}

// ---- crosstab -------------------------------------------------------------------------------

// TRANSFORM value SELECT ... [ORDER BY ...] PIVOT expression [IN (values)]: one column per value
// of the pivot expression, each aggregating only its own rows. Without an IN list the values
// come from the data, sorted, as Access makes its column headings.
std::string TAccessSqlTranslator::Crosstab() {
    // Works in two passes over the tokens. The TRANSFORM value is first skipped, then parsed again
    // once per pivot column with a different filter each time.
    ExpectKeyword("TRANSFORM");
    const std::size_t valueStart = FPos;
    Expression(); // read past it here; it is translated once per column below
    if (TakeKeyword("AS"))
        Take(); // the value's alias names no column of the result
    if (!Peek().Is("SELECT"))
        FailUnexpected("SELECT after the TRANSFORM value");
    TSelectCore core = SelectCore();
    if (TakeKeyword("ORDER")) {
        ExpectKeyword("BY");
        // The same alias swap as in Query, so the crosstab's ORDER BY can use the SELECT aliases.
        std::swap(FAliases, core.Aliases);
        core.OrderBy = OrderByTerms(false);
        std::swap(FAliases, core.Aliases);
    }
    ExpectKeyword("PIVOT");
    // While set, Comparison leaves IN alone, so PIVOT [x] IN (...) lists columns instead of
    // forming a predicate.
    FPivotExpression = true; // its IN starts the list of columns, not a predicate
    const std::string pivot = Value(Expression()).Sql;
    FPivotExpression = false;
    std::vector<TPivotValue> values;
    if (TakeKeyword("IN")) {
        ExpectSymbol("(");
        do {
            const TAccessSqlToken& first = Peek();
            // For a string or number written directly the heading is the raw token text, so 'East'
            // gives the heading East. Other items use their translated SQL.
            const bool plain =
                first.Kind == TAccessSqlToken::String || first.Kind == TAccessSqlToken::Number;
            TExpr item = Value(Expression());
            values.push_back({item.Sql, plain ? first.Text : item.Sql});
        } while (TakeSymbol(","));
        ExpectSymbol(")");
    } else {
        values = PivotValues(core, pivot);
    }
    // Saved so the cursor can return past the PIVOT clause after the value is parsed again for
    // each column.
    const std::size_t end = FPos;
    for (const TPivotValue& value : values) {
        FPos = valueStart;
        // A NULL value needs IS NULL, since = never matches Null. For example, with the value
        // 'East' and a value of Sum([Amt]), the column is Sum("Amt") FILTER (WHERE ("Region") =
        // 'East' COLLATE "access_text") AS "East".
        FPivotFilter = value.Literal == "NULL"
                           ? "(" + pivot + ") IS NULL"
                           : "(" + pivot + ") = " + value.Literal + " COLLATE \"access_text\"";
        const TExpr cell = Value(Expression());
        FPivotFilter.clear();
        // Pivot columns come after the SELECT list, in the order of the values.
        core.Columns += ", " + cell.Sql + " AS " + QuoteName(value.Heading);
    }
    FPos = end;
    return EmitCore(core);
}

// Reads the distinct pivot values from the same FROM and WHERE, ignoring GROUP BY and HAVING,
// sorted with the access_text collation. This needs a context that can run the query.
std::vector<TPivotValue> TAccessSqlTranslator::PivotValues(const TSelectCore& core,
                                                           const std::string& pivot) {
    if (!FContext || !FContext->PivotValues)
        Fail("a crosstab (TRANSFORM ... PIVOT) query needs its database to find its columns");
    std::string sql = "SELECT DISTINCT (" + pivot + ") COLLATE \"access_text\"";
    if (!core.From.empty())
        sql += " FROM " + core.From;
    if (!core.Where.empty())
        sql += " WHERE " + core.Where;
    return FContext->PivotValues(sql + " ORDER BY 1");
}

// ---- domain aggregates ---------------------------------------------------------------------

namespace {

// DCount and its kin with the aggregate each one stands for; DLookup takes the first value.
const std::pair<const char*, const char*> kDomainFunctions[] = {
    {"DCount", "Count"},   {"DSum", "Sum"},     {"DAvg", "Avg"},   {"DMin", "Min"},
    {"DMax", "Max"},       {"DFirst", "First"}, {"DLast", "Last"}, {"DStDev", "StDev"},
    {"DStDevP", "StDevP"}, {"DVar", "Var"},     {"DVarP", "VarP"}, {"DLookup", ""}};

// Returns the aggregate name, "" for DLookup, or nullptr when the name is no domain function.
const char* DomainAggregate(std::string_view name) {
    for (const auto& [function, aggregate] : kDomainFunctions)
        if (SameText(function, name))
            return aggregate;
    return nullptr;
}

bool IsDomainFunction(std::string_view name) {
    return DomainAggregate(name) != nullptr;
}

} // namespace

// A domain function is a subquery over a table or query: DSum("[Amount]", "Orders",
// "[Year] = 2020") reads SELECT Sum([Amount]) FROM [Orders] WHERE [Year] = 2020.
TExpr TAccessSqlTranslator::DomainFunction() {
    const std::string name = Take().Text;
    // Only called after FunctionCall has checked the name, so the pointer is never null here.
    const std::string aggregate = DomainAggregate(name);
    ExpectSymbol("(");
    std::vector<std::string> texts;
    do {
        // Each argument must be a lone string literal, because its text becomes part of a new
        // Access query.
        if (Peek().Kind != TAccessSqlToken::String ||
            !(Peek(1).IsSymbol(",") || Peek(1).IsSymbol(")")))
            Fail(name + " can run only when its arguments are texts written in the query, as in " +
                 name + "(\"[Amount]\", \"Orders\", \"[Year] = 2020\"); this one computes them");
        texts.push_back(Take().Text);
    } while (TakeSymbol(","));
    ExpectSymbol(")");
    if (texts.size() < 2 || texts.size() > 3)
        Fail(name + " takes 2 or 3 arguments, not " + std::to_string(texts.size()));
    std::string domain(texts[1]);
    // Trims spaces on both sides, so "  Orders " becomes Orders.
    domain.erase(0, domain.find_first_not_of(' '));
    domain.erase(domain.find_last_not_of(' ') + 1);
    if (domain.empty())
        Fail(name + " needs the name of a table or query as its second argument");
    // An unbracketed domain is bracketed, so a name with blanks such as Order Details still reads
    // as one name.
    if (domain.front() != '[')
        domain = "[" + domain + "]";
    std::string access = "SELECT " +
                         (aggregate.empty() ? texts[0] : aggregate + "(" + texts[0] + ")") +
                         " FROM " + domain;
    // A blank criteria text adds no WHERE.
    if (texts.size() == 3 && texts[2].find_first_not_of(' ') != std::string::npos)
        access += " WHERE " + texts[2];
    // The built Access text is translated by a fresh translator with the same context, so its
    // brackets, functions and operators follow the same rules.
    std::string sql = TAccessSqlTranslator(access, FContext).Translate();
    if (aggregate.empty())
        sql += " LIMIT 1";
    // Wrapped as a scalar subquery, an atom that needs no further parentheses.
    return TExpr::Make("(" + sql + ")", kAtom);
}

// ---- expressions ---------------------------------------------------------------------------

TExpr TAccessSqlTranslator::Expression() {
    // Entry point for every expression, starting at IMP, the loosest operator; the guard bounds
    // nesting through parentheses.
    const TDepthGuard guard(*this);
    return ImpExpr();
}

// a IMP b becomes NOT a OR b, with each operand compared to 0 so any nonzero value counts as true.
// For example 5 IMP 0 gives NOT (5 <> 0) OR (0 <> 0), which is false.
TExpr TAccessSqlTranslator::ImpExpr() {
    TExpr left = EqvExpr();
    while (TakeKeyword("IMP")) {
        TExpr right = EqvExpr();
        left = TExpr::Make("NOT (" + ValueOperand(left, kEquality + 1) + " <> 0) OR (" +
                               ValueOperand(right, kEquality + 1) + " <> 0)",
                           kOr, true);
    }
    return left;
}

// EQV is true when both sides have the same truth, after each is reduced to nonzero or zero.
TExpr TAccessSqlTranslator::EqvExpr() {
    TExpr left = XorExpr();
    while (TakeKeyword("EQV")) {
        TExpr right = XorExpr();
        left = TExpr::Make("(" + ValueOperand(left, kEquality + 1) + " <> 0) = (" +
                               ValueOperand(right, kEquality + 1) + " <> 0)",
                           kEquality, true);
    }
    return left;
}

// XOR is true when the two truths differ; like EQV it folds from the left.
TExpr TAccessSqlTranslator::XorExpr() {
    TExpr left = OrExpr();
    while (TakeKeyword("XOR")) {
        TExpr right = OrExpr();
        left = TExpr::Make("(" + ValueOperand(left, kEquality + 1) + " <> 0) <> (" +
                               ValueOperand(right, kEquality + 1) + " <> 0)",
                           kEquality, true);
    }
    return left;
}

TExpr TAccessSqlTranslator::OrExpr() {
    TExpr left = AndExpr();
    while (TakeKeyword("OR")) {
        TExpr right = AndExpr();
        // Operands are not converted by Value: SQLite's OR reads -1 and 1 alike as true.
        left = TExpr::Make(Operand(left, kOr) + " OR " + Operand(right, kOr + 1), kOr, true);
    }
    return left;
}

TExpr TAccessSqlTranslator::AndExpr() {
    TExpr left = NotExpr();
    while (TakeKeyword("AND")) {
        TExpr right = NotExpr();
        left = TExpr::Make(Operand(left, kAnd) + " AND " + Operand(right, kAnd + 1), kAnd, true);
    }
    return left;
}

TExpr TAccessSqlTranslator::NotExpr() {
    // The guard bounds chains like NOT NOT NOT ..., which recurse here without passing through
    // Expression.
    const TDepthGuard guard(*this);
    if (TakeKeyword("NOT")) {
        TExpr operand = NotExpr();
        return TExpr::Make("NOT " + Operand(operand, kNot), kNot, true);
    }
    return Comparison();
}

// Comparisons fold from the left. For example a = b = c becomes -(a = b) = c, since the inner
// truth value is converted to -1/0 first.
TExpr TAccessSqlTranslator::Comparison() {
    TExpr left = ConcatExpr();
    for (;;) {
        const TAccessSqlToken& t = Peek();
        if (t.Kind == TAccessSqlToken::Symbol &&
            (t.Text == "=" || t.Text == "<>" || t.Text == "!=" || t.Text == "<" || t.Text == ">" ||
             t.Text == "<=" || t.Text == ">=")) {
            const std::string op = t.Text == "!=" ? "<>" : t.Text;
            Take();
            const int prec = (op == "=" || op == "<>") ? kEquality : kCompare;
            TExpr right = ConcatExpr();
            left = TExpr::Make(ValueOperand(left, prec) + " " + op + " " +
                                   ValueOperand(right, prec + 1),
                               prec, true);
            continue;
        }
        const bool negated =
            t.Is("NOT") && (Peek(1).Is("LIKE") || Peek(1).Is("BETWEEN") || Peek(1).Is("IN"));
        if (!negated && !t.Is("LIKE") && !t.Is("IS") && !t.Is("BETWEEN") && !t.Is("IN"))
            return left;
        if (FPivotExpression && t.Is("IN"))
            return left;
        if (negated)
            Take();
        left = Predicate(std::move(left), negated);
    }
}

// LIKE, IS [NOT] NULL, BETWEEN and IN after their left operand.
TExpr TAccessSqlTranslator::Predicate(TExpr left, bool negated) {
    // The left side is converted to -1/0 and parenthesized for IS, BETWEEN and IN; LIKE passes
    // both operands through Call instead.
    const std::string lhs = ValueOperand(left, kEquality + 1);
    const std::string notWord = negated ? " NOT" : "";
    if (TakeKeyword("LIKE")) {
        TExpr pattern = ConcatExpr();
        // Matching uses access_like with Access's pattern rules, not SQLite's LIKE.
        std::string call = Call("access_like", {&left, &pattern});
        if (negated)
            return TExpr::Make("NOT " + call, kNot, true);
        return TExpr::Make(call, kAtom, true);
    }
    if (TakeKeyword("IS")) {
        const bool isNot = TakeKeyword("NOT");
        ExpectKeyword("NULL");
        return TExpr::Make(lhs + (isNot ? " IS NOT NULL" : " IS NULL"), kEquality, true);
    }
    if (TakeKeyword("BETWEEN")) {
        TExpr low = ConcatExpr();
        ExpectKeyword("AND");
        TExpr high = ConcatExpr();
        std::string range;
        const bool literals =
            low.Kind == high.Kind &&
            (low.Kind == TExpr::Number || low.Kind == TExpr::Text || low.Kind == TExpr::DateLit);
        if (literals) {
            // Access accepts the bounds in either order.
            if (LessLiteral(high, low))
                std::swap(low, high);
            range = ValueOperand(low, kEquality + 1) + " AND " + ValueOperand(high, kEquality + 1);
        } else {
            // For non-literal bounds the order is only known at run time, so min and max order
            // them in SQL.
            range = Call("min", {&low, &high}) + " AND " + Call("max", {&low, &high});
        }
        return TExpr::Make(lhs + notWord + " BETWEEN " + range, kEquality, true);
    }
    ExpectKeyword("IN");
    ExpectSymbol("(");
    std::string list;
    // The list is either a subquery, counted as an expression subquery so it may refer to outer
    // columns, or a list of translated values.
    if (Peek().Is("SELECT")) {
        list = ExpressionSubquery();
    } else {
        std::vector<std::string> items;
        do {
            items.push_back(Value(Expression()).Sql);
        } while (TakeSymbol(","));
        list = Join(items, ", ");
    }
    ExpectSymbol(")");
    return TExpr::Make(lhs + notWord + " IN (" + list + ")", kEquality, true);
}

TExpr TAccessSqlTranslator::ConcatExpr() {
    TExpr first = Additive();
    if (!Peek().IsSymbol("&"))
        return first;
    // Access's & reads Null as '': access_concat gives Null only when every part is Null.
    std::string sql = "access_concat(" + Value(first).Sql;
    while (TakeSymbol("&"))
        sql += ", " + Value(Additive()).Sql;
    return TExpr::Make(sql + ")", kAtom);
}

TExpr TAccessSqlTranslator::Additive() {
    TExpr left = ModExpr();
    for (;;) {
        const bool plus = Peek().IsSymbol("+");
        if (!plus && !Peek().IsSymbol("-"))
            return left;
        Take();
        TExpr right = ModExpr();
        // Plain + and - are kept only between two number literals. Since the result becomes Other,
        // 1 + 2 + 3 becomes access_add(1 + 2, 3).
        if (left.Kind == TExpr::Number && right.Kind == TExpr::Number) {
            left = TExpr::Make(left.Sql + (plus ? " + " : " - ") + Operand(right, kAdd + 1), kAdd);
        } else {
            // + also adds days to dates and joins texts; - also subtracts dates.
            left = TExpr::Make(Call(plus ? "access_add" : "access_sub", {&left, &right}), kAtom);
        }
    }
}

TExpr TAccessSqlTranslator::ModExpr() {
    TExpr left = IntDivExpr();
    while (TakeKeyword("MOD")) {
        TExpr right = IntDivExpr();
        // MOD binds more loosely than \, which binds more loosely than * and /, following the
        // order of calls here.
        left = TExpr::Make(Call("access_mod", {&left, &right}), kAtom);
    }
    return left;
}

TExpr TAccessSqlTranslator::IntDivExpr() {
    TExpr left = Multiplicative();
    while (TakeSymbol("\\")) {
        TExpr right = Multiplicative();
        left = TExpr::Make(Call("access_intdiv", {&left, &right}), kAtom);
    }
    return left;
}

TExpr TAccessSqlTranslator::Multiplicative() {
    TExpr left = Unary();
    for (;;) {
        if (TakeSymbol("*")) {
            TExpr right = Unary();
            left =
                TExpr::Make(ValueOperand(left, kMul) + " * " + ValueOperand(right, kMul + 1), kMul);
        } else if (TakeSymbol("/")) {
            // Access always divides in floating point; SQLite divides integers as integers.
            TExpr right = Unary();
            // For example 7 / 2 becomes CAST(7 AS REAL) / 2, giving 3.5 where SQLite alone would
            // give 3.
            left = TExpr::Make(
                "CAST(" + Value(left).Sql + " AS REAL) / " + ValueOperand(right, kMul + 1), kMul);
        } else {
            return left;
        }
    }
}

TExpr TAccessSqlTranslator::Unary() {
    const TDepthGuard guard(*this);
    // Unary plus is dropped.
    if (TakeSymbol("+"))
        return Unary();
    if (TakeSymbol("-")) {
        TExpr operand = Unary();
        std::string inner = ValueOperand(operand, kUnary);
        // For example - -5 becomes -(-5).
        if (!inner.empty() && inner[0] == '-') // "--" would start an SQL comment
            inner = "(" + inner + ")";
        TExpr e = TExpr::Make("-" + inner, kUnary);
        // A negated number stays a Number, so -1 + 2 keeps plain arithmetic and BETWEEN -5 AND 5
        // can order its bounds.
        if (operand.Kind == TExpr::Number)
            e.Kind = TExpr::Number;
        return e;
    }
    if (TakeKeyword("NOT")) {
        TExpr operand = Unary();
        return TExpr::Make("NOT " + Operand(operand, kNot), kNot, true);
    }
    return Power();
}

TExpr TAccessSqlTranslator::Power() {
    TExpr left = Primary();
    while (TakeSymbol("^")) {
        // Exponents fold from the left, so 2^3^2 becomes access_pow(access_pow(2, 3), 2). A sign
        // is allowed right after ^, as in 2^-1.
        TExpr right = Peek().IsSymbol("-") || Peek().IsSymbol("+") ? Unary() : Primary();
        left = TExpr::Make(Call("access_pow", {&left, &right}), kAtom);
    }
    return left;
}

TExpr TAccessSqlTranslator::Primary() {
    const TAccessSqlToken& t = Peek();
    switch (t.Kind) {
    case TAccessSqlToken::Number: {
        TExpr e = TExpr::Make(Take().Text, kAtom);
        e.Kind = TExpr::Number;
        return e;
    }
    case TAccessSqlToken::String: {
        TExpr e = TExpr::Make(QuoteString(Take().Text), kAtom);
        e.Kind = TExpr::Text;
        return e;
    }
    case TAccessSqlToken::Date: {
        TAccessDateTime date;
        int year, month, day;
        // The current year from LocalNow is passed to ParseAccessDateText, which reads the literal
        // as month/day/year.
        LocalNow().Parts(year, month, day);
        if (!ParseAccessDateText(t.Text, TDateOrder::MonthDayYear, year, date)) {
            Fail("invalid date #" + t.Text + "# at position " + std::to_string(t.Offset + 1));
        }
        Take();
        // The parsed date becomes a text literal in ToText form, marked DATETIME for the type
        // probe.
        TExpr e = TExpr::Make(QuoteString(date.ToText()), kAtom);
        e.Kind = TExpr::DateLit;
        e.TypeProbe = MarkedType("DATETIME");
        return e;
    }
    case TAccessSqlToken::Name:
        return NameReference();
    case TAccessSqlToken::Symbol:
        if (TakeSymbol("(")) {
            if (Peek().Is("SELECT")) {
                std::string sql = "(" + ExpressionSubquery() + ")";
                ExpectSymbol(")");
                return TExpr::Make(sql, kAtom);
            }
            TExpr inner = Expression();
            ExpectSymbol(")");
            // A parenthesized column still names its type source. It is demoted to Other so
            // aliasing and compound ORDER BY stop treating it as a bare column. Bool is kept, so
            // (a = b) still converts to -1/0.
            inner.TypeProbe = ProbeOf(inner);
            inner.Sql = "(" + inner.Sql + ")";
            inner.Prec = kAtom;
            if (inner.Kind == TExpr::Column)
                inner.Kind = TExpr::Other;
            return inner;
        }
        if (TakeSymbol("?"))
            return TExpr::Make("?", kAtom);
        if (TakeSymbol("*")) {
            TExpr e = TExpr::Make("*", kAtom);
            e.Kind = TExpr::Star;
            return e;
        }
        FailUnexpected("an expression");
    case TAccessSqlToken::Word:
        break;
    case TAccessSqlToken::End:
        FailUnexpected("an expression");
    }
    // Words reach this point: NULL, the truth constants, EXISTS, function calls and bare column
    // names.
    if (TakeKeyword("NULL")) {
        TExpr e = TExpr::Make("NULL", kAtom);
        e.Kind = TExpr::Null;
        return e;
    }
    if (t.Is("TRUE") || t.Is("YES") || t.Is("FALSE") || t.Is("NO")) {
        const bool truth = t.Is("TRUE") || t.Is("YES");
        Take();
        // -1 begins with a minus sign, so it gets kUnary precedence to keep parentheses where an
        // atom would need none.
        TExpr e = TExpr::Make(truth ? "-1" : "0", truth ? kUnary : kAtom);
        e.Kind = TExpr::Number;
        return e;
    }
    if (TakeKeyword("EXISTS")) {
        ExpectSymbol("(");
        std::string sql = "EXISTS (" + ExpressionSubquery() + ")";
        ExpectSymbol(")");
        return TExpr::Make(sql, kAtom, true);
    }
    // Any word followed by '(' is a function call, even if the function is unknown.
    if (Peek(1).IsSymbol("("))
        return FunctionCall();
    if (IsReserved(t))
        FailUnexpected("an expression");
    return NameReference();
}

// Translates a column reference, which may be a SELECT alias, a qualified name, T.*, or a declared
// or implicit parameter.
TExpr TAccessSqlTranslator::NameReference() {
    TExpr e;
    e.Kind = TExpr::Column;
    e.LastName = Take().Text;
    e.Sql = QuoteName(e.LastName);
    std::string fullName = e.LastName;
    const bool qualified = Peek().IsSymbol(".") || Peek().IsSymbol("!");
    if (!qualified) {
        // Only an unqualified name can be an alias. It is replaced by its expression in
        // parentheses.
        if (const std::string* sql = Lookup(FAliases, e.LastName))
            return TExpr::Make("(" + *sql + ")", kAtom);
    }
    while (Peek().IsSymbol(".") || Peek().IsSymbol("!")) {
        const TAccessSqlToken& next = Peek(1);
        // T.* or T!* becomes a qualified star.
        if (next.IsSymbol("*")) {
            Take();
            Take();
            e.Sql += ".*";
            e.Kind = TExpr::Star;
            return e;
        }
        if (next.Kind != TAccessSqlToken::Name && next.Kind != TAccessSqlToken::Word)
            break;
        Take();
        e.LastName = Take().Text;
        e.Sql += "." + QuoteName(e.LastName);
        fullName += "." + e.LastName;
    }
    // Parameters are matched by the full dotted name, so [Forms].[F].[Date] is one parameter. At
    // run time the value comes from access_parameter with the declared type text.
    if (const std::string* type = Lookup(FParameters, fullName)) {
        TExpr parameter = TExpr::Make(
            "access_parameter(" + QuoteString(fullName) + ", " + QuoteString(*type) + ")", kAtom);
        if (SameText(*type, "DateTime") || SameText(*type, "Date") || SameText(*type, "Time"))
            parameter.TypeProbe = MarkedType("DATETIME");
        return parameter;
    }
    return e;
}

TExpr TAccessSqlTranslator::FunctionCall() {
    // Domain functions are checked first, because they build a subquery instead of a call.
    if (IsDomainFunction(Peek().Text))
        return DomainFunction();
    const TAccessSqlToken& nameToken = Take();
    const TAccessSqlFunction* f = FindAccessSqlFunction(nameToken.Text);
    if (!f)
        Fail("unknown function '" + nameToken.Text + "' at position " +
             std::to_string(nameToken.Offset + 1) +
             " (functions written in VBA modules cannot be run)");
    ExpectSymbol("(");
    bool distinct = false;
    std::vector<TExpr> args;
    if (!Peek().IsSymbol(")")) {
        // DISTINCT is taken only inside an aggregate; elsewhere it is parsed as an ordinary
        // expression and fails.
        distinct = f->Kind == TAccessSqlFunction::Aggregate && TakeKeyword("DISTINCT");
        do {
            args.push_back(Expression());
        } while (TakeSymbol(","));
    }
    ExpectSymbol(")");
    const int count = static_cast<int>(args.size());
    if (count < f->MinArgs || (f->MaxArgs >= 0 && count > f->MaxArgs)) {
        std::string expected = std::to_string(f->MinArgs);
        // A negative MaxArgs means there is no upper limit. For example MinArgs 1 and MaxArgs 3
        // read "takes 1 to 3 arguments".
        if (f->MaxArgs != f->MinArgs)
            expected += f->MaxArgs < 0 ? " or more" : " to " + std::to_string(f->MaxArgs);
        Fail(std::string(f->AccessName) + " takes " + expected + " argument" +
             (f->MaxArgs == 1 && f->MinArgs == 1 ? "" : "s") + ", not " + std::to_string(count));
    }
    for (const TExpr& a : args) {
        // A star argument is accepted only in Count, giving Count(*).
        if (a.Kind == TExpr::Star && !(f->AccessName == "Count"))
            Fail("'*' is only allowed in Count(*)");
    }
    const std::string_view name = f->AccessName;
    if (f->Kind != TAccessSqlFunction::Special) {
        std::string sql(f->SqlName);
        sql += distinct ? "(DISTINCT " : "(";
        for (int i = 0; i < count; ++i)
            sql += (i ? ", " : "") + Value(args[i]).Sql;
        sql += ")";
        // A crosstab cell aggregates only the rows of its column.
        if (f->Kind == TAccessSqlFunction::Aggregate && !FPivotFilter.empty())
            sql += " FILTER (WHERE " + FPivotFilter + ")";
        TExpr call = TExpr::Make(sql, kAtom);
        if (GivesDate(name))
            call.TypeProbe = MarkedType("DATETIME");
        else if (PicksAValue(name) && count == 1)
            call.TypeProbe = ProbeOf(args[0]);
        return call;
    }
    if (name == "IIf")
        return TExpr::Make("CASE WHEN " + args[0].Sql + " THEN " + Value(args[1]).Sql + " ELSE " +
                               Value(args[2]).Sql + " END",
                           kAtom);
    if (name == "Nz" && count == 2)
        return TExpr::Make("ifnull(" + Value(args[0]).Sql + ", " + Value(args[1]).Sql + ")", kAtom);
    if (name == "Nz") {
        // Without a default a query's Nz gives a zero-length text for Null, so the column is
        // text in every row: otherwise the type, and with it a Null's value, would follow the
        // rows that happen to be read.
        TExpr text = TExpr::Make("ifnull(access_cstr(" + Value(args[0]).Sql + "), '')", kAtom);
        text.TypeProbe = MarkedType("TEXT");
        return text;
    }
    if (name == "IsNull")
        return TExpr::Make(ValueOperand(args[0], kEquality + 1) + " IS NULL", kEquality, true);
    if (name == "Switch") {
        // Switch(c1, v1, c2, v2) becomes CASE WHEN c1 THEN v1 WHEN c2 THEN v2 END; when no
        // condition holds the result is NULL.
        if (count % 2 != 0)
            Fail("Switch takes pairs of conditions and values");
        std::string sql = "CASE";
        for (int i = 0; i < count; i += 2)
            sql += " WHEN " + args[i].Sql + " THEN " + Value(args[i + 1]).Sql;
        return TExpr::Make(sql + " END", kAtom);
    }
    // Choose(index, first, second, ...)
    std::string sql = "CASE access_round(" + Value(args[0]).Sql + ")";
    for (int i = 1; i < count; ++i)
        sql += " WHEN " + std::to_string(i) + " THEN " + Value(args[i]).Sql;
    return TExpr::Make(sql + " END", kAtom);
}

} // namespace tabulex
