#include "db/mdb/MdbTable.h"

#include "db/DbError.h"
#include "db/mdb/DbTypeMap.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbQuiet.h"
#include "db/mdb/MdbValue.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cstring>

namespace tabulex {

namespace {

// Bounds libmdb takes from the definition page without checking them.
constexpr std::uint32_t kMaxColumns = 4096;
constexpr std::uint32_t kMaxIndexes = 1000;

// libmdb reads the map of a table's data pages from a row of another page without checking
// that row: over a damaged page the map comes out empty and the table without rows.
void CheckUsageMap(TMdbFile& file, const std::uint8_t* definition, const std::string& name) {
    const MdbFormatConstants* fmt = file.MainHandle()->fmt;
    const std::uint32_t pageRow = MdbU32(definition + fmt->tab_usage_map_offset);
    const std::uint32_t page = pageRow >> 8;
    const unsigned row = pageRow & 0xFF;
    std::vector<std::uint8_t> buffer;
    const std::uint8_t* data = page < file.PageCount() ? file.ReadPage(page, buffer) : nullptr;
    const std::uint32_t countAt = file.RowCountOffset();
    bool sound = data && data[0] == 0x01;
    if (sound) {
        const unsigned count = MdbU16(data + countAt);
        const std::uint32_t start =
            row < count ? MdbU16(data + countAt + 2 + row * 2) & 0x1FFFu : 0;
        // A map starts with its type: 0 (a bitmap in the row) or 1 (pages of bitmaps).
        sound = row < count && start > countAt && start < file.PageSize() && data[start] <= 1;
    }
    if (!sound)
        throw EDbDamaged(file.DamagedMessage("table \"" + name + "\", page " +
                                             std::to_string(page) + ": the map of its pages (row " +
                                             std::to_string(row) + ") cannot be read"));
}

void CheckDefinitionPage(TMdbFile& file, std::uint32_t page, const std::string& name) {
    std::vector<std::uint8_t> buffer;
    const std::uint8_t* data = file.ReadPage(page, buffer);
    const std::string what =
        "the definition of table \"" + name + "\" (page " + std::to_string(page) + ")";
    if (!data)
        throw EDbDamaged(file.DamagedMessage(what + " lies beyond the end of the file"));
    if (data[0] != 0x02)
        throw EDbDamaged(file.DamagedMessage(what + " is not a table definition page"));
    const MdbFormatConstants* fmt = file.MainHandle()->fmt;
    const std::uint32_t columns = MdbU16(data + fmt->tab_num_cols_offset);
    const std::uint32_t indexes = MdbU32(data + fmt->tab_num_idxs_offset);
    const std::uint32_t realIndexes = MdbU32(data + fmt->tab_num_ridxs_offset);
    if (columns > kMaxColumns || indexes > kMaxIndexes || realIndexes > indexes ||
        fmt->tab_cols_start_offset + realIndexes * fmt->tab_ridx_entry_size > file.PageSize())
        throw EDbDamaged(file.DamagedMessage(what + " holds impossible counts"));
    CheckUsageMap(file, data, name);
}

// The column type a calculated column's ResultType names, 0 when it names none. Its numbers
// follow the column types except for the Decimal, 20 there (16, the column type, in files
// other writers made); a calculated column has no Date/Time Extended or Large Number result.
int CalculatedResultType(int resultType) {
    switch (resultType) {
    case mtBool:
    case mtByte:
    case mtInt:
    case mtLong:
    case mtMoney:
    case mtFloat:
    case mtDouble:
    case mtDateTime:
    case mtText:
    case mtMemo:
    case mtGuid:
        return resultType;
    case mtNumeric:
    case 20:
        return mtNumeric;
    default:
        return 0;
    }
}

// Types whose row holds a pointer to the value, not the value: no other type's reading fits.
bool IsLongValue(int type) {
    return type == mtMemo || type == mtOle || type == mtComplex;
}

void ApplyProperties(TMdbColumn& column, const TMdbProperties& properties) {
    const TMdbProperties::TBlock* block = properties.Block(column.Name);
    if (!block)
        return;
    column.Required = SameText(properties.Value(column.Name, "Required"), "True");
    column.DefaultValue = properties.Value(column.Name, "DefaultValue");
    column.Description = properties.Value(column.Name, "Description");
    // A calculated column keeps its last result behind a wrapper, in the type ResultType
    // names; the table definition may name another one (Access gives a Currency or Yes/No
    // result the column type of a Double).
    if (properties.Has(column.Name, "Expression") && properties.Has(column.Name, "ResultType")) {
        column.Calculated = true;
        const int resultType =
            CalculatedResultType(std::atoi(properties.Value(column.Name, "ResultType").c_str()));
        if (resultType > 0 && !IsLongValue(column.Type) && !IsLongValue(resultType))
            column.Type = resultType;
        else if (column.Type == 0 && resultType > 0)
            column.Type = resultType;
    }
}

// Index definitions name a column by its number; files whose column was re-created with a
// new number keep the old one there, which then matches the column's display index.
int FindIndexColumn(const std::vector<TMdbColumn>& columns, int number) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Number == number)
            return static_cast<int>(i);
    int found = -1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].DisplayIndex != number)
            continue;
        if (found >= 0)
            return -1; // ambiguous
        found = static_cast<int>(i);
    }
    return found;
}

