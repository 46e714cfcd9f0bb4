#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// ctest runs each test in a process of its own, several at once. A settings folder per
// process keeps one test's recent lists and logons from showing up in another's.
std::filesystem::path OwnSettingsFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tabulex-settings-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const std::filesystem::path settings = OwnSettingsFolder();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!settings.empty())
        std::filesystem::remove_all(settings, ignored);
    return result;
}
