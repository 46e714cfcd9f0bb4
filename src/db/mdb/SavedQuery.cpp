/*
 * Rebuilds Access SQL text from the MSysQueries rows of one saved query. BuildSavedQuerySql
 * chooses the form from the type row: select, crosstab and union queries are rebuilt, and every
 * other type throws std::runtime_error. The builders pick rows by Attribute through RowsOf and
 * RowOf and keep the rows' order. FromClause folds source and join rows into a tree of TSource
 * items that renders nested JOIN syntax. Clauses are separated by CR LF. SavedQueryKind and
 * SavedQueryReturnsRows read the same type row and treat a missing one as a select.
 */
#include "db/mdb/SavedQuery.h"

#include "platform/Strings.h"

#include <memory>
#include <stdexcept>

namespace tabulex {

// A saved query is stored as rows of MSysQueries, one part of the query per row:
//
// | Attribute | part                  | fields used                                             |
// |-----------|-----------------------|---------------------------------------------------------|
// | 0         | start of the query    | -                                                       |
// | 1         | query type            | Flag: 1 select, 2 make-table, 3 append, 4 update,       |
// |           |                       | 5 delete, 6 crosstab, 7 data definition, 8 pass-through,|
// |           |                       | 9 union                                                 |
// | 2         | one parameter         | Name1 name, Flag data type                              |
// | 3         | select options        | Flag bits: 1 all columns (*), 2 DISTINCT (on a union:   |
// |           |                       | UNION rather than UNION ALL), 4 WITH OWNERACCESS OPTION,|
// |           |                       | 8 DISTINCTROW, 16 TOP (Name1 = the count), 32 PERCENT   |
// | 4         | input database        | Name1 its path, Expression its type; both empty: this   |
// |           |                       | database                                                |
// | 5         | one source            | Name1 table or query, Name2 alias; a derived table has  |
// |           |                       | its SELECT in Expression. A union stores its two sides' |
// |           |                       | SQL in Expression, with Name2 X7YZ_____1 / X7YZ_____2   |
// | 6         | one output column     | Expression, Name1 alias; in a crosstab Flag 1 marks the |
// |           |                       | PIVOT expression, 2 a row heading, 0 the TRANSFORM value|
// | 7         | one join              | Name1 left source, Name2 right source, Expression the   |
// |           |                       | ON condition, Flag 1 INNER, 2 LEFT, 3 RIGHT; two rows   |
// |           |                       | for one pair of sources are one join with both (AND)    |
// | 8         | WHERE                 | Expression                                              |
// | 9         | one GROUP BY term     | Expression; in a crosstab Flag 1 marks the pivot's own  |
// |           |                       | grouping, which the PIVOT clause stands for             |
// | 10        | HAVING                | Expression                                              |
// | 11        | one ORDER BY term     | Expression, Name1 "D" for descending                    |
// | 255       | end of the query      | -                                                       |

namespace {

// These are the Attribute values of the table above. The start and end markers, 0 and 255, are
// never looked up.
enum TAttribute {
    kType = 1,
    kParameter = 2,
    kOptions = 3,
    kRemoteDatabase = 4,
    kSource = 5,
    kColumn = 6,
    kJoin = 7,
    kWhere = 8,
    kGroupBy = 9,
    kHaving = 10,
    kOrderBy = 11
};

// These are the bits of the options row's Flag.
enum TOption {
    kAllColumns = 1,
    kDistinct = 2,
    kOwnerAccess = 4,
    kDistinctRow = 8,
    kTop = 16,
    kPercent = 32
};

const char* const kNewLine = "\r\n";

// A name already wrapped in brackets is returned unchanged, so it is not bracketed twice; for
// example, Order gives [Order].
std::string Bracket(const std::string& name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name;
    return "[" + name + "]";
}

// Strips blanks at both ends and any trailing semicolons, with the blanks between them. For
// example, " SELECT 1 ; ; " becomes "SELECT 1". An all-blank text becomes empty.
std::string Trimmed(std::string text) {
    const char* blanks = " \t\r\n";
    text.erase(0, text.find_first_not_of(blanks));
    text.erase(text.find_last_not_of(blanks) + 1);
    while (!text.empty() && text.back() == ';') {
        text.pop_back();
        text.erase(text.find_last_not_of(blanks) + 1);
    }
    return text;
}

// Returns pointers into rows in the rows' order; they stay valid only while rows is not changed.
std::vector<const TQueryDefRow*> RowsOf(const std::vector<TQueryDefRow>& rows, int attribute) {
    std::vector<const TQueryDefRow*> found;
    for (const TQueryDefRow& row : rows)
        if (row.Attribute == attribute)
            found.push_back(&row);
    return found;
}

// Returns the first row with that attribute, or nullptr when there is none.
const TQueryDefRow* RowOf(const std::vector<TQueryDefRow>& rows, int attribute) {
    const auto found = RowsOf(rows, attribute);
    return found.empty() ? nullptr : found.front();
}

// One item of the FROM clause: a table, query or derived table, or a join of two items.
struct TSource {
    // Holds the SQL of a single item, bracketed and with its AS alias; a join leaves it empty.
    std::string Text;
    std::string Name; // the name joins refer to: the alias, else the table
    // Is 0 for a single item, otherwise the join row's Flag, 1 to 3, which indexes the keyword
    // table in Render.
    int JoinType = 0;
    // Both are set exactly when JoinType is not 0, and each join owns its two sides.
    std::unique_ptr<TSource> Left, Right;
    // Holds the join's ON conditions, which are combined with AND when there are several.
    std::vector<std::string> On;

