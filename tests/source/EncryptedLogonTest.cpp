// The logon paths of an encrypted Access file: the session file's enciphered password and the
// logon dialog, whose failure carries the database layer's message.

#include "db/DbConnection.h"
#include "platform/IniFile.h"
#include "source/DBLogon.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(EncryptedLogon, EveryLogonPathTakesThePasswordAndGivesTheSameMessage) {
    if (!std::filesystem::exists(Fixture("encrypted")))
        GTEST_SKIP() << "the shared Access fixtures are not at " << FixturesDir();
    test::TTempDir dir;
    const std::string db = Fixture("encrypted/office-agile-4.4.accdb").string();
    TAccessDBLogonOption option;
    option.Database = db;
    option.Password = "password";
    TIniFile file((dir / "s.uld").string());
    option.SaveToIni(file, "SourceDB");
    file.Save();
    TDBLogon fromFile;
    EXPECT_TRUE(fromFile.ConnectFromSessionFile((dir / "s.uld").string(), "SourceDB"));
    EXPECT_TRUE(fromFile.Connection().Connected());

    TDBLogon byDialog;
    byDialog.Option().Database = db;
    byDialog.Option().Password = "Password";
    try {
        byDialog.ConnectFromDialog();
        ADD_FAILURE() << "a wrong password opened the database";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "The password for the Access database \"" + db +
                                                 "\" is not correct.  Please close Access file \"" +
                                                 db + "\" if it opened in other program.");
    }
}

} // namespace
} // namespace tabulex::test
