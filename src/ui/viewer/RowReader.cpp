/*
 * Reads blocks of rows from one statement by keeping up to kMaxCursors open queries over the same
 * SQL, each left where its last read stopped. Read asks Nearest for the cursor furthest along that
 * is not past the first wanted row, then steps it forward and collects text values. When every
 * cursor is past that row, a new one starts from the top and replaces the least recently used if
 * the limit is reached. Open must run first, since it sets the column count and types the reads
 * use.
 */
#include "ui/viewer/RowReader.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"

#include <algorithm>

namespace tabulex::ui {

namespace {

//! The row the cursor stands on, or -1 past the end.
std::int64_t Position(const TDbQuery& query) {
    // Positions count from 0, like Read's first argument, so RecNo is shifted down by one.
    return query.Active() && !query.Eof() ? query.RecNo() - 1 : -1;
}

} // namespace

TRowReader::TRowReader(TDbConnection& connection, std::string sql)
    : FConnection(connection), FSql(std::move(sql)) {}

TRowReader::~TRowReader() = default;

QStringList TRowReader::Open() {
    // Open discards every existing cursor, so reopening always starts from a fresh query.
    FCursors.clear();
    TCursor& cursor = NewCursor();
    QStringList columns;
    FTypes.clear();
    for (int i = 0; i < cursor.Query->FieldCount(); ++i) {
        columns << QString::fromStdString(cursor.Query->FieldName(i));
        FTypes.push_back(cursor.Query->FieldType(i));
    }
    FColumns = cursor.Query->FieldCount();
    return columns;
}

TRowReader::TCursor& TRowReader::NewCursor() {
    // Eviction goes by the Used stamps: with stamps 5, 2 and 7, the cursor stamped 2 is closed.
    if (FCursors.size() >= kMaxCursors) {
        auto oldest =
            std::min_element(FCursors.begin(), FCursors.end(),
                             [](const TCursor& a, const TCursor& b) { return a.Used < b.Used; });
        FCursors.erase(oldest);
    }
    TCursor cursor;
    cursor.Query = std::make_unique<TDbQuery>(FConnection);
    cursor.Query->SetSql(FSql);
    cursor.Query->Open();
    FCursors.push_back(std::move(cursor));
    return FCursors.back();
}

TRowReader::TCursor& TRowReader::Nearest(std::int64_t row) {
    TCursor* best = nullptr;
    for (TCursor& cursor : FCursors) {
        const std::int64_t at = Position(*cursor.Query);
        // Among cursors at or before row, the one furthest along wins; cursors at 0, 500 and 1500
        // serve row 1000 from 500.
        if (at >= 0 && at <= row && (!best || at > Position(*best->Query)))
            best = &cursor;
    }
    // Behind every cursor: a fresh one from the first row.
    TCursor& chosen = best ? *best : NewCursor();
    chosen.Used = ++FUses;
    return chosen;
}

std::vector<TRowReader::TRow> TRowReader::Read(std::int64_t first, int count) {
    try {
        return ReadOnce(first, count);
    } catch (const EDbInterrupted&) {
        if (FStopped)
            throw;
        // A stop meant for other work on the connection ends every statement running on it;
        // this read was not stopped, so it starts over.
        FCursors.clear();
        return ReadOnce(first, count);
    }
}

std::vector<TRowReader::TRow> TRowReader::ReadOnce(std::int64_t first, int count) {
    TDbQuery& query = *Nearest(first).Query;
    // The chosen cursor is only ever moved forward, skipping the rows between its position and
    // first.
    while (!query.Eof() && Position(query) < first)
        query.Next();
    std::vector<TRow> rows;
    for (; static_cast<int>(rows.size()) < count && !query.Eof(); query.Next()) {
        TRow& values = rows.emplace_back(static_cast<std::size_t>(FColumns));
        for (int column = 0; column < FColumns; ++column) {
            // A null becomes an empty view, so nulls and empty texts both arrive as empty strings.
            std::string_view text =
                query.IsNull(column) ? std::string_view() : query.AsText(column);
            values[static_cast<std::size_t>(column)] =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
    }
    return rows;
}

std::int64_t TRowReader::Count() {
    // Counting uses a separate query, so the reading cursors stay where they are.
    TDbQuery counter(FConnection);
    counter.SetSql(FSql);
    counter.Open();
    return counter.RecordCount();
}

} // namespace tabulex::ui
