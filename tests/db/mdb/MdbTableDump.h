#pragma once

// The damaged-file checks of the tests and of the page-damage fuzz target compare every value
// of every user table before and after damage; both read the tables the same way, here.

#include "db/DbError.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tabulex::test {

//! Starts the text of a table whose reading reported damage; no value text starts with it.
inline constexpr std::string_view kDamagedTable = "\x01"
                                                  "damaged: ";

//! Every value of every user table as text, one entry per table name; a table that reports
//! damage while it is read holds kDamagedTable and the message instead.
inline std::map<std::string, std::string> DumpUserTables(const std::shared_ptr<TMdbFile>& file) {
    std::map<std::string, std::string> dump;
    for (const TMdbObject& object : file->Catalog().Objects()) {
        if (!object.IsTable() || object.Name.rfind("MSys", 0) == 0)
            continue;
        std::string& text = dump[object.Name];
        try {
            auto table = file->TableById(object.Id);
            if (!table)
                continue;
            TMdbCursor cursor(file, table);
            const int columns = static_cast<int>(table->Columns().size());
            while (cursor.Next()) {
                for (int c = 0; c < columns; ++c)
                    text.append(cursor.IsNull(c) ? "<null>" : cursor.Text(c)).push_back('|');
                text.push_back('\n');
            }
        } catch (const EDbDamaged& error) {
            text = std::string(kDamagedTable) + error.what();
        }
    }
    return dump;
}

//! Whether the dumped text of a table says its reading reported damage.
inline bool IsDamagedTable(const std::string& text) {
    return text.rfind(kDamagedTable, 0) == 0;
}

} // namespace tabulex::test
