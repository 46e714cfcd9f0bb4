/*
 * Describes the JSON output format: ".json" files, and ".jsonl" files, a kind tied to the
 * "JsonFormat" value "JSON Lines", both made with JSON export options.
 */
#include "writer/OutputFormat.h"
#include "writer/json/JsonExportOptions.h"

namespace tabulex {

const TOutputFormat& JsonFormat() {
    // Built once, on the first call.
    static const TOutputFormat format{
        .Name = "Json",
        .DestTypes = {"Json"},
        .FileKinds = {{"json", "Json", {".json", ""}},
                      {"jsonl", "Json", {".jsonl", ""}, "JsonFormat", "JSON Lines"}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TJsonExportOptions>();
        },
    };
    return format;
}

} // namespace tabulex
