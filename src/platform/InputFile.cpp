#include "platform/InputFile.h"

#include "platform/Strings.h"

#include <sys/stat.h>

namespace tabulex {

std::string InputFileProblem(const std::string& path) {
    struct stat info {};
    // stat does not open the file, so a named pipe without writer cannot block the run.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const std::string name = "\"" + EscapeControls(path, false) + "\"";
    if (!S_ISREG(info.st_mode))
        return name + " is not a regular file.";
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputFileBytes)
        return name + " is larger than " + std::to_string(kMaxInputFileBytes >> 20) + " MiB.";
    return {};
}

} // namespace tabulex
