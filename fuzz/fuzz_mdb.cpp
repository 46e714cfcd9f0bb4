// Opens a fuzzed Access file image and reads everything in it: catalog, table definitions,
// every value of every table, saved-query rows. Errors of the database layer are expected;
// crashes, hangs and sanitizer reports are bugs.
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kMaxCells = 200'000;

void ReadTable(const std::shared_ptr<tabulex::TMdbFile>& file, const tabulex::TMdbObject& object,
               std::size_t& cells) {
    auto table = file->TableById(object.Id);
    if (!table)
        return;
    tabulex::TMdbCursor cursor(file, table);
    const int columns = static_cast<int>(table->Columns().size());
    while (cells < kMaxCells && cursor.Next()) {
        for (int c = 0; c < columns; ++c, ++cells) {
            if (cursor.IsNull(c))
                continue;
            (void)cursor.Text(c);
            (void)cursor.Value(c);
            (void)cursor.Bytes(c);
            tabulex::TDbDateTime value;
            (void)cursor.DateTime(c, value);
        }
    }
}

// The same image through the SQL layer: every table once read straight and once through
// SQLite, with a join so that the hash index is built too.
void ReadThroughSql(const std::uint8_t* data, std::size_t size) {
    tabulex::TDbConnection connection;
    connection.OpenImage(std::string(reinterpret_cast<const char*>(data), size), "fuzz.mdb");
    std::size_t cells = 0;
    for (const std::string& table : connection.Tables()) {
        std::string column = "rowid";
        try {
            if (auto definition = connection.File().Table(table);
                definition && !definition->Columns().empty())
                column = "[" + definition->Columns().front().Name + "]";
        } catch (const tabulex::EDbError&) {
        }
        for (const std::string& sql :
             {"SELECT * FROM [" + table + "]", "SELECT * FROM [" + table + "] WHERE 1=1",
              "SELECT count(*) FROM [" + table + "] a JOIN [" + table + "] b ON b." + column +
                  " = a." + column}) {
            try {
                tabulex::TDbQuery query(connection);
                query.SetSql(sql);
                query.Open();
                (void)query.RecordCount();
                for (; !query.Eof() && cells < kMaxCells; query.Next())
                    for (int i = 0; i < query.FieldCount(); ++i, ++cells)
                        (void)query.AsText(i);
            } catch (const tabulex::EDbError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto file = tabulex::TMdbFile::OpenImage(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.mdb", {});
        std::size_t cells = 0;
        for (const tabulex::TMdbObject& object : file->Catalog().Objects()) {
            if (!object.IsTable())
                continue;
            try {
                ReadTable(file, object, cells);
            } catch (const tabulex::EDbError&) {
            }
        }
        (void)tabulex::ReadQueryDefRows(*file);
    } catch (const tabulex::EDbError&) {
        return 0;
    }
    try {
        ReadThroughSql(data, size);
    } catch (const tabulex::EDbError&) {
    }
    return 0;
}
