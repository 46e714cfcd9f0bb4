#include "source/DBLogon.h"

#include "db/DbConnection.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "source/PasswordCipher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tabulex::test {
namespace {

TEST(PasswordCipher, RoundTripsAndRefusesBadInput) {
    for (std::string password : {"", "p", "password", "exactly8", "a longer pass phrase ü"}) {
        std::string cipher = EncipherPassword(password);
        EXPECT_EQ(cipher.size() % 16, 0u) << password;
        EXPECT_EQ(cipher.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(DecipherPassword(cipher), password);
    }
    EXPECT_NE(EncipherPassword("password"), "password");
    EXPECT_THROW(EncipherPassword(std::string("x\0", 2)), std::runtime_error);
    try {
        DecipherPassword("zz");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
}

TEST(DBLogon, StoredLogonKeysEncodeBackslashes) {
    EXPECT_EQ(EncodeLogonKey("C:\\data\\sales.mdb"), "C://data//sales.mdb");
    EXPECT_EQ(DecodeLogonKey("C://data//sales.mdb"), "C:\\data\\sales.mdb");
    EXPECT_EQ(DecodeLogonKey("C:_$slash$_x.mdb"), "C:\\x.mdb");
}

TEST(DBLogon, PasswordsAreNeverStoredInTheClear) {
    TAccessDBLogonOption option;
    option.Database = "/data/sales.mdb";
    option.Password = "secret";
    option.SavePassword = false;
    std::string key = "Software\\Norvane\\AccessList\\test-logon";
    option.SaveToStore(key);
    EXPECT_EQ(TSettingsStore::Instance().ReadString(key, "Password"), "");
    option.SavePassword = true;
    option.SaveToStore(key);
    std::string stored = TSettingsStore::Instance().ReadString(key, "Password");
    EXPECT_NE(stored, "secret");
    TAccessDBLogonOption loaded;
    loaded.LoadFromStore(key);
    EXPECT_EQ(loaded.Password, "secret");
    EXPECT_EQ(loaded.Database, "/data/sales.mdb");

    TTempDir dir;
    TIniFile file((dir / "s.uld").string());
    option.SavePassword = false;
    option.SaveToIni(file, "SourceDB");
    EXPECT_EQ(file.ReadString("SourceDB", "Password"), EncipherPassword("secret"));
    EXPECT_EQ(option.Describe().find("secret"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(TSettingsStore::Instance().File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DBLogon, ConnectsFromTheStoreAndRefusesAWrongPassword) {
    TABULEX_NEEDS_FIXTURES();
    TDBLogon logon;
    TCommandParams params(
        {"access_database=" + Fixture("password/V2000_with-password.mdb").string(),
         "password=wrong"});
    try {
        logon.ConnectFromCommandLine(params);
        FAIL() << "a wrong password opened the database";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Can not via cmd login database ", 0), 0u);
    }
    TCommandParams right({"database=" + Fixture("password/V2000_with-password.mdb").string(),
                          "access_password=password"});
    ASSERT_TRUE(logon.ConnectFromCommandLine(right));
    logon.Option().SavePassword = true;
    logon.StoreLogon();
    std::string description = TDBLogon::LastStoredLogon();
    EXPECT_EQ(description, Fixture("password/V2000_with-password.mdb").string());

    TDBLogon again;
    EXPECT_TRUE(again.ConnectFromStore(description));
}

TEST(DBLogon, TheDialogLogonCreatesAMissingDatabaseButTheCommandLineDoesNot) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir dir;
    const std::string missing = (dir.Path() / "new.accdb").string();
    TDBLogon cmd;
    EXPECT_THROW(cmd.ConnectFromCommandLine(TCommandParams({"database=" + missing})),
                 std::exception);
    EXPECT_FALSE(std::filesystem::exists(missing));

    TDBLogon dialog;
    dialog.Option().Database = missing;
    ASSERT_TRUE(dialog.ConnectFromDialog());
    EXPECT_TRUE(std::filesystem::exists(missing));
    EXPECT_TRUE(dialog.Connection().Tables().empty());

    TDBLogon nowhere;
    const std::string folder = (dir.Path() / "no such folder").string();
    nowhere.Option().Database = folder + "/x.mdb";
    try {
        nowhere.ConnectFromDialog();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Directory \"" + folder + "\" not exists.");
    }

    TDBLogon wrong;
    wrong.Option().Database = Fixture("password/V2000_with-password.mdb").string();
    wrong.Option().Password = "wrong";
    try {
        wrong.ConnectFromDialog();
        FAIL();
    } catch (const std::exception& e) {
        const std::string suffix = "  Please close Access file \"" + wrong.Option().Database +
                                   "\" if it opened in other program.";
        const std::string message = e.what();
        ASSERT_GE(message.size(), suffix.size());
        EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    }
}

} // namespace
} // namespace tabulex::test
