/*
 * Rebuilds an Access file to apply a batch of write statements. Apply parses every statement first
 * and notes which tables get CREATE INDEX and which are dropped. It opens any existing file to
 * learn its format and password and to refuse what a copy would lose. A TMdbDatabaseWriter then
 * receives each kept table's definition and rows, followed by the statements in order, and only
 * the final Commit makes the new file the result.
 */
#include "db/AccessFileWriter.h"

#include "db/AccessWriteSql.h"
#include "db/DbError.h"
#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "platform/Strings.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace tabulex {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Catalog objects of type 3 with one of these five names are containers, and any object whose
// parent is one of them counts as a form, report or module. Saved queries, relationships and both
// kinds of linked table are refused too; the first such object stops the write.
void RefuseWhatCannotBeCopied(const TMdbFile& file) {
    std::vector<std::int32_t> documentContainers;
    for (const auto& object : file.Catalog().Objects())
        if (object.Type == 3 &&
            (object.Name == "Forms" || object.Name == "Reports" || object.Name == "Modules" ||
             object.Name == "Scripts" || object.Name == "DataAccessPages"))
            documentContainers.push_back(object.Id);
    for (const auto& object : file.Catalog().Objects()) {
        std::string kind;
        if (object.IsQuery())
            kind = "the saved query";
        else if (object.Type == motRelationship)
            kind = "the relationship";
        else if (object.Type == motLinkedTable || object.Type == motLinkedOdbc)
            kind = "the linked table";
        else if (std::find(documentContainers.begin(), documentContainers.end(), object.ParentId) !=
                 documentContainers.end())
            kind = "the form, report or module";
        if (!kind.empty())
            throw EDbError("The Access database " + Quoted(file.Path()) + " holds " + kind + " " +
                           Quoted(object.Name) +
                           ", which this program cannot keep when it changes the file.");
    }
}

// Refuses complex, big-integer and extended date/time columns, as well as calculated ones;
// autonumber survives only on Long columns. Index columns are stored as positions and turned back
// into names, so each new index refers to the copied columns.
TMdbNewTable CopyDefinition(const TMdbTable& table) {
    TMdbNewTable copy;
    copy.Name = table.Name();
    for (const auto& column : table.Columns()) {
        switch (column.Type) {
        case mtComplex:
        case mtBigInt:
        case mtExtDateTime:
            throw EDbError("The column " + Quoted(column.Name) + " of the table " +
                           Quoted(table.Name()) + " has a type this program cannot write.");
        default:
            break;
        }
        if (column.Calculated)
            throw EDbError("The calculated column " + Quoted(column.Name) + " of the table " +
                           Quoted(table.Name()) + " cannot be copied.");
        TMdbNewColumn c = MdbNewColumnOf(column);
        c.AutoNumber = column.AutoNumber && column.Type == mtLong;
        copy.Columns.push_back(std::move(c));
    }
    for (const auto& index : table.Indexes()) {
        TMdbNewIndex i;
        i.Name = index.Name;
        i.Primary = index.Primary;
        i.Unique = index.Unique;
        i.Descending = index.Descending;
        for (const int position : index.Columns)
            i.Columns.push_back(table.Columns()[static_cast<std::size_t>(position)].Name);
        copy.Indexes.push_back(std::move(i));
    }
    return copy;
}

void CopyRows(const std::shared_ptr<TMdbFile>& file, const std::shared_ptr<const TMdbTable>& table,
              TMdbTableWriter& writer) {
    TMdbCursor cursor(file, table);
    const auto& columns = table->Columns();
    std::vector<TMdbInput> values(columns.size());
    while (cursor.Next()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = static_cast<int>(i);
            // A Boolean column is never given as null: its text is taken even when the cursor
            // reports null. Binary and OLE values go as bytes, all others as text.
            if (cursor.IsNull(c) && columns[i].Type != mtBool)
                values[i] = std::nullopt;
            else if (columns[i].Type == mtBinary || columns[i].Type == mtOle)
                values[i] = std::string(cursor.Bytes(c));
            else
                values[i] = std::string(cursor.Text(c));
        }
        writer.Insert(values);
    }
}

// Without a name list, the values must cover every column and are used in table order; with one,
// each name is matched case-insensitively. Example: for columns A, B, C with B defaulting to "0",
// names (C, A) and values (1, 2) give [2, "0", 1].
std::vector<TMdbInput> RowFor(const TMdbNewTable& table, const std::vector<std::string>& names,
                              const std::vector<TMdbInput>& given) {
    const std::size_t count = names.empty() ? table.Columns.size() : names.size();
    if (given.size() != count)
        throw EDbError("The INSERT into " + Quoted(table.Name) + " gives " +
                       std::to_string(given.size()) + " values for " + std::to_string(count) +
                       " columns.");
    if (names.empty())
        return given;
    std::vector<TMdbInput> row(table.Columns.size());
    std::vector<bool> set(table.Columns.size(), false);
    for (std::size_t n = 0; n < names.size(); ++n) {
        std::size_t i = 0;
        while (i < table.Columns.size() && !SameText(table.Columns[i].Name, names[n]))
            ++i;
        if (i == table.Columns.size())
            throw EDbError("The table " + Quoted(table.Name) + " has no column " +
                           Quoted(names[n]) + ".");
        row[i] = given[n];
        set[i] = true;
    }
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!set[i] && !table.Columns[i].DefaultValue.empty())
            row[i] = table.Columns[i].DefaultValue;
    return row;
}

} // namespace

