#include "writer/OutputFormat.h"
#include "writer/html/HtmlExportOptions.h"

namespace tabulex {

const TOutputFormat& HtmlFormat() {
    static const TOutputFormat format{
        "Html", {"Html"}, {{"html", "Html", {".html", ".htm"}}}, []() -> std::unique_ptr<TObject> {
            return std::make_unique<THtmlExportOptions>();
        }};
    return format;
}

} // namespace tabulex
