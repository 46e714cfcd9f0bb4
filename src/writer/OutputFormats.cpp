#include "writer/OutputFormat.h"

#include <algorithm>

namespace tabulex {

// Each format's folder defines its descriptor; adding a format adds its line here.
const TOutputFormat& TxtFormat();
const TOutputFormat& ExcelFormat();
const TOutputFormat& XmlFormat();
const TOutputFormat& JsonFormat();
const TOutputFormat& HtmlFormat();
const TOutputFormat& SqlFormat();

std::span<const TOutputFormat* const> OutputFormats() {
    static const TOutputFormat* const formats[] = {&TxtFormat(),  &ExcelFormat(), &XmlFormat(),
                                                   &JsonFormat(), &HtmlFormat(),  &SqlFormat()};
    return formats;
}

const TOutputFormat* FindOutputFormat(std::string_view destType) {
    for (const TOutputFormat* format : OutputFormats())
        if (std::ranges::find(format->DestTypes, destType) != format->DestTypes.end())
            return format;
    return nullptr;
}

} // namespace tabulex
