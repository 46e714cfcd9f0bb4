/*
 * Runs a single SELECT on the connection and serves its current row column by column.
 * SetConnection must come first, since it builds the helper and the first query. Open and
 * OpenFirst check the text, replace the query, open it, take each column's type and name, and
 * count the records. Next moves the query and clears the per-row formatted flags, so RawValue
 * formats a column at most once per row into that column's buffer; open failures are logged
 * through LogScriptError and rethrown.
 */
#include "source/UniDBReader.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "log/Log.h"
#include "platform/Strings.h"
#include "source/SourceError.h"

#include <stdexcept>

namespace tabulex {

namespace {
void LogDebug(const std::string& text) {
    TLog::GetLogger().Debug(text);
}
} // namespace

void LogScriptError(const std::string& statement, const std::exception& error) {
    // The statement and message are joined with CR LF, and the same detail goes to both logs.
    const std::string detail = statement + "\r\n" + error.what();
    TLog::GetLogger().Debug("Script Error: " + detail);
    TLog::GetLogger("cmdline").Error("Run sql error: " + detail);
}

void TUniDBReader::OpenQuery() {
    try {
        FQuery->Open();
    } catch (const std::exception& e) {
        LogScriptError(Sql, e);
        // The bare throw keeps the original exception type for the caller.
        throw;
    }
}

TUniDBReader::TUniDBReader() = default;
TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TDbConnection* connection) {
    FConnection = connection;
    // NewQuery builds a query on *FConnection, so the connection must be non-null.
    FHelper = NewDBHelper("Access");
    NewQuery();
}

void TUniDBReader::SetFetchRows(int rows) {
    // The count is kept so each query NewQuery builds later gets it too.
    FFetchRows = rows;
    if (FQuery)
        FQuery->SetFetchRows(rows);
}

void TUniDBReader::NewQuery() {
    // The old query is closed before the unique_ptr replaces and destroys it.
    if (FQuery)
        FQuery->Close();
    FQuery = std::make_unique<TDbQuery>(*FConnection);
    FQuery->SetFetchRows(FFetchRows);
}

void TUniDBReader::CheckSingleSelect() const {
    // A source reads; it never runs a batch of statements or anything that changes data,
    // whatever a session file holds.
    std::vector<std::string> statements = SplitSqlStatements(Sql);
    if (statements.empty())
        throw ESourceNotASelect("The source has no query text.");
    // Two or more statements throw with their count in the message.
    if (statements.size() != 1)
        throw ESourceNotASelect("A source must be exactly one SELECT statement; this text holds " +
                                std::to_string(statements.size()) + ".");
    std::string keyword = FirstSqlKeyword(statements.front());
    // Only SELECT, TRANSFORM and WITH pass as the first keyword; an empty keyword is reported as
    // "this text".
    if (keyword != "SELECT" && keyword != "TRANSFORM" && keyword != "WITH")
        throw ESourceNotASelect("A source must be a SELECT statement, not " +
                                (keyword.empty() ? std::string("this text") : keyword) + ".");
}

void TUniDBReader::ReadFieldNames() {
    FTypes.clear();
    for (int i = 0; i < FQuery->FieldCount(); ++i)
        FTypes.push_back(FQuery->FieldType(i));
    // A FieldNameList set beforehand is kept; Close empties it so the next open takes the query's
    // names.
    if (FieldNameList.empty())
        for (int i = 0; i < FQuery->FieldCount(); ++i)
            FieldNameList.push_back(FQuery->FieldName(i));
    // The buffers match the column count, and zero flags mark every column as not yet formatted.
    FValues.assign(FTypes.size(), std::string());
    FViews.assign(FTypes.size(), std::string_view());
    FFormatted.assign(FTypes.size(), 0);
    // The regional settings of the moment apply to the whole read.
    FValueText = TValueText();
}

