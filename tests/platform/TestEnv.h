#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tabulex::test {

//! Sets (or, with nullopt, clears) an environment variable and restores it afterwards.
class TScopedEnv {
public:
    TScopedEnv(std::string name, std::optional<std::string> value) : FName(std::move(name)) {
        if (const char* old = std::getenv(FName.c_str()))
            FOld = old;
        if (value)
            ::setenv(FName.c_str(), value->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }
    ~TScopedEnv() {
        if (FOld)
            ::setenv(FName.c_str(), FOld->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

} // namespace tabulex::test
