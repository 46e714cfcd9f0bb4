#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulex::test {

//! The shared Access fixtures; TABULEX_FIXTURES overrides the built-in location.
inline std::filesystem::path FixturesDir() {
    if (const char* dir = std::getenv("TABULEX_FIXTURES"); dir && *dir)
        return dir;
    return TABULEX_FIXTURES_DIR;
}

inline std::filesystem::path Fixture(const std::string& relative) {
    return FixturesDir() / relative;
}

//! The build's own small database (tests/data/test-tables.sql): Table1 with a column of most
//! scalar types and two rows, the wide Table2, and the empty Table3 and Table4.
#ifdef TABULEX_TEST_TABLES
inline std::filesystem::path TestTables() {
    return TABULEX_TEST_TABLES;
}
#endif

//! The real Access files made by others are not part of the project: a clone of it alone has
//! none, and the tests that read them skip.
inline bool HaveFixtures() {
    std::error_code error;
    return std::filesystem::is_directory(FixturesDir(), error);
}

inline constexpr const char* kNoFixtures =
    "needs the real Access files (set TABULEX_FIXTURES to the folder of shared/fixtures/access)";

} // namespace tabulex::test

//! Skips the current test when the real Access files are absent; use it first in a test body or
//! in a fixture's SetUp.
#define TABULEX_NEEDS_FIXTURES()                                                                   \
    do {                                                                                           \
        if (!::tabulex::test::HaveFixtures())                                                      \
            GTEST_SKIP() << ::tabulex::test::kNoFixtures;                                          \
    } while (false)

//! The same for a Qt Test function.
#define TABULEX_UI_NEEDS_FIXTURES()                                                                \
    do {                                                                                           \
        if (!::tabulex::test::HaveFixtures())                                                      \
            QSKIP(::tabulex::test::kNoFixtures);                                                   \
    } while (false)

namespace tabulex::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

//! Single-quotes an argument for /bin/sh.
//! Runs body in a child process and gives the signal that ended the child: 0 when it ran to
//! its end, -1 when no child could be made.
inline int SignalEnding(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

//! How a shell command ended and what it printed.
struct TCommandResult {
    int Status = -1;
    std::string Output;
};

//! Runs a shell command; Output holds what it printed on stdout.
inline TCommandResult RunCommand(const std::string& command) {
    TCommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.Output.append(buffer, n);
    int status = ::pclose(pipe);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

//! A fresh empty folder under the system temporary folder, removed with the object.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tabulex-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

} // namespace tabulex::test
