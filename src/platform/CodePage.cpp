#include "platform/CodePage.h"

#include <iconv.h>
#include <stdexcept>

// Interim implementation; the platform unit replaces it.
namespace tabulex {

namespace {
std::string& AnsiName() {
    static std::string name = "CP1252";
    return name;
}
} // namespace

const std::string& AnsiCodePage() {
    return AnsiName();
}
void SetAnsiCodePage(const std::string& name) {
    AnsiName() = name;
}
std::string DefaultCodePageForLanguage(std::string_view) {
    return "CP1252";
}

TCodePageConverter::TCodePageConverter(const std::string& codePage) : FCodePage(codePage) {
    FToPage = iconv_open(codePage.c_str(), "UTF-8");
    if (FToPage == reinterpret_cast<void*>(-1))
        throw std::runtime_error("Unknown code page " + codePage);
}

TCodePageConverter::~TCodePageConverter() {
    if (FToPage != reinterpret_cast<void*>(-1) && FToPage)
        iconv_close(static_cast<iconv_t>(FToPage));
}

void TCodePageConverter::FromUtf8(std::string_view utf8, std::string& out) {
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char buffer[4096];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(static_cast<iconv_t>(FToPage), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++FUnmappable;
            // Skip the whole UTF-8 sequence that could not be converted.
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
}

std::string TCodePageConverter::ToUtf8(std::string_view bytes) {
    return std::string(bytes);
}

} // namespace tabulex
