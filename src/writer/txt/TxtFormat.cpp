#include "writer/OutputFormat.h"
#include "writer/txt/TxtExportOptions.h"

namespace tabulex {

const TOutputFormat& TxtFormat() {
    static const TOutputFormat format{
        "Txt",
        {"Txt", "Csv", "Tsv"},
        {{"csv", "Csv", {".csv", ""}},
         {"tsv", "Tsv", {".tsv", ".tab"}},
         {"txt", "Txt", {".txt", ""}}},
        []() -> std::unique_ptr<TObject> { return std::make_unique<TTxtExportOptions>(); }};
    return format;
}

} // namespace tabulex
