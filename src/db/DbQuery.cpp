/*
 * Opens SQL text into a forward-only stream of rows read through one of two sources. When direct
 * reads are on and the text parses as a plain select of known columns from one table, TTableSource
 * walks the table's pages with a TMdbCursor. Otherwise TSqlSource prepares the statement through
 * the connection and steps SQLite. Both fill the field list while being built and hand out values
 * by field number through TSource, and TDbQuery checks for a current row before each call.
 * RecordCount asks the source once and caches the answer until Close.
 */
#include "db/DbQuery.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbSqlText.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "platform/Strings.h"

#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace tabulex {

// Where the rows of an open query come from.
class TDbQuery::TSource {
public:
    // TDbQuery owns its source through a unique_ptr to this base, so the destructor is virtual.
    virtual ~TSource() = default;
    //! Moves to the next row (the first on the first call); false at the end.
    virtual bool Fetch() = 0;
    virtual bool IsNull(int field) = 0;
    virtual std::string_view Text(int field) = 0;
    virtual std::string_view Bytes(int field) = 0;
    virtual std::int64_t Int64(int field) = 0;
    virtual double Double(int field) = 0;
    virtual bool Boolean(int field) = 0;
    virtual bool DateTime(int field, TDbDateTime& out) = 0;
    //! The number of rows of the whole result; throws when it cannot be counted.
    virtual std::int64_t Count() = 0;
    // True only for table reads; ReadsDirectly reports it.
    virtual bool Direct() const = 0;
};

namespace {

using TFieldList = std::vector<std::pair<std::string, TFieldType>>;

// A plain read of columns of one table, straight from the pages.
//! Rows a table read walks between two looks at the connection's interrupts.
constexpr std::int64_t kInterruptCheckRows = 1024;

// Both sources stop a statement with this one exception.
void ThrowInterrupted() {
    throw EDbInterrupted("The statement was stopped.");
}

class TTableSource : public TDbQuery::TSource {
public:
    // FCursor is built from the member FTable, which is declared earlier and so already holds the
    // table when the cursor starts.
    TTableSource(TDbConnection& connection, std::shared_ptr<const TMdbTable> table,
                 std::vector<int> columns, std::int64_t limit)
        : FConnection(connection), FTable(std::move(table)), FColumns(std::move(columns)),
          FLimit(limit), FCursor(connection.SharedFile(), FTable) {}

    bool Fetch() override {
        // A negative limit means no limit. A limit of 0 ends at once, and with TOP 10 the eleventh
        // call returns false without touching the cursor.
        if (FLimit >= 0 && FDelivered >= FLimit)
            return false;
        // 0 % 1024 is 0, so interrupts are checked on the first call and then after every 1024
        // rows delivered.
        if (FDelivered % kInterruptCheckRows == 0)
            CheckInterrupts();
        if (!FCursor.Next())
            return false;
        ++FDelivered;
        return true;
    }
    bool IsNull(int field) override { return FCursor.IsNull(Column(field)); }
    std::string_view Text(int field) override {
        // A NULL gives an empty view, and the number getters below give 0 or false.
        return FCursor.IsNull(Column(field)) ? std::string_view() : FCursor.Text(Column(field));
    }
    std::string_view Bytes(int field) override {
        return FCursor.IsNull(Column(field)) ? std::string_view() : FCursor.Bytes(Column(field));
    }
    std::int64_t Int64(int field) override {
        return FCursor.IsNull(Column(field)) ? 0 : FCursor.Int64(Column(field));
    }
    double Double(int field) override {
        return FCursor.IsNull(Column(field)) ? 0 : FCursor.Double(Column(field));
    }
    bool Boolean(int field) override {
        return !FCursor.IsNull(Column(field)) && FCursor.Boolean(Column(field));
    }
    bool DateTime(int field, TDbDateTime& out) override {
        return FCursor.DateTime(Column(field), out);
    }
    std::int64_t Count() override {
        const std::shared_ptr<TMdbFile> file = FConnection.SharedFile();
        // The file keeps a row count per table, keyed by its definition page; a negative value
        // means the table has not been counted yet.
        std::int64_t rows = file->CountedRows(FTable->DefPage());
        if (rows < 0) {
            // A second cursor does the count, so the read position of FCursor stays where it is.
            TMdbCursor counter(file, FTable);
            for (rows = 0; counter.Next(); ++rows)
                if (rows % kInterruptCheckRows == 0)
                    CheckInterrupts();
            file->SetCountedRows(FTable->DefPage(), rows);
        }
        // The limit caps the count: 5000 rows read with TOP 100 count as 100.
        return FLimit >= 0 ? std::min(rows, FLimit) : rows;
    }
    bool Direct() const override { return true; }

private:
    void CheckInterrupts() const {
        if (FConnection.Interrupted())
            ThrowInterrupted();
    }
    // Maps a field number to the table column it reads.
    int Column(int field) const { return FColumns[static_cast<std::size_t>(field)]; }

