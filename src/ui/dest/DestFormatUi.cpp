/*
 * Builds one table of every format's desktop part from the list in OutputFormats.inc, and finds
 * the part for a destination type through its output format's name.
 */
#include "ui/dest/DestFormatUi.h"

#include "ui/framework/UiError.h"
#include "writer/OutputFormat.h"

namespace tabulex::ui {

#define TABULEX_OUTPUT_FORMAT(name) const TDestFormatUi& name##FormatUi();
#include "writer/OutputFormats.inc"
#undef TABULEX_OUTPUT_FORMAT

std::span<const TDestFormatUi* const> DestFormatUis() {
    // The table is static, so it is built once, on the first call.
    static const TDestFormatUi* const formats[] = {
#define TABULEX_OUTPUT_FORMAT(name) &name##FormatUi(),
#include "writer/OutputFormats.inc"
#undef TABULEX_OUTPUT_FORMAT
    };
    return formats;
}

const TDestFormatUi& DestFormatUi(const std::string& destType) {
    if (const TOutputFormat* format = FindOutputFormat(destType))
        for (const TDestFormatUi* formatUi : DestFormatUis())
            if (formatUi->Name == format->Name)
                return *formatUi;
    // Reached for a type with no output format, or one whose format name matches no part's Name.
    throw TUiError("No destination page for the type \"" + destType + "\"");
}

} // namespace tabulex::ui
