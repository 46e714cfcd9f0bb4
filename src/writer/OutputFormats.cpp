#include "writer/OutputFormat.h"

#include <algorithm>

namespace tabulex {

#define TABULEX_OUTPUT_FORMAT(name) const TOutputFormat& name##Format();
#include "writer/OutputFormats.inc"
#undef TABULEX_OUTPUT_FORMAT

std::span<const TOutputFormat* const> OutputFormats() {
    static const TOutputFormat* const formats[] = {
#define TABULEX_OUTPUT_FORMAT(name) &name##Format(),
#include "writer/OutputFormats.inc"
#undef TABULEX_OUTPUT_FORMAT
    };
    return formats;
}

const TOutputFormat& DefaultOutputFormat() {
    return TxtFormat();
}

const TOutputFormat* FindOutputFormat(std::string_view destType) {
    for (const TOutputFormat* format : OutputFormats())
        if (std::ranges::find(format->DestTypes, destType) != format->DestTypes.end())
            return format;
    return nullptr;
}

} // namespace tabulex
