/*
 * Tests how folders are found under the XDG rules. An absolute XDG_DATA_HOME or XDG_CONFIG_HOME
 * wins, and a relative one falls back to a HOME-based default. Each of these folders ends in
 * "Tabulex". The documents folder comes from XDG_DOCUMENTS_DIR, then from user-dirs.dirs with
 * $HOME expanded, then HOME/Documents. EnsureFolder creates missing parents or throws a message
 * naming the folder.
 */
#include "platform/Folders.h"

#include "platform/TestEnv.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tabulex {
namespace {

using test::TScopedEnv;
using test::TTempDir;

TEST(FoldersTest, XdgVariablesWinAndRelativeOnesAreIgnored) {
    TScopedEnv home("HOME", "/home/someone");
    TScopedEnv data("XDG_DATA_HOME", "/data");
    // Relative, so it is ignored in favour of HOME/.config.
    TScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(ApplicationDataFolder(), "/data/Tabulex");
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config/Tabulex");
    // With std::nullopt the variable is unset, so the data folder falls back to HOME/.local/share.
    TScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(ApplicationDataFolder(), "/home/someone/.local/share/Tabulex");
}

TEST(FoldersTest, DocumentsFolderComesFromTheEnvironmentThenUserDirsThenHome) {
    TTempDir dir;
    TScopedEnv home("HOME", dir.Path().string());
    // Unset, so user-dirs.dirs is looked for under HOME/.config.
    TScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    TScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    // Neither the variable nor the file exists yet, so the result is HOME/Documents.
    EXPECT_EQ(DocumentsFolder(), dir / "Documents");

    std::filesystem::create_directories(dir / ".config");
    // Only the XDG_DOCUMENTS_DIR entry counts, and $HOME in it is replaced by HOME.
    test::WriteBytes(dir / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(), dir / "Dokumente");

    TScopedEnv set("XDG_DOCUMENTS_DIR", "/srv/docs");
    EXPECT_EQ(DocumentsFolder(), "/srv/docs");
    // DocumentsFolder only computes the path.
    EXPECT_FALSE(std::filesystem::exists(dir / "Dokumente")); // nothing is created
}

TEST(FoldersTest, EnsureFolderCreatesParentsOrThrowsNamingTheFolder) {
    TTempDir dir;
    EnsureFolder(dir / "a/b/c");
    struct stat info {};
    ::stat((dir / "a/b").c_str(), &info);
    // The parent folders that EnsureFolder creates get mode 0700 too, not only the last folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EnsureFolder(dir / "a/b/c"); // existing: fine

    test::WriteBytes(dir / "file", "x");
    try {
        // A regular file sits where the parent folder should be, so creation fails.
        EnsureFolder(dir / "file/sub");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create \"" + (dir / "file/sub").string() + "\"");
    }
}

} // namespace
} // namespace tabulex
