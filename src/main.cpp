#include "app/Tabulex.h"
#include "platform/Display.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

//! Without parameters the program is the desktop application. Its windows live in a program
//! of their own beside this one, so that command-line runs never load the widget toolkit
//! (nor need a display). Returns only when that program cannot be started.
void StartDesktop(char** argv) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return;
    const std::filesystem::path desktop = self.parent_path() / "tabulex-desktop";
    if (::access(desktop.c_str(), X_OK) != 0)
        return;
    argv[0] = const_cast<char*>(desktop.c_str());
    ::execv(desktop.c_str(), argv);
}

} // namespace

int main(int argc, char** argv) {
    if (argc <= 1 && tabulex::HasDisplay())
        StartDesktop(argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tabulex::TTabulex application;
    return application.Run(arguments);
}