    TDbConnection& FConnection;
    std::shared_ptr<const TMdbTable> FTable;
    std::vector<int> FColumns;
    std::int64_t FLimit;
    std::int64_t FDelivered = 0;
    TMdbCursor FCursor;
};

// A value as SQLite handed it out.
struct TCell {
    // Bytes points into SQLite's memory, which holds only until the statement steps again.
    int Type = SQLITE_NULL;
    std::int64_t Int = 0;
    double Real = 0;
    std::string_view Bytes;
};

// A value kept from a row looked at ahead of the current one.
struct TStoredCell {
    // Owns its bytes, so buffered rows stay readable after the statement has moved on.
    int Type = SQLITE_NULL;
    std::int64_t Int = 0;
    double Real = 0;
    std::string Bytes;
};

// For these types, floats are written by AppendPlainDouble instead of AppendDouble.
bool IsDecimalType(TFieldType type) {
    return type == ftBCD || type == ftFMTBcd;
}

// Any other statement, run by SQLite.
class TSqlSource : public TDbQuery::TSource {
public:
    // Prepare fills one type per result column. Columns of type ftUnknown are typed later from the
    // rows read ahead.
    TSqlSource(TDbConnection& connection, const std::string& sql, int lookAhead, TFieldList& fields)
        : FConnection(connection), FSql(sql) {
        std::vector<TFieldType> types;
        FStatement = connection.Prepare(sql, &types);
        sqlite3_stmt* statement = FStatement.get();
        const int count = sqlite3_column_count(statement);
        // One scratch string per field holds converted text, so a view from Text holds until the
        // same field is converted again.
        FTexts.resize(static_cast<std::size_t>(count));
        std::vector<int> unknown;
        const std::vector<std::string> names = AccessColumnNames(statement);
        for (int i = 0; i < count; ++i) {
            const TFieldType type = types[static_cast<std::size_t>(i)];
            fields.emplace_back(names[static_cast<std::size_t>(i)], type);
            if (type == ftUnknown)
                unknown.push_back(i);
        }
        // The statement runs here while the source is built, so any error it raises comes out of
        // Open.
        if (count == 0) {
            // A statement that returns no rows just runs.
            Step();
            FDone = true;
            return;
        }
        if (!unknown.empty())
            LookAhead(unknown, lookAhead, fields);
        // FTypes is copied after LookAhead, so it holds the inferred types too.
        for (const auto& field : fields)
            FTypes.push_back(field.second);
    }

    bool Fetch() override {
        // FBufferPosition starts at size_t(-1), so the first call wraps to 0 and lands on the
        // first buffered row. With three buffered rows, calls one to three give rows 0, 1 and 2.
        if (FBufferPosition + 1 < FBuffer.size()) {
            ++FBufferPosition;
            return true;
        }
        // Once the buffer is used up it is dropped. If look-ahead already hit the end, the stream
        // ends; otherwise the next Step moves past the last buffered row.
        if (!FBuffer.empty()) {
            FBuffer.clear();
            FBufferPosition = 0;
            if (FDone)
                return false;
            // The statement still stands on the last row looked at: go past it.
        }
        if (FDone)
            return false;
        if (!Step()) {
            FDone = true;
            return false;
        }
        return true;
    }

    bool IsNull(int field) override { return Cell(field).Type == SQLITE_NULL; }

    std::string_view Text(int field) override {
        const TCell cell = Cell(field);
        const TFieldType type = FTypes[static_cast<std::size_t>(field)];
        std::string& text = FTexts[static_cast<std::size_t>(field)];
        switch (cell.Type) {
        case SQLITE_NULL:
            return {};
        case SQLITE_TEXT:
            return cell.Bytes;
        // 24 characters fit any int64, which needs at most 20.
        case SQLITE_INTEGER: {
            text.clear();
            // A Yes/No column stored as an integer is shown as True or False.
            if (type == ftBoolean) {
                text = cell.Int != 0 ? "True" : "False";
            } else {
                char buffer[24];
                auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.Int);
                text.assign(buffer, result.ptr);
            }
            return text;
        }
        case SQLITE_FLOAT:
            text.clear();
            if (IsDecimalType(type))
                AppendPlainDouble(text, cell.Real);
            else
                AppendDouble(text, cell.Real);
            return text;
        // Blobs are shown as upper-case hex.
        default:
            text.clear();
            AppendHexUpper(text, cell.Bytes);
            return text;
        }
    }

