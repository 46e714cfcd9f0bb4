/*
 * Creates empty Access files by committing a fresh TMdbDatabaseWriter; CreateIfMissing decides
 * whether that is needed.
 */
#include "db/AccessCreator.h"

#include "db/DbError.h"
#include "db/mdb/MdbDatabaseWriter.h"

#include <filesystem>

namespace tabulex {

void TAccessCreator::Create(const std::string& path, const std::string& userName,
                            const std::string& password) {
    // Any std::exception from the writer becomes EDbError with the path appended; the user name is
    // not used.
    try {
        TMdbDatabaseWriter writer(path, TMdbDatabaseWriter::FormatFor(path), password);
        writer.Commit();
    } catch (const std::exception& error) {
        throw EDbError(std::string(error.what()) + "  Access file: " + path);
    }
}

bool TAccessCreator::CreateIfMissing(const std::string& path, const std::string& userName,
                                     const std::string& password) {
    std::error_code ec;
    // The error_code overloads report failures through ec instead of throwing.
    if (std::filesystem::exists(path, ec))
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An empty parent, as with a bare file name, skips the folder check.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw EDbError("Directory \"" + folder.string() + "\" not exists.");
    Create(path, userName, password);
    return true;
}

} // namespace tabulex
