#pragma once

#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace tabulex::test {

//! A crontab command over the scratch file dir/crontab.txt that behaves as "crontab -l"
//! and "crontab -" do; a user without a crontab gets "no crontab for".
inline std::string FakeCrontab(const TTempDir& dir) {
    const std::filesystem::path command = dir / "fake-crontab";
    const std::string file = ShellQuote((dir / "crontab.txt").string());
    WriteBytes(command, "#!/bin/sh\ncase \"$1\" in\n"
                        "-l) [ -f " +
                            file +
                            " ] || { echo 'no crontab for tester' >&2; exit 1; }\n"
                            "    cat " +
                            file +
                            ";;\n"
                            "-) cat > " +
                            file +
                            ";;\n"
                            "*) exit 2;;\nesac\n");
    std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    return command.string();
}

} // namespace tabulex::test