    std::string_view Bytes(int field) override {
        const TCell cell = Cell(field);
        // Blobs give their raw bytes; every other class gives its text form.
        return cell.Type == SQLITE_BLOB ? cell.Bytes : Text(field);
    }

    std::int64_t Int64(int field) override {
        const TCell cell = Cell(field);
        switch (cell.Type) {
        case SQLITE_INTEGER:
            return cell.Int;
        case SQLITE_FLOAT:
            // Floats round to the nearest whole number, with halves away from zero (2.5 gives 3,
            // -2.5 gives -3). Values that are not finite, or whose size is 9.2e18 or more, give 0,
            // which keeps llround within the int64 range.
            return std::isfinite(cell.Real) && std::fabs(cell.Real) < 9.2e18
                       ? std::llround(cell.Real)
                       : 0;
        case SQLITE_TEXT: {
            const double value = Double(field);
            return std::isfinite(value) && std::fabs(value) < 9.2e18 ? std::llround(value) : 0;
        }
        default:
            return 0;
        }
    }

    double Double(int field) override {
        const TCell cell = Cell(field);
        switch (cell.Type) {
        case SQLITE_INTEGER:
            return static_cast<double>(cell.Int);
        case SQLITE_FLOAT:
            return cell.Real;
        case SQLITE_TEXT: {
            TDbDateTime date;
            // Text in a date-time field that parses as a date gives its serial number.
            if (IsDateTimeFieldType(FTypes[static_cast<std::size_t>(field)]) &&
                ParseDateTimeText(cell.Bytes, date))
                return date.Serial;
            double value = 0;
            const std::string_view text = Trim(cell.Bytes);
            // from_chars reads the longest leading number and leaves 0 when none parses. "12abc"
            // gives 12, while "+5" and "abc" give 0.
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        }
        default:
            return 0;
        }
    }

    bool Boolean(int field) override {
        const TCell cell = Cell(field);
        // "True" and "Yes" count whatever their case, and so does any text whose number is not
        // zero. "False" parses as 0 and gives false.
        if (cell.Type == SQLITE_TEXT)
            return SameText(cell.Bytes, "True") || SameText(cell.Bytes, "Yes") ||
                   (Double(field) != 0);
        return Double(field) != 0;
    }

    bool DateTime(int field, TDbDateTime& out) override {
        // Only date-time field types are converted; any other field gives false.
        if (!IsDateTimeFieldType(FTypes[static_cast<std::size_t>(field)]))
            return false;
        const TCell cell = Cell(field);
        switch (cell.Type) {
        case SQLITE_TEXT:
            return ParseDateTimeText(Trim(cell.Bytes), out);
        case SQLITE_INTEGER:
            return DateTimeFromSerial(static_cast<double>(cell.Int), out);
        case SQLITE_FLOAT:
            return DateTimeFromSerial(cell.Real, out);
        default:
            return false;
        }
    }

    std::int64_t Count() override {
        // The same statement once more, counted by SQLite; the text is already translated.
        std::string sql = sqlite3_sql(FStatement.get());
        // A trailing ';' inside the parentheses would break the subquery, so it is removed along
        // with trailing whitespace.
        while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n' ||
                                sql.back() == '\r' || sql.back() == '\t'))
            sql.pop_back();
        // The newline before ")" keeps a trailing "--" comment in the statement from hiding the
        // closing parenthesis. FSql is passed on for error reports.
        auto counter = FConnection.PrepareNative("SELECT count(*) FROM (" + sql + "\n)", FSql);
        const int rc = sqlite3_step(counter.get());
        if (rc == SQLITE_INTERRUPT)
            ThrowInterrupted();
        if (rc != SQLITE_ROW)
            throw EDbSqlError(std::string("The rows cannot be counted: ") +
                                  sqlite3_errmsg(FConnection.Sqlite()),
                              FSql);
        return sqlite3_column_int64(counter.get(), 0);
    }

    bool Direct() const override { return false; }

