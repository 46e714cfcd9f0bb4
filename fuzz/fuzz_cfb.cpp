// Opens a fuzzed compound file (the container of XLS workbooks), lists the root, reads every
// stream and copies everything into a new file. Damage must end in std::runtime_error; crashes,
// hangs, sanitizer reports and huge allocations are bugs.
#include "workbook/xls/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path TempPath(const char* suffix) {
    return std::filesystem::temp_directory_path() /
           ("fuzz_cfb-" + std::to_string(::getpid()) + suffix);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path input = TempPath(".in");
    static const std::filesystem::path output = TempPath(".out");
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    try {
        tabulex::TCompoundFileReader reader(input);
        (void)reader.RootClassId();
        std::string chunk(1 << 16, '\0');
        for (const std::string& name : reader.RootNames()) {
            auto stream = reader.OpenStream(name);
            if (!stream)
                continue;
            for (std::uint64_t at = 0; at < stream->Size(); at += chunk.size()) {
                std::size_t length = static_cast<std::size_t>(
                    std::min<std::uint64_t>(stream->Size() - at, chunk.size()));
                stream->ReadAt(at, length, chunk.data());
            }
        }
        tabulex::TCompoundFileWriter writer(output);
        reader.CopyEntries(writer, {"Workbook"});
        writer.Close();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