    // A join contains a name when either side does, so a name is found at any depth of the tree.
    // Names are compared with SameText.
    bool Contains(const std::string& name) const {
        if (JoinType == 0)
            return SameText(Name, name);
        return Left->Contains(name) || Right->Contains(name);
    }

    // Inner joins are wrapped in parentheses and the outermost is not; for example, "([A] INNER
    // JOIN [B] ON x) LEFT JOIN [C] ON y". Several conditions render as "ON (c1) AND (c2)".
    std::string Render(bool topLevel) const {
        if (JoinType == 0)
            return Text;
        static const char* const kinds[] = {"", " INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
        std::string sql = topLevel ? "" : "(";
        sql += Left->Render(false) + kinds[JoinType] + Right->Render(false) + " ON ";
        if (On.size() == 1) {
            sql += On.front();
        } else {
            sql += "(";
            for (std::size_t i = 0; i < On.size(); ++i)
                sql += (i ? ") AND (" : "") + On[i];
            sql += ")";
        }
        return topLevel ? sql : sql + ")";
    }
};

// A row with an Expression but no table name is a derived table and is put in parentheses. The
// join name is the alias, else the table; for example, Orders with alias O gives "[Orders] AS [O]"
// named O.
std::unique_ptr<TSource> SimpleSource(const TQueryDefRow& row) {
    auto source = std::make_unique<TSource>();
    if (row.Name1.empty() && !row.Expression.empty()) {
        source->Text = "(" + Trimmed(row.Expression) + ")";
    } else {
        source->Text = Bracket(row.Name1);
    }
    source->Name = row.Name2.empty() ? row.Name1 : row.Name2;
    if (!row.Name2.empty())
        source->Text += " AS " + Bracket(row.Name2);
    return source;
}

// Removes and returns the first item that contains the name, so a join grows from the item already
// built. A name with no source row gets a new bare bracketed item.
std::unique_ptr<TSource> Take(std::vector<std::unique_ptr<TSource>>& sources,
                              const std::string& name) {
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        if ((*it)->Contains(name)) {
            std::unique_ptr<TSource> found = std::move(*it);
            sources.erase(it);
            return found;
        }
    }
    auto source = std::make_unique<TSource>();
    source->Text = Bracket(name);
    source->Name = name;
    return source;
}

// Joins are applied in row order. Each one either adds a condition to a same-type join over both
// names, or takes the two items holding its names and appends their join. For example, sources A,
// B, C with one A-B join leave [C, join], which renders as "[C], [A] INNER JOIN [B] ON x".
std::string FromClause(const std::vector<TQueryDefRow>& rows) {
    std::vector<std::unique_ptr<TSource>> sources;
    for (const TQueryDefRow* row : RowsOf(rows, kSource))
        sources.push_back(SimpleSource(*row));
    for (const TQueryDefRow* join : RowsOf(rows, kJoin)) {
        // Only flags 1 to 3 have a keyword in Render's table, so any other flag is refused here.
        if (join->Flag < 1 || join->Flag > 3)
            throw std::runtime_error("Saved query: unknown join type " +
                                     std::to_string(join->Flag) + " between " + join->Name1 +
                                     " and " + join->Name2);
        // A second condition between two sources already joined belongs to that join.
        bool merged = false;
        for (auto& source : sources) {
            // The join type must match as well; a condition of another type over the same pair
            // falls through and is treated as a new join.
            if (source->JoinType == join->Flag && source->Contains(join->Name1) &&
                source->Contains(join->Name2)) {
                source->On.push_back(join->Expression);
                merged = true;
                break;
            }
        }
        if (merged)
            continue;
        auto left = Take(sources, join->Name1);
        // Both names already sit in one item, but with another join type, and an item cannot be
        // joined to itself.
        if (left->Contains(join->Name2))
            throw std::runtime_error("Saved query: inconsistent joins between " + join->Name1 +
                                     " and " + join->Name2);
        auto combined = std::make_unique<TSource>();
        combined->Left = std::move(left);
        // The right side is taken after the left has been removed, so it can never be the same
        // item.
        combined->Right = Take(sources, join->Name2);
        combined->JoinType = join->Flag;
        combined->On.push_back(join->Expression);
        sources.push_back(std::move(combined));
    }
    std::string sql;
    for (std::size_t i = 0; i < sources.size(); ++i)
        sql += (i ? ", " : "") + sources[i]->Render(true);
    return sql;
}

// Maps a parameter row's Flag to the type name used in the PARAMETERS clause. Flags 13 and 14, and
// any value outside the cases, throw.
std::string ParameterType(int flag) {
    switch (flag) {
    case 0:
        return "Value";
    case 1:
        return "Bit";
    case 2:
        return "Byte";
    case 3:
        return "Short";
    case 4:
        return "Long";
    case 5:
        return "Currency";
    case 6:
        return "IEEESingle";
    case 7:
        return "IEEEDouble";
    case 8:
        return "DateTime";
    case 9:
        return "Binary";
    case 10:
        return "Text";
    case 11:
        return "LongBinary";
    case 12:
        return "Memo";
    case 15:
        return "Guid";
    default:
        throw std::runtime_error("Saved query: unknown parameter type " + std::to_string(flag));
    }
}

// For example, Start with Flag 8 and Who with Flag 10 give "PARAMETERS [Start] DateTime, [Who]
// Text;" followed by CR LF, which the builders put before the statement.
std::string Parameters(const std::vector<TQueryDefRow>& rows) {
    const auto parameters = RowsOf(rows, kParameter);
    if (parameters.empty())
        return {};
    std::string sql = "PARAMETERS ";
    for (std::size_t i = 0; i < parameters.size(); ++i)
        sql += (i ? ", " : "") + Bracket(parameters[i]->Name1) + " " +
               ParameterType(parameters[i]->Flag);
    return sql + ";" + kNewLine;
}

// Terms keep row order, and Name1 "D", compared with SameText, adds DESC. The clause begins on a
// new line.
std::string OrderBy(const std::vector<TQueryDefRow>& rows) {
    const auto terms = RowsOf(rows, kOrderBy);
    if (terms.empty())
        return {};
    std::string sql = std::string(kNewLine) + "ORDER BY ";
    for (std::size_t i = 0; i < terms.size(); ++i) {
        sql += (i ? ", " : "") + terms[i]->Expression;
        if (SameText(terms[i]->Name1, "D"))
            sql += " DESC";
    }
    return sql;
}

// Returns 0 when there is no options row, so every option reads as off.
int Options(const std::vector<TQueryDefRow>& rows) {
    const TQueryDefRow* row = RowOf(rows, kOptions);
    return row ? row->Flag : 0;
}

// Crosstab rows: the TRANSFORM value, the row headings and the PIVOT expression.
enum TCrosstabFlag { kTransformValue = 0, kPivot = 1, kRowHeading = 2 };

// When crosstab is set, only row-heading columns are listed and the pivot's GROUP BY terms are
// dropped, because TRANSFORM and PIVOT stand for them.
std::string SelectSql(const std::vector<TQueryDefRow>& rows, bool crosstab = false) {
    const int options = Options(rows);
    std::string sql = "SELECT ";
    // DISTINCT wins when both bits are set.
    if (options & kDistinct)
        sql += "DISTINCT ";
    else if (options & kDistinctRow)
        sql += "DISTINCTROW ";
    if (options & kTop) {
        // The kTop bit can only come from this same row, so row is not null here. Name1 is the
        // count, as in "TOP 10 PERCENT".
        const TQueryDefRow* row = RowOf(rows, kOptions);
        sql += "TOP " + row->Name1 + ((options & kPercent) ? " PERCENT " : " ");
    }
    std::string columns;
    for (const TQueryDefRow* column : RowsOf(rows, kColumn)) {
        if (crosstab && column->Flag != kRowHeading)
            continue;
        columns += (columns.empty() ? "" : ", ") + column->Expression;
        if (!column->Name1.empty())
            columns += " AS " + Bracket(column->Name1);
    }
    // The * is added when the all-columns bit is set or when no column was listed. With no column
    // rows the result is "SELECT *".
    if ((options & kAllColumns) || columns.empty())
        columns += columns.empty() ? "*" : ", *";
    sql += columns;
    const std::string from = FromClause(rows);
    if (!from.empty())
        sql += kNewLine + std::string("FROM ") + from;
    // Access 2007 writes this row into every definition; empty, it names this database.
    const TQueryDefRow* remote = RowOf(rows, kRemoteDatabase);
    // A path and a type give "IN 'path' [type]"; a type alone still writes IN with an empty path.
    if (remote && (!remote->Name1.empty() || !remote->Expression.empty()))
        sql += " IN '" + remote->Name1 + "'" +
               (remote->Expression.empty() ? "" : " [" + remote->Expression + "]");
    if (const TQueryDefRow* where = RowOf(rows, kWhere))
        sql += kNewLine + std::string("WHERE ") + where->Expression;
    // GROUP BY terms keep row order; only the first term brings the keyword and its new line.
    auto groups = RowsOf(rows, kGroupBy);
    if (crosstab)
        std::erase_if(groups, [](const TQueryDefRow* row) { return row->Flag == kPivot; });
    for (std::size_t i = 0; i < groups.size(); ++i)
        sql += (i ? ", " : kNewLine + std::string("GROUP BY ")) + groups[i]->Expression;
    if (const TQueryDefRow* having = RowOf(rows, kHaving))
        sql += kNewLine + std::string("HAVING ") + having->Expression;
    sql += OrderBy(rows);
    if (options & kOwnerAccess)
        sql += kNewLine + std::string("WITH OWNERACCESS OPTION");
    return sql;
}

// Returns the first column row with this Flag; without one the crosstab cannot be rebuilt, so the
// function throws.
const TQueryDefRow* CrosstabColumn(const std::vector<TQueryDefRow>& rows, int flag) {
    for (const TQueryDefRow* column : RowsOf(rows, kColumn))
        if (column->Flag == flag)
            return column;
    throw std::runtime_error(flag == kPivot
                                 ? "Saved query: the crosstab query lacks its PIVOT expression"
                                 : "Saved query: the crosstab query lacks its TRANSFORM value");
}

// The result has three parts: a TRANSFORM line, then the SELECT built for the row headings, then a
// final PIVOT line holding the pivot column's expression.
std::string CrosstabSql(const std::vector<TQueryDefRow>& rows) {
    const TQueryDefRow* value = CrosstabColumn(rows, kTransformValue);
    std::string sql = "TRANSFORM " + value->Expression;
    if (!value->Name1.empty())
        sql += " AS " + Bracket(value->Name1);
    return sql + kNewLine + SelectSql(rows, true) + kNewLine + "PIVOT " +
           CrosstabColumn(rows, kPivot)->Expression;
}

// The two sides are ordered by their Name2 markers, not by row order. ORDER BY is added after the
// second side.
std::string UnionSql(const std::vector<TQueryDefRow>& rows) {
    std::string sides[2];
    for (const TQueryDefRow* source : RowsOf(rows, kSource)) {
        if (source->Name2 == "X7YZ_____1")
            sides[0] = Trimmed(source->Expression);
        else if (source->Name2 == "X7YZ_____2")
            sides[1] = Trimmed(source->Expression);
    }
    if (sides[0].empty() || sides[1].empty())
        throw std::runtime_error("Saved query: the UNION query lacks one of its two parts");
    // The DISTINCT bit turns UNION ALL into UNION.
    const bool distinct = (Options(rows) & kDistinct) != 0;
    return sides[0] + kNewLine + (distinct ? "UNION " : "UNION ALL ") + sides[1] + OrderBy(rows);
}

// A missing type row counts as a select query.
int QueryType(const std::vector<TQueryDefRow>& rows) {
    const TQueryDefRow* typeRow = RowOf(rows, kType);
    return typeRow ? typeRow->Flag : 1;
}

} // namespace

// Types 1 to 9 map to names; any other value, 0 included, gives "Unknown (n)".
std::string SavedQueryKind(const std::vector<TQueryDefRow>& rows) {
    static const char* const kinds[] = {
        "",       "Select",   "Make-table",      "Append",       "Update",
        "Delete", "Crosstab", "Data-definition", "Pass-through", "Union"};
    const int type = QueryType(rows);
    return type >= 1 && type <= 9 ? kinds[type] : "Unknown (" + std::to_string(type) + ")";
}

// Only select, crosstab and union queries produce rows.
bool SavedQueryReturnsRows(const std::vector<TQueryDefRow>& rows) {
    const int type = QueryType(rows);
    return type == 1 || type == 6 || type == 9;
}

// The PARAMETERS clause, when there is one, comes first for every kind that is built. The other
// types throw with a message naming the kind.
std::string BuildSavedQuerySql(const std::vector<TQueryDefRow>& rows) {
    const int type = QueryType(rows);
    switch (type) {
    case 1:
        return Parameters(rows) + SelectSql(rows);
    case 9:
        return Parameters(rows) + UnionSql(rows);
    case 2:
        throw std::runtime_error("Saved make-table queries cannot be run: the Access database is "
                                 "opened read-only");
    case 3:
        throw std::runtime_error("Saved append queries cannot be run: the Access database is "
                                 "opened read-only");
    case 4:
        throw std::runtime_error("Saved update queries cannot be run: the Access database is "
                                 "opened read-only");
    case 5:
        throw std::runtime_error("Saved delete queries cannot be run: the Access database is "
                                 "opened read-only");
    case 6:
        return Parameters(rows) + CrosstabSql(rows);
    case 7:
        throw std::runtime_error("Saved data-definition queries are not supported");
    case 8:
        throw std::runtime_error("Saved pass-through queries are not supported");
    default:
        throw std::runtime_error("Saved query of unknown type " + std::to_string(type) +
                                 " is not supported");
    }
}

} // namespace tabulex
