#include "platform/SettingsStore.h"

#include "platform/TestEnv.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;

unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(SettingsStoreTest, AWidenedFileIsNarrowedWhenWritten) {
    TTempDir dir;
    auto file = dir / "registry.ini";
    test::WriteBytes(file, "[Software\\Norvane\\Tabulex]\r\nNotShowLaunch=0\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    TSettingsStore store(file);
    store.WriteString(kAppKeyPath, "NotShowLaunch", "-1");
    EXPECT_EQ(Mode(file), 0600u);
}

TEST(SettingsStoreTest, WritesAtOnceWithPrivateModesAndReadsBack) {
    TTempDir dir;
    auto file = dir / "config/Tabulex/registry.ini";
    TSettingsStore store(file);
    EXPECT_EQ(store.ReadString(kAppKeyPath, "NotShowLaunch", "dflt"), "dflt");
    EXPECT_FALSE(std::filesystem::exists(file)); // reading creates nothing

    store.WriteString(kAppKeyPath, "NotShowLaunch", "-1");
    store.WriteInteger("software\\norvane\\TABULEX\\", "CheckUpdateDate", 20240131);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
    EXPECT_EQ(ReadBytes(file),
              "[Software\\Norvane\\Tabulex]\r\nNotShowLaunch=-1\r\nCheckUpdateDate=20240131\r\n");

    TSettingsStore other(file);
    EXPECT_EQ(other.ReadInteger(kAppKeyPath, "checkupdatedate"), 20240131);
    EXPECT_EQ(other.ValueNames(kAppKeyPath),
              (std::vector<std::string>{"NotShowLaunch", "CheckUpdateDate"}));
}

TEST(SettingsStoreTest, SubKeysAndDeleteKeyCoverTheWholeSubtreeOnly) {
    TTempDir dir;
    TSettingsStore store(dir / "registry.ini");
    store.WriteString("Software\\Norvane\\AccessList\\c://db/a.mdb", "User", "admin");
    store.WriteString("Software\\Norvane\\AccessList\\B.mdb\\Deep", "X", "1");
    store.WriteString("Software\\Norvane\\AccessList", "LastServer", "a");
    store.WriteString("Software\\Norvane\\AccessListOld", "Y", "2");
    store.CreateKey("Software\\Norvane\\AccessList\\LastTime");

    EXPECT_EQ(store.SubKeys("software\\norvane\\accesslist"),
              (std::vector<std::string>{"B.mdb", "c://db/a.mdb", "LastTime"}));
    EXPECT_EQ(store.SubKeys("Software"), (std::vector<std::string>{"Norvane"}));
    EXPECT_TRUE(store.KeyExists("Software\\Norvane")); // exists through its subkeys
    EXPECT_TRUE(store.KeyExists("Software\\Norvane\\AccessList\\LastTime"));

    store.DeleteKey("Software\\Norvane\\AccessList");
    EXPECT_FALSE(store.KeyExists("Software\\Norvane\\AccessList"));
    EXPECT_FALSE(store.KeyExists("Software\\Norvane\\AccessList\\B.mdb\\Deep"));
    EXPECT_EQ(store.ReadString("Software\\Norvane\\AccessListOld", "Y"), "2");

    store.DeleteValue("Software\\Norvane\\AccessListOld", "y");
    EXPECT_FALSE(store.ValueExists("Software\\Norvane\\AccessListOld", "Y"));
    EXPECT_TRUE(store.KeyExists("Software\\Norvane\\AccessListOld"));
}

TEST(SettingsStoreTest, EveryChangeReplacesTheFileAndSeesOtherWriters) {
    TTempDir dir;
    auto file = dir / "registry.ini";
    TSettingsStore first(file);
    TSettingsStore second(file);
    first.WriteString("K", "a", "1");
    struct stat before {};
    ::stat(file.c_str(), &before);
    second.WriteString("K", "b", "2"); // rereads the file first, so "a" survives
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(first.ReadString("K", "a"), "1");
    EXPECT_EQ(first.ReadString("K", "b"), "2");
    std::set<std::string> names; // no temporary file is left behind
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"registry.ini", "registry.ini.lock"}));
    EXPECT_THROW(first.WriteString("K", "c", "two\nlines"), std::invalid_argument);
    EXPECT_EQ(ReadBytes(file), "[K]\r\na=1\r\nb=2\r\n");
}

TEST(SettingsStoreTest, AnUpdateWritesItsChangesOnceAtTheEnd) {
    TTempDir dir;
    auto file = dir / "registry.ini";
    TSettingsStore store(file);
    store.BeginUpdate();
    store.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        store.WriteString("Software\\Norvane\\Tabulex\\SqlFileList", "File" + std::to_string(i),
                          "/tmp/q" + std::to_string(i) + ".sql");
    store.EndUpdate();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.ReadString("Software\\Norvane\\Tabulex\\SqlFileList", "File9"), "/tmp/q9.sql");
    store.EndUpdate();
    EXPECT_EQ(TSettingsStore(file).ValueNames("Software\\Norvane\\Tabulex\\SqlFileList").size(),
              10u);
}

TEST(SettingsStoreTest, UpdatesOfSeveralProcessesAtOnceLoseNothing) {
    TTempDir dir;
    auto file = dir / "registry.ini";
    constexpr int kProcesses = 4, kCounts = 40;
    const std::string key = "Software\\Norvane\\Tabulex";
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TSettingsStore store(file);
            for (int i = 0; i < kCounts; ++i) {
                TSettingsUpdate update(store);
                store.WriteInteger(key, "Count", store.ReadInteger(key, "Count") + 1);
                update.Commit();
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(TSettingsStore(file).ReadInteger(key, "Count"), kProcesses * kCounts);
}

TEST(SettingsStoreTest, AFailedUpdateWritesNothing) {
    TTempDir dir;
    auto file = dir / "registry.ini";
    TSettingsStore store(file);
    store.WriteString(kAppKeyPath, "Kept", "1");
    try {
        TSettingsUpdate update(store);
        store.WriteString(kAppKeyPath, "Kept", "2");
        throw std::runtime_error("stopped half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.ReadString(kAppKeyPath, "Kept"), "1");
    store.WriteString(kAppKeyPath, "After", "3"); // the store is not left inside an update
    EXPECT_EQ(TSettingsStore(file).ReadString(kAppKeyPath, "After"), "3");
}

TEST(SettingsStoreTest, InstanceLivesInTheConfigFolder) {
    TTempDir dir;
    test::TScopedEnv env("XDG_CONFIG_HOME", dir.Path().string());
    // Instance() is fixed at first use, so only the path rule is checked here.
    EXPECT_EQ(TSettingsStore::Instance().File().filename(), "registry.ini");
    EXPECT_EQ(TSettingsStore::Instance().File().parent_path().filename(), "Tabulex");
}

} // namespace
} // namespace tabulex
