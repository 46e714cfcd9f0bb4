#include "db/MdbVirtualTable.h"

#include "db/DbError.h"
#include "db/MdbHashIndex.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace tabulex {

namespace {

struct TVirtualTable : sqlite3_vtab {
    TMdbVirtualTables* Owner = nullptr;
    std::shared_ptr<const TMdbTable> Table;
};

struct TVirtualCursor : sqlite3_vtab_cursor {
    std::unique_ptr<TMdbCursor> Cursor;
    bool Indexed = false;
    std::vector<std::uint32_t> RowIds;
    std::size_t Position = 0;
    bool AtEnd = true;
};

TVirtualTable* TableOf(sqlite3_vtab_cursor* cursor) {
    return static_cast<TVirtualTable*>(cursor->pVtab);
}

// Errors must not cross SQLite's C frames: they become the table's error message.
template <typename TBody>
int Guarded(sqlite3_vtab* table, TBody&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        sqlite3_free(table->zErrMsg);
        table->zErrMsg = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
}

std::string QuotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** result,
            char** error) {
    auto* owner = static_cast<TMdbVirtualTables*>(aux);
    try {
        if (argc < 4)
            throw EDbError("The access module needs the table's catalog id.");
        const auto id = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
        auto table = owner->File().TableById(id);
        if (!table)
            throw EDbError("There is no table with catalog id " + std::string(argv[3]) + ".");
        std::string schema = "CREATE TABLE x(";
        bool first = true;
        for (const TMdbColumn& column : table->Columns()) {
            if (!first)
                schema += ", ";
            first = false;
            schema += QuotedName(column.Name) + " " + column.DeclaredType;
            // Access compares texts in its General sort order in =, ORDER BY, GROUP BY,
            // DISTINCT, Min, Max and joins; the hash index keys texts by the same order.
            if (column.DeclaredType.starts_with("TEXT") || column.DeclaredType == "LONGTEXT")
                schema += " COLLATE access_text";
        }
        schema += ")";
        const int rc = sqlite3_declare_vtab(db, schema.c_str());
        if (rc != SQLITE_OK)
            throw EDbError("The columns of table \"" + table->Name() +
                           "\" cannot be declared: " + sqlite3_errmsg(db));
        auto* vtab = new TVirtualTable();
        vtab->Owner = owner;
        vtab->Table = std::move(table);
        *result = vtab;
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

int Disconnect(sqlite3_vtab* vtab) {
    delete static_cast<TVirtualTable*>(vtab);
    return SQLITE_OK;
}

constexpr int kRowIdSeek = -1; // idxNum of a lookup by row id

bool Hashable(sqlite3_index_info* info, int constraint) {
    const char* collation = sqlite3_vtab_collation(info, constraint);
    return !collation || sqlite3_stricmp(collation, "BINARY") == 0 ||
           sqlite3_stricmp(collation, "access_text") == 0 ||
           sqlite3_stricmp(collation, "NOCASE") == 0 || sqlite3_stricmp(collation, "RTRIM") == 0;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    auto* table = static_cast<TVirtualTable*>(vtab);
    const double rows = std::max<double>(table->Table->EstimatedRows(), 1.0);
    // A row id names its page and row: one read finds it.
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.iColumn != -1 ||
            constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->idxNum = kRowIdSeek;
        info->estimatedCost = 1.0;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        return SQLITE_OK;
    }
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.iColumn < 0 ||
            constraint.op != SQLITE_INDEX_CONSTRAINT_EQ || !Hashable(info, i))
            continue;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 0; // SQLite checks every row the index gives
        info->idxNum = constraint.iColumn + 1;
        info->estimatedCost = 10.0 + std::log2(rows);
        info->estimatedRows = 10;
        return SQLITE_OK;
    }
    info->idxNum = 0;
    info->estimatedCost = 1000.0 + rows * 10.0;
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    return SQLITE_OK;
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** result) {
    return Guarded(vtab, [&] {
        auto* table = static_cast<TVirtualTable*>(vtab);
        auto cursor = std::make_unique<TVirtualCursor>();
        cursor->Cursor = std::make_unique<TMdbCursor>(table->Owner->SharedFile(), table->Table);
        *result = cursor.release();
        return SQLITE_OK;
    });
}