int LengthOfColumn(const TMdbColumn& column, bool jet3) {
    switch (column.Type) {
    case mtText:
        return jet3 ? column.Size : column.Size / 2;
    case mtMemo:
    case mtOle:
    case mtComplex:
        return 0;
    default:
        return column.Size;
    }
}

} // namespace

std::shared_ptr<const TMdbTable> TMdbTable::Load(TMdbFile& file, std::int32_t id,
                                                 const std::string& name, std::string_view lvProp) {
    auto table = std::make_shared<TMdbTable>();
    table->FId = id;
    table->FName = name;
    const std::uint32_t page = table->DefPage();
    CheckDefinitionPage(file, page, name);

    MdbCatalogEntry entry{};
    entry.mdb = file.MainHandle();
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", name.c_str());
    entry.object_type = MDB_TABLE;
    entry.table_pg = page;

    TMdbQuiet quiet;
    // The order matters: libmdb reads the indexes from where the columns ended.
    TMdbTableDefPtr def(mdb_read_table(&entry));
    if (!def)
        throw EDbDamaged(
            file.DamagedMessage("the definition of table \"" + name + "\" cannot be read"));
    if (!mdb_read_columns(def.get()) || def->columns->len != def->num_cols)
        throw EDbDamaged(
            file.DamagedMessage("the columns of table \"" + name + "\" cannot be read"));
    mdb_read_indices(def.get());

    table->FEstimatedRows = def->num_rows;
    table->FVariableColumns = static_cast<int>(def->num_var_cols);
    for (guint i = 0; i < def->columns->len; ++i) {
        const auto* c = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
        TMdbColumn column;
        column.Name = c->name;
        column.Type = c->col_type;
        column.Size = c->col_size;
        // libmdb stores the precision in col_scale and the scale in col_prec.
        column.Precision = c->col_scale;
        column.Scale = c->col_prec;
        column.Number = c->col_num;
        column.DisplayIndex = c->row_col_num;
        column.VarIndex = static_cast<int>(c->var_col_num);
        column.FixedOffset = c->fixed_offset;
        column.Fixed = c->is_fixed != 0;
        // Jet3 sets the autonumber flag on some Text and Currency columns too.
        column.AutoNumber = c->is_long_auto != 0 && c->col_type == MDB_LONGINT;
        table->FColumns.push_back(std::move(column));
    }
    // Access shows the columns in their display order, which differs from the column numbers
    // once a column was inserted between others.
    std::stable_sort(table->FColumns.begin(), table->FColumns.end(),
                     [](const TMdbColumn& a, const TMdbColumn& b) {
                         return a.DisplayIndex != b.DisplayIndex ? a.DisplayIndex < b.DisplayIndex
                                                                 : a.Number < b.Number;
                     });
    if (def->indices) {
        for (guint i = 0; i < def->indices->len; ++i) {
            const auto* ix = static_cast<const MdbIndex*>(g_ptr_array_index(def->indices, i));
            if (ix->index_type == 2)
                continue; // a reference to another table's index, not an index of this one
            TMdbIndex index;
            index.Name = ix->name;
            index.Primary = ix->index_type == 1;
            index.Unique = index.Primary || (ix->flags & MDB_IDX_UNIQUE) != 0;
            const unsigned keys = std::min<unsigned>(ix->num_keys, MDB_MAX_IDX_COLS);
            for (unsigned k = 0; k < keys; ++k) {
                // key_col_num counts from 1 and names the column number, not its position.
                const int position = FindIndexColumn(table->FColumns, ix->key_col_num[k] - 1);
                if (position < 0)
                    continue;
                index.Columns.push_back(position);
                index.Descending.push_back(ix->key_col_order[k] == MDB_DESC);
            }
            table->FIndexes.push_back(std::move(index));
        }
    }
    def.reset();

    table->FProperties =
        TMdbProperties::Parse(reinterpret_cast<const std::uint8_t*>(lvProp.data()), lvProp.size(),
                              [&file](std::string& out, const std::uint8_t* data,
                                      std::size_t size) { file.AppendText(out, data, size); });
    for (TMdbColumn& column : table->FColumns) {
        ApplyProperties(column, table->FProperties);
        column.Length = LengthOfColumn(column, file.IsJet3());
        column.FieldType = FieldTypeOfColumn(column);
        column.DeclaredType = DeclaredTypeOfColumn(column);
        column.TypeName = TypeNameOfColumn(column);
    }
    return table;
}

int TMdbTable::ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        if (SameText(FColumns[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

} // namespace tabulex
