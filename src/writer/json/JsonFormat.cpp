#include "writer/OutputFormat.h"
#include "writer/json/JsonExportOptions.h"

namespace tabulex {

const TOutputFormat& JsonFormat() {
    static const TOutputFormat format{
        "Json",
        {"Json"},
        {{"json", "Json", {".json", ""}},
         {"jsonl", "Json", {".jsonl", ""}, "JsonFormat", "JSON Lines"}},
        []() -> std::unique_ptr<TObject> { return std::make_unique<TJsonExportOptions>(); }};
    return format;
}

} // namespace tabulex
