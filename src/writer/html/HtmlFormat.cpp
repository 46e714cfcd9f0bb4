/*
 * Describes the HTML output format: one destination type, one file kind taking ".html" or ".htm",
 * and a factory for its export options.
 */
#include "writer/OutputFormat.h"
#include "writer/html/HtmlExportOptions.h"

namespace tabulex {

const TOutputFormat& HtmlFormat() {
    // A function-local static, built on the first call and shared by every later call.
    static const TOutputFormat format{
        .Name = "Html",
        .DestTypes = {"Html"},
        .FileKinds = {{"html", "Html", {".html", ".htm"}}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<THtmlExportOptions>();
        },
    };
    return format;
}

} // namespace tabulex