int Close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<TVirtualCursor*>(cursor);
    return SQLITE_OK;
}

// Moves to the next row the index named, skipping ids that no longer lead to a row.
bool NextIndexed(TVirtualCursor* cursor) {
    while (cursor->Position < cursor->RowIds.size())
        if (cursor->Cursor->Seek(cursor->RowIds[cursor->Position++]))
            return true;
    return false;
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<TVirtualCursor*>(base);
    return Guarded(base->pVtab, [&] {
        cursor->Indexed = (idxNum > 0 || idxNum == kRowIdSeek) && argc > 0;
        if (cursor->Indexed && idxNum == kRowIdSeek) {
            cursor->RowIds.clear();
            const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
            if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && id > 0 && id <= UINT32_MAX)
                cursor->RowIds.push_back(static_cast<std::uint32_t>(id));
            cursor->Position = 0;
            cursor->AtEnd = !NextIndexed(cursor);
        } else if (cursor->Indexed) {
            auto* table = TableOf(base);
            const TMdbHashIndex& index = table->Owner->HashIndex(table->Table, idxNum - 1);
            index.Lookup(argv[0], cursor->RowIds);
            cursor->Position = 0;
            cursor->AtEnd = !NextIndexed(cursor);
        } else {
            cursor->Cursor->Rewind();
            cursor->AtEnd = !cursor->Cursor->Next();
        }
        return SQLITE_OK;
    });
}

int Next(sqlite3_vtab_cursor* base) {
    auto* cursor = static_cast<TVirtualCursor*>(base);
    return Guarded(base->pVtab, [&] {
        cursor->AtEnd = cursor->Indexed ? !NextIndexed(cursor) : !cursor->Cursor->Next();
        return SQLITE_OK;
    });
}

int Eof(sqlite3_vtab_cursor* base) {
    return static_cast<TVirtualCursor*>(base)->AtEnd ? 1 : 0;
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto* cursor = static_cast<TVirtualCursor*>(base);
    return Guarded(base->pVtab, [&] {
        const TMdbValue value = cursor->Cursor->Value(column);
        switch (value.Kind) {
        case TMdbValue::Null:
            sqlite3_result_null(context);
            break;
        case TMdbValue::Integer:
            sqlite3_result_int64(context, value.Int);
            break;
        case TMdbValue::Real:
            sqlite3_result_double(context, value.Double);
            break;
        case TMdbValue::Text:
            sqlite3_result_text64(context, value.Bytes.data(), value.Bytes.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
            break;
        case TMdbValue::Blob:
            sqlite3_result_blob64(context, value.Bytes.data(), value.Bytes.size(),
                                  SQLITE_TRANSIENT);
            break;
        }
        return SQLITE_OK;
    });
}

int RowId(sqlite3_vtab_cursor* base, sqlite3_int64* rowId) {
    *rowId = static_cast<TVirtualCursor*>(base)->Cursor->RowId();
    return SQLITE_OK;
}

sqlite3_module MakeModule() {
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    return module;
}

const sqlite3_module kModule = MakeModule();

} // namespace

TMdbVirtualTables::TMdbVirtualTables(std::shared_ptr<TMdbFile> file) : FFile(std::move(file)) {}

TMdbVirtualTables::~TMdbVirtualTables() = default;

void TMdbVirtualTables::Register(sqlite3* db) {
    if (sqlite3_create_module_v2(db, ModuleName, &kModule, this, nullptr) != SQLITE_OK)
        throw EDbError(std::string("The Access table module cannot be registered: ") +
                       sqlite3_errmsg(db));
}

const TMdbHashIndex& TMdbVirtualTables::HashIndex(const std::shared_ptr<const TMdbTable>& table,
                                                  int column) {
    auto& index = FIndexes[std::make_pair(table->Id(), column)];
    if (!index)
        index = std::make_unique<TMdbHashIndex>(FFile, table, column);
    return *index;
}

} // namespace tabulex