void TUniDBReader::Open() {
    LogDebug("TUniDBReader.Open");
    LogDebug(Sql);
    // The check runs before NewQuery, so a rejected text leaves the current query in place.
    CheckSingleSelect();
    NewQuery();
    // A text with "declare " gets a query that can move both ways; the record count is turned off
    // for " pivot" and " unpivot" texts.
    FQuery->SetUniDirectional(LowerCase(Sql).find("declare ") == std::string::npos);
    std::string lower = LowerCase(Sql);
    FQuery->SetQueryRecCount(lower.find(" pivot") == std::string::npos &&
                             lower.find(" unpivot") == std::string::npos);
    FQuery->SetSql(Sql);
    OpenQuery();
    ReadFieldNames();
    CountRecords();
    FRecordIndex = 1;
}

void TUniDBReader::OpenFirst(int rowCount) {
    // A "Query" source opens its whole text with no row limit.
    if (SourceType == "Query") {
        Open();
        return;
    }
    // Sql itself becomes the limited form from TopRows, so logging and the retry below use that
    // text.
    Sql = FHelper->TopRows(Sql, rowCount);
    LogDebug("TUniDBReader.OpenFirst");
    LogDebug(Sql);
    CheckSingleSelect();
    NewQuery();
    FQuery->SetSql(Sql);
    try {
        FQuery->Open();
    } catch (const std::exception& e) {
        // Only a trimmed message of exactly "Invalid expression" is retried, once, through
        // OpenQuery on the same text; a second failure is logged and rethrown there.
        if (std::string(Trim(e.what())) != "Invalid expression") {
            LogScriptError(Sql, e);
            throw;
        }
        OpenQuery();
    }
    ReadFieldNames();
    CountRecords();
}

void TUniDBReader::CountRecords() {
    // Counts above INT32_MAX are clamped: 3,000,000,000 becomes 2,147,483,647, and -1 stays -1.
    std::int64_t count = FQuery->RecordCount();
    if (count < 0)
        LogDebug("count query error: " + Sql);
    // A count that failed is unknown (-1): the rows are still read to their end.
    FRecordCount = count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
}

void TUniDBReader::Close() {
    FieldNameList.clear();
    if (FQuery)
        FQuery->Close();
    FRecordCount = 0;
    FRecordIndex = 0;
}

void TUniDBReader::GotoIndex(int index) {
    LogDebug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
             ", self index: " + std::to_string(FRecordIndex) +
             ", RecNo: " + std::to_string(FQuery ? FQuery->RecNo() : 0));
    // Only a request for row 1 from another position checks the query, throwing when it is
    // missing, closed or at its end; the loop moves forward only, so an index at or below
    // FRecordIndex leaves the row as it is.
    if (index == 1 && FRecordIndex != 1) {
        if (!FQuery)
            throw ESourceError("Query is nil");
        if (!FQuery->Active())
            throw ESourceError("Query is not active");
        if (FQuery->Eof())
            throw ESourceError("Query is end");
    }
    while (FRecordIndex < index && HasNext())
        Next();
}

bool TUniDBReader::HasNext() {
    return FQuery && FQuery->Active() && !FQuery->Eof();
}

void TUniDBReader::Next() {
    ++FRecordIndex;
    FQuery->Next();
    // Clearing the flags makes RawValue format the new row's texts again.
    std::fill(FFormatted.begin(), FFormatted.end(), 0);
}

std::string TUniDBReader::ColumnName(int column) const {
    return FQuery->FieldName(column);
}

bool TUniDBReader::IsNull(int column) {
    return FQuery->IsNull(column);
}

std::string_view TUniDBReader::RawValue(int column) {
    auto i = static_cast<std::size_t>(column);
    // at() throws std::out_of_range for a column at or past the count; a repeated call on the same
    // row returns the cached view.
    if (!FFormatted.at(i)) {
        FViews[i] = FValueText.Text(*FQuery, column, FTypes[i], FValues[i]);
        FFormatted[i] = 1;
    }
    return FViews[i];
}

} // namespace tabulex
