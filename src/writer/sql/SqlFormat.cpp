#include "writer/OutputFormat.h"
#include "writer/sql/SqlExportOptions.h"

namespace tabulex {

const TOutputFormat& SqlFormat() {
    static const TOutputFormat format{
        "Sql", {"Sql"}, {{"sql", "Sql", {".sql", ""}}}, []() -> std::unique_ptr<TObject> {
            return std::make_unique<TSqlExportOptions>();
        }};
    return format;
}

} // namespace tabulex