private:
    // Returns true on a row and false at the end. An interrupt throws EDbInterrupted, and any
    // other result throws EDbSqlError with SQLite's message.
    bool Step() {
        const int rc = sqlite3_step(FStatement.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        if (rc == SQLITE_INTERRUPT)
            ThrowInterrupted();
        throw EDbSqlError("SQL error: " + std::string(sqlite3_errmsg(FConnection.Sqlite())) +
                              " (statement: " + FSql + ")",
                          FSql);
    }

    TCell LiveCell(int field) const {
        sqlite3_stmt* statement = FStatement.get();
        TCell cell;
        // Only the getter of the value's own class, so that SQLite converts nothing.
        cell.Type = sqlite3_column_type(statement, field);
        switch (cell.Type) {
        case SQLITE_INTEGER:
            cell.Int = sqlite3_column_int64(statement, field);
            break;
        case SQLITE_FLOAT:
            cell.Real = sqlite3_column_double(statement, field);
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, field));
            cell.Bytes = std::string_view(
                text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, field)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, field));
            // sqlite3_column_blob gives a null pointer for a zero-length blob, so that case also
            // becomes an empty view.
            cell.Bytes = std::string_view(
                blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, field)));
            break;
        }
        default:
            break;
        }
        return cell;
    }

    TCell Cell(int field) const {
        // While rows are buffered, values come from the buffer and not from the statement.
        if (FBuffer.empty())
            return LiveCell(field);
        const TStoredCell& stored = FBuffer[FBufferPosition][static_cast<std::size_t>(field)];
        return TCell{stored.Type, stored.Int, stored.Real, stored.Bytes};
    }

    // Expression columns of no type by their SQL take a number or binary type from the class
    // of their first values; text stays text, however much it looks like a date.
    void LookAhead(const std::vector<int>& unknown, int rows, TFieldList& fields) {
        const int count = static_cast<int>(fields.size());
        std::vector<bool> seen(static_cast<std::size_t>(count), false);
        std::size_t pending = unknown.size();
        // Reading ahead stops at the end of the statement, once `rows` rows (FetchRows, at least
        // 1) are buffered, or once every unknown column has shown a non-NULL value. With FetchRows
        // 50 and an unknown column first set in the fourth row, four rows are buffered.
        while (pending > 0 && static_cast<int>(FBuffer.size()) < rows) {
            if (!Step()) {
                FDone = true;
                break;
            }
            std::vector<TStoredCell> row(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const TCell cell = LiveCell(i);
                row[static_cast<std::size_t>(i)] =
                    TStoredCell{cell.Type, cell.Int, cell.Real, std::string(cell.Bytes)};
            }
            for (int i : unknown)
                if (!seen[static_cast<std::size_t>(i)] &&
                    row[static_cast<std::size_t>(i)].Type != SQLITE_NULL) {
                    seen[static_cast<std::size_t>(i)] = true;
                    --pending;
                }
            FBuffer.push_back(std::move(row));
        }
        for (int i : unknown)
            fields[static_cast<std::size_t>(i)].second = InferType(i);
        // Fetch moves onto the first buffered row.
        FBufferPosition = static_cast<std::size_t>(-1);
        // With nothing buffered, position 0 makes Fetch go straight to Step.
        if (FBuffer.empty())
            FBufferPosition = 0;
    }

    // Every buffered row counts, and the classes seen rank blob, then text, then float, then
    // integer. The values 1 and 2.5 give ftFloat, the values 1 and 'a' give ftWideString, and a
    // column that is all NULL also gives ftWideString.
    TFieldType InferType(int field) const {
        bool integer = false, real = false, text = false, blob = false;
        for (const auto& row : FBuffer) {
            const TStoredCell& cell = row[static_cast<std::size_t>(field)];
            switch (cell.Type) {
            case SQLITE_INTEGER:
                integer = true;
                break;
            case SQLITE_FLOAT:
                real = true;
                break;
            case SQLITE_TEXT:
                text = true;
                break;
            case SQLITE_BLOB:
                blob = true;
                break;
            default:
                break;
            }
        }
        if (blob)
            return ftBlob;
        if (text)
            return ftWideString;
        if (real)
            return ftFloat;
        if (integer)
            return ftLargeint;
        return ftWideString;
    }

    TDbConnection& FConnection;
    std::string FSql;
    TSqliteStatementPtr FStatement;
    std::vector<TFieldType> FTypes;
    std::vector<std::string> FTexts;
    std::vector<std::vector<TStoredCell>> FBuffer;
    std::size_t FBufferPosition = 0;
    bool FDone = false;
};

