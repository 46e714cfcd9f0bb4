#include "source/DBReader.h"

#include "platform/Folders.h"
#include "platform/Strings.h"

#include <filesystem>

namespace tabulex {

std::string TDBReader::SourceDescription() const {
    if (SourceType != "Table")
        return "From Query: " + Sql;
    if (!SchemaName.empty())
        return "From Table: " + SchemaName + "." + TableName;
    return "From Table: " + TableName;
}

std::string TDBReader::BadFileName() const {
    // The folder is made when a bad record is written (TBadFileCreator), not before.
    std::filesystem::path folder = DocumentsFolder() / "Tabulex";
    // The table name must not lead the file out of the folder.
    std::string name = TableName.empty() ? std::string() : SafeFileNamePart(LowerCase(TableName));
    return (folder / (name + "_bad.csv")).string();
}

} // namespace tabulex
