/*
 * Registers the delimited-text output as the "Txt" format for the Txt, Csv and Tsv destination
 * types. Both .tsv and .tab files count as TSV, and every kind's options object is a
 * TTxtExportOptions.
 */
#include "writer/OutputFormat.h"
#include "writer/txt/TxtExportOptions.h"

namespace tabulex {

const TOutputFormat& TxtFormat() {
    static const TOutputFormat format{
        .Name = "Txt",
        .DestTypes = {"Txt", "Csv", "Tsv"},
        .FileKinds = {{"csv", "Csv", {".csv", ""}},
                      {"tsv", "Tsv", {".tsv", ".tab"}},
                      {"txt", "Txt", {".txt", ""}}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TTxtExportOptions>();
        },
        .OneLineOptions = {"delimiter", "quote", "header"},
    };
    return format;
}

} // namespace tabulex
