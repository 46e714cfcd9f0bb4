#pragma once

#include "db/accesssql/AccessSql.h"
#include "db/accesssql/AccessSqlLexer.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Translates Access SQL into SQLite SQL: a recursive-descent parser over the token stream
//! that writes the SQLite text as it goes. Used once per statement text.
class TAccessSqlTranslator {
public:
    explicit TAccessSqlTranslator(std::string_view sql, const TAccessSqlContext* context = nullptr);
    //! The SQLite text; statements separated by ';' are translated one by one.
    std::string Translate();

    struct TExpr;       //!< a translated expression with its precedence and kind
    struct TSelectCore; //!< one SELECT of a query
    struct TQuery;      //!< SELECTs joined by UNION, with the final ORDER BY

private:
    std::vector<TAccessSqlToken> FTokens;
    std::size_t FPos = 0;
    int FExpressionSubquery = 0; //!< inside IN (SELECT), EXISTS or a scalar subquery
    int FDepth = 0; //!< nesting of the recursive descent, bounded against stack exhaustion
    const TAccessSqlContext* FContext = nullptr;
    //! Declared (PARAMETERS) and implicit parameters: name and declared type.
    std::vector<std::pair<std::string, std::string>> FParameters;
    //! Aliases of the SELECT list being read, with their SQL: Access lets the later columns,
    //! WHERE, GROUP BY, HAVING and ORDER BY use them like columns.
    std::vector<std::pair<std::string, std::string>> FAliases;
    //! Inside a crosstab's TRANSFORM value: the condition each aggregate is filtered by.
    std::string FPivotFilter;
    bool FPivotExpression = false; //!< reading a PIVOT expression, which IN ends
    int FQueryDepth = 0;           //!< nesting of queries; 1 is the statement's own

    class TDepthGuard;

    // token cursor
    const TAccessSqlToken& Peek(std::size_t ahead = 0) const;
    const TAccessSqlToken& Take();
    bool TakeKeyword(std::string_view keyword);
    bool TakeSymbol(std::string_view symbol);
    void ExpectKeyword(std::string_view keyword);
    void ExpectSymbol(std::string_view symbol);
    [[noreturn]] void FailUnexpected(std::string_view expected) const;

    // statements
    std::string Statement();
    void ParameterDeclarations();
    std::string Crosstab();
    std::vector<TPivotValue> PivotValues(const TSelectCore& core, const std::string& pivot);
    void RejectStatement(const TAccessSqlToken& first) const;
    std::string Query();
    std::string ExpressionSubquery();
    TQuery QueryOperand();
    TSelectCore SelectCore();
    std::string EmitCore(const TSelectCore& core) const;
    std::string TopLimit(const TSelectCore& core) const;
    std::string SelectList(int& exprCounter, std::vector<std::string>& probe);
    std::string FromList(bool& singleSource);
    std::string JoinedTable(bool leftmost, bool& singleSource);
    std::string TablePrimary(bool leftmost, bool& singleSource);
    std::string OptionalAlias(bool allowBare);
    std::vector<std::string> OrderByTerms(bool compound);

    // expressions, lowest precedence first
    TExpr Expression();
    TExpr ImpExpr();
    TExpr EqvExpr();
    TExpr XorExpr();
    TExpr OrExpr();
    TExpr AndExpr();
    TExpr NotExpr();
    TExpr Comparison();
    TExpr ConcatExpr();
    TExpr Additive();
    TExpr ModExpr();
    TExpr IntDivExpr();
    TExpr Multiplicative();
    TExpr Unary();
    TExpr Power();
    TExpr Primary();
    TExpr NameReference();
    TExpr FunctionCall();
    TExpr DomainFunction();
    TExpr Predicate(TExpr left, bool negated);
};

} // namespace tabulex
