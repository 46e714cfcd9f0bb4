#pragma once

// The worker's side of the data viewer: a few cursors over one statement, each at its own
// row, so that a block is read from the nearest cursor before it instead of from the start.
// Used on the database worker's thread only.

#include "model/FieldType.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {
class TDbConnection;
class TDbQuery;
} // namespace tabulex

namespace tabulex::ui {

class TRowReader {
public:
    using TRow = std::vector<QString>;
    //! Cursors kept open at once.
    static constexpr std::size_t kMaxCursors = 3;

    TRowReader(TDbConnection& connection, std::string sql);
    ~TRowReader();
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    //! Runs the statement; its column names. Throws the database's error.
    QStringList Open();
    //! The field types of the columns, known once Open ran.
    const std::vector<TFieldType>& Types() const { return FTypes; }
    //! Up to count rows from row first; fewer at the end of the result. A cursor that
    //! another stop on the connection broke is opened again once.
    std::vector<TRow> Read(std::int64_t first, int count);
    //! The rows of the whole result, by a statement of its own.
    std::int64_t Count();
    //! From any thread: reads that a stop ends now stay ended.
    void Stop() { FStopped = true; }

private:
    struct TCursor {
        std::unique_ptr<TDbQuery> Query;
        std::uint64_t Used = 0;
    };
    std::vector<TRow> ReadOnce(std::int64_t first, int count);
    TCursor& Nearest(std::int64_t row);
    TCursor& NewCursor();

    TDbConnection& FConnection;
    std::string FSql;
    int FColumns = 0;
    std::vector<TFieldType> FTypes;
    std::vector<TCursor> FCursors;
    std::uint64_t FUses = 0;
    std::atomic<bool> FStopped{false};
};

} // namespace tabulex::ui