void TAccessFileWriter::Apply(const std::string& path, const std::string& password,
                              const std::vector<std::string>& statements) {
    std::vector<TAccessWriteStatement> parsed;
    for (const auto& statement : statements)
        parsed.push_back(ParseAccessWrite(statement));
    // Indexes created in this batch are known before the first row of their table, so that
    // every row is checked against them.
    std::multimap<std::string, TMdbNewIndex> laterIndexes;
    std::vector<std::string> dropped;
    for (const auto& s : parsed) {
        if (s.Kind == TAccessWriteStatement::TKind::CreateIndex)
            laterIndexes.emplace(LowerCase(s.Table), s.Index);
        if (s.Kind == TAccessWriteStatement::TKind::DropTable)
            dropped.push_back(LowerCase(s.Table));
    }
    // Attaches the batch's CREATE INDEX definitions the first time a table of that name is
    // created, then removes them, so each index joins exactly one definition. Names compare in
    // lower case.
    auto withIndexes = [&](TMdbNewTable table) {
        const auto range = laterIndexes.equal_range(LowerCase(table.Name));
        for (auto it = range.first; it != range.second; ++it)
            table.Indexes.push_back(it->second);
        laterIndexes.erase(range.first, range.second);
        return table;
    };

    std::shared_ptr<TMdbFile> old;
    TMdbNewFormat format = TMdbDatabaseWriter::FormatFor(path);
    std::string filePassword = password;
    // An existing file fixes the format and whether a password applies; a new file takes its
    // format from the name and uses the given password.
    if (std::filesystem::exists(path)) {
        TMdbFile::TOptions options;
        options.Password = password;
        old = TMdbFile::Open(path, options);
        // A copy written by this program would be a decrypted one.
        if (old->IsEncrypted())
            throw EDbReadOnly("The Access database " + Quoted(path) +
                              " is encrypted, so it is opened read-only: changing encrypted "
                              "databases is not supported yet.");
        const int version = old->Header().JetVersion();
        // Only JetVersion 1 (rewritten as Jet4) and 2 (rewritten as ACE12) pass; any other version
        // is refused before anything is written.
        if (version != 1 && version != 2)
            throw EDbError("The Access database " + Quoted(path) + " is in the " +
                           old->Header().FormatName() +
                           " format, which this program can read but not change.");
        format = version == 2 ? TMdbNewFormat::Ace12 : TMdbNewFormat::Jet4;
        // A password given for an unprotected file is dropped, so the rewrite never adds one.
        filePassword = old->Header().HasPassword() ? password : std::string();
        RefuseWhatCannotBeCopied(*old);
    }
    TMdbDatabaseWriter writer(path, format, filePassword);
    if (old) {
        // Tables dropped anywhere in the batch are not copied. Their DROP TABLE later finds them
        // only in the old catalog and passes.
        for (const auto& name : old->Catalog().UserTables()) {
            if (std::find(dropped.begin(), dropped.end(), LowerCase(name)) != dropped.end())
                continue;
            const auto table = old->Table(name);
            CopyRows(old, table, writer.CreateTable(withIndexes(CopyDefinition(*table))));
        }
    }
    for (std::size_t n = 0; n < parsed.size(); ++n) {
        const auto& s = parsed[n];
        try {
            switch (s.Kind) {
            case TAccessWriteStatement::TKind::CreateTable:
                writer.CreateTable(withIndexes(s.NewTable));
                break;
            case TAccessWriteStatement::TKind::CreateIndex:
                // The index is already part of the table's definition through withIndexes; this
                // step only checks that the table exists by now.
                if (!writer.FindTable(s.Table))
                    throw EDbError("The table " + Quoted(s.Table) + " does not exist.");
                break;
            case TAccessWriteStatement::TKind::DropIndex:
                throw EDbError("An index is dropped in place, without a copy of the file.");
            case TAccessWriteStatement::TKind::DropTable:
                // A table created earlier in the batch is dropped from the writer, and one only
                // the old file held was never copied. A name found in neither place is an error.
                if (writer.FindTable(s.Table))
                    writer.DropTable(s.Table);
                else if (!old || !old->Catalog().FindTable(s.Table))
                    throw EDbError("The table " + Quoted(s.Table) + " does not exist.");
                break;
            case TAccessWriteStatement::TKind::Insert: {
                TMdbTableWriter* table = writer.FindTable(s.Table);
                if (!table)
                    throw EDbError("The table " + Quoted(s.Table) + " does not exist.");
                // Each VALUES list becomes a full row of the definition the writer holds, so names
                // and defaults come from it.
                for (const auto& row : s.Rows)
                    table->Insert(RowFor(table->Definition(), s.Columns, row));
                break;
            }
            }
        } catch (const EDbError& error) {
            // A statement's EDbError is raised again as EDbSqlError carrying that statement;
            // errors while the old tables are copied are not wrapped.
            throw EDbSqlError(std::string(error.what()) + " (statement: " + statements[n] + ")",
                              statements[n]);
        }
    }
    // This function's hold on the old file ends before Commit puts the new file in its place.
    old.reset();
    writer.Commit();
}

} // namespace tabulex