// The table read that a plain statement names, or nullptr when SQL has to run it.
std::unique_ptr<TDbQuery::TSource> MakeTableSource(TDbConnection& connection,
                                                   const std::string& sql, TFieldList& fields) {
    // A null result, when the text is not a simple select or the table or a named column is
    // unknown, hands the statement to SQLite. fields is filled only once a source is sure to be
    // made.
    const TDbSimpleSelect select = ParseSimpleSelect(sql);
    if (!select.Valid)
        return nullptr;
    auto table = connection.File().Table(select.Table);
    if (!table)
        return nullptr;
    std::vector<int> columns;
    if (select.AllColumns) {
        for (std::size_t i = 0; i < table->Columns().size(); ++i)
            columns.push_back(static_cast<int>(i));
    } else {
        for (const std::string& name : select.Columns) {
            const int column = table->ColumnIndex(name);
            if (column < 0)
                return nullptr; // SQLite reports the unknown column
            columns.push_back(column);
        }
    }
    for (int column : columns) {
        const TMdbColumn& info = table->Columns()[static_cast<std::size_t>(column)];
        fields.emplace_back(info.Name, info.FieldType);
    }
    // NoRows gives a limit of 0, which makes the first Fetch return false.
    const std::int64_t limit = select.NoRows ? 0 : select.Top;
    return std::make_unique<TTableSource>(connection, std::move(table), std::move(columns), limit);
}

} // namespace

TDbQuery::TDbQuery(TDbConnection& connection) : FConnection(connection) {
    // The query registers itself with the connection, and the destructor detaches it.
    FConnection.Attach(this);
}

TDbQuery::~TDbQuery() {
    Close();
    FConnection.Detach(this);
}

void TDbQuery::Open() {
    // Close first, so a throw while the source is built leaves the query closed with no fields.
    Close();
    FConnection.CheckConnected();
    TFieldList fields;
    std::unique_ptr<TSource> source;
    if (FDirectReads)
        source = MakeTableSource(FConnection, FSql, fields);
    if (!source) {
        // A failed table read leaves fields empty already; the clear makes sure TSqlSource starts
        // from an empty list.
        fields.clear();
        source = std::make_unique<TSqlSource>(FConnection, FSql, FFetchRows, fields);
    }
    for (auto& [name, type] : fields)
        FFields.push_back(TField{std::move(name), type});
    FSource = std::move(source);
    FActive = true;
    try {
        // The first row is fetched here, so Eof and RecNo hold right after Open, and a failure on
        // that fetch closes the query again.
        FEof = !FSource->Fetch();
    } catch (...) {
        Close();
        throw;
    }
    FRecNo = FEof ? 0 : 1;
}

void TDbQuery::Close() {
    FSource.reset();
    FFields.clear();
    FActive = false;
    FEof = true;
    FRecNo = 0;
    // -2 resets the cached count, so the next result gets counted afresh.
    FRecordCount = -2;
}

void TDbQuery::Next() {
    if (!FActive || FEof)
        return;
    FEof = !FSource->Fetch();
    // At the end RecNo keeps the number of the last row.
    if (!FEof)
        ++FRecNo;
}

std::int64_t TDbQuery::RecordCount() {
    if (!FActive)
        return 0;
    // Interrupts are passed on. Any other failure is cached as -1, so counting is not retried
    // until the query is reopened.
    if (FRecordCount == -2) {
        try {
            FRecordCount = FSource->Count();
        } catch (const EDbInterrupted&) {
            throw;
        } catch (const std::exception&) {
            FRecordCount = -1;
        }
    }
    return FRecordCount;
}

bool TDbQuery::ReadsDirectly() const {
    return FSource && FSource->Direct();
}

int TDbQuery::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (SameText(FFields[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

void TDbQuery::NoRow(int field) const {
    // The message tells a missing current row apart from a bad field number.
    if (!FActive || FEof)
        throw EDbError("The query has no current row.");
    throw EDbError("The query has no field number " + std::to_string(field) + ".");
}

bool TDbQuery::IsNull(int field) {
    // A negative field number turns into a huge size_t in CheckRow, so it fails the check too.
    CheckRow(field);
    return FSource->IsNull(field);
}

std::string_view TDbQuery::AsText(int field) {
    CheckRow(field);
    return FSource->Text(field);
}

std::string_view TDbQuery::AsBytes(int field) {
    CheckRow(field);
    return FSource->Bytes(field);
}

std::int64_t TDbQuery::AsInt64(int field) {
    CheckRow(field);
    return FSource->Int64(field);
}

double TDbQuery::AsDouble(int field) {
    CheckRow(field);
    return FSource->Double(field);
}

bool TDbQuery::AsBoolean(int field) {
    CheckRow(field);
    return FSource->Boolean(field);
}

TDbDateTime TDbQuery::AsDateTime(int field) {
    CheckRow(field);
    TDbDateTime value;
    // A value the source may have partly written is replaced by an all-zero one.
    if (!FSource->DateTime(field, value))
        value = TDbDateTime{};
    return value;
}

} // namespace tabulex
