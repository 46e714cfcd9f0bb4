/*
 * Registers the SQL script output as the "Sql" format, for files ending in .sql, whose options
 * objects are TSqlExportOptions.
 */
#include "writer/OutputFormat.h"
#include "writer/sql/SqlExportOptions.h"

namespace tabulex {

const TOutputFormat& SqlFormat() {
    // A function-local static is built once, on the first call, and every caller shares it.
    static const TOutputFormat format{
        .Name = "Sql",
        .DestTypes = {"Sql"},
        .FileKinds = {{"sql", "Sql", {".sql", ""}}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TSqlExportOptions>();
        },
        .OneLineOptions = {"dialect", "mode"},
    };
    return format;
}

} // namespace tabulex
