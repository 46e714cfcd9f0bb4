// Session files come from anywhere: reading any bytes as an INI document, and writing the
// document back, must never crash.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        tabulex::TIniFile file = tabulex::TIniFile::FromBytes(bytes);
        for (const std::string& section : file.Sections())
            for (const std::string& key : file.Keys(section))
                file.ReadString(section, key);
        file.ReadInteger("Unload", "ErrorsToAllow", 50);
        (void)file.Text();
    } catch (const std::exception&) {
    }
    return 0;
}
