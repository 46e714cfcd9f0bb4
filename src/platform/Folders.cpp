#include "platform/Folders.h"

#include <cstdlib>

// Interim stand-in until the folders unit lands.
namespace tabulex {

std::filesystem::path DocumentsFolder() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / "Documents";
}

} // namespace tabulex
