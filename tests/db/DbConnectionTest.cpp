/*
 * Tests TDbConnection against fixture databases. The tests cover opening password-protected and
 * unprotected files and the error text for each wrong password. They also cover listing tables,
 * views and system tables, reading saved query definitions, and choosing the code page that
 * decodes Jet3 text. Each test starts with TABULEX_NEEDS_FIXTURES.
 */
#include "db/DbConnection.h"

#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbTestUtil.h"
#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbFile.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::Fixture;

// Returns an empty string when Open succeeds, and otherwise the error text, after checking that
// the failed open left the connection disconnected.
std::string OpenError(const std::string& fixture, const std::string& password) {
    TDbConnection connection;
    connection.SetDatabase(Fixture(fixture).string());
    connection.SetPassword(password);
    try {
        connection.Open();
        return {};
    } catch (const EDbError& error) {
        EXPECT_FALSE(connection.Connected());
        return error.what();
    }
}

// Errors are not caught here, so a failed open or query fails the calling test.
std::int64_t CountRows(const std::string& fixture, const std::string& password) {
    TDbConnection connection;
    connection.SetDatabase(Fixture(fixture).string());
    connection.SetPassword(password);
    connection.Open();
    TDbQuery query(connection);
    query.SetSql("SELECT * FROM Table1");
    query.Open();
    return query.RecordCount();
}

TEST(DbConnection, OpensAPasswordProtectedJet4DatabaseOnlyWithItsPassword) {
    TABULEX_NEEDS_FIXTURES();
    for (const char* file :
         {"password/V2000_with-password.mdb", "password/V2003_with-password.mdb"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(CountRows(file, "password"), 3);
        // A password differing only in letter case is refused.
        EXPECT_NE(OpenError(file, "Password").find("password"), std::string::npos);
        EXPECT_NE(OpenError(file, "wrong").find("is not correct"), std::string::npos);
        EXPECT_NE(OpenError(file, "").find("protected by a password"), std::string::npos);
        TDbConnection connection;
        connection.SetDatabase(Fixture(file).string());
        // With no password set at all, Open throws EDbWrongPassword.
        EXPECT_THROW(connection.Open(), EDbWrongPassword);
    }
}

TEST(DbConnection, OpensDatabasesWithoutPasswordWhateverIsGiven) {
    TABULEX_NEEDS_FIXTURES();
    // Files without a password open whatever password is given, including none.
    EXPECT_EQ(CountRows("password/V2003_no-password.mdb", "anything"), 3);
    EXPECT_EQ(CountRows("password/V1997_no-password.mdb", ""), 2);
    EXPECT_EQ(CountRows("password/V2010_no-password.accdb", "password"), 3);
}

TEST(DbConnection, ListsTablesViewsAndSystemTables) {
    TABULEX_NEEDS_FIXTURES();
    TDbConnection connection;
    EXPECT_FALSE(connection.Connected());
    // Before Open, Tables returns an empty list instead of throwing.
    EXPECT_TRUE(connection.Tables().empty());
    connection.SetDatabase(Fixture("V2010/complex.accdb").string());
    connection.SetUserName("Admin");
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Tables(), std::vector<std::string>{"Table1"});
    EXPECT_TRUE(connection.Views().empty());
    EXPECT_TRUE(connection.Warnings().empty());
    const auto system = connection.SystemTables();
    EXPECT_NE(std::find(system.begin(), system.end(), "MSysObjects"), system.end());
    EXPECT_EQ(connection.FormatName(), "ACE14 (Access 2010)");
    EXPECT_EQ(connection.UserName(), "Admin");
    // System tables can be queried too.
    TDbQuery query(connection);
    query.SetSql("SELECT count(*) FROM MSysObjects WHERE Name = 'Table1' AND Type = 1");
    query.Open();
    EXPECT_EQ(query.AsText(0), "1");
    // Close clears both the connected state and the table list.
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(connection.Tables().empty());
}

TEST(DbConnection, ReadsTheRowsOfSavedQueryDefinitions) {
    TABULEX_NEEDS_FIXTURES();
    // No fixture holds a saved query; the definitions table is read all the same.
    for (const std::string& fixture : dbtest::ReadableFixtures()) {
        // The file is opened directly with default options, without a TDbConnection; every row
        // returned must belong to a query object in the catalog.
        auto file = TMdbFile::Open(Fixture(fixture).string(), {});
        const auto rows = ReadQueryDefRows(*file);
        for (const auto& [id, parts] : rows) {
            const TMdbObject* object = file->Catalog().FindById(id);
            ASSERT_TRUE(object) << fixture;
            EXPECT_TRUE(object->IsQuery());
            for (const TQueryDefRow& part : parts)
                EXPECT_EQ(part.ObjectId, id);
        }
    }
}

// Jet3 text is in the file's code page; the connection's code page stands in when the file
// names none.
TEST(DbConnection, DecodesJet3TextInTheFilesCodePage) {
    TABULEX_NEEDS_FIXTURES();
    std::string image = test::ReadBytes(Fixture("V1997/test.mdb"));
    // The fixture is patched in memory and opened with OpenImage, so the file on disk stays
    // unchanged.
    const std::size_t text = image.find("hijklmnop");
    ASSERT_NE(text, std::string::npos);
    // One byte above 0x7F is written, so the result depends on which code page decodes it.
    image[text] = static_cast<char>(0xE9);
    TDbConnection connection;
    // SetCodePage only applies when the file declares no code page, so the first read uses the
    // file's own.
    connection.SetCodePage("CP1251");
    connection.OpenImage(image, "jet3.mdb");
    TDbQuery query(connection);
    query.SetSql("SELECT B FROM Table1 WHERE A = 'abcdefg'");
    query.Open();
    EXPECT_EQ(query.AsText(0), "\xC3\xA9ijklmnop"); // the file says 1252: é
    // Without a code page in the header (0x3C, under the header's RC4 mask) 1251 applies.
    image[0x3C] = static_cast<char>(image[0x3C] ^ 0xE4);
    image[0x3D] = static_cast<char>(image[0x3D] ^ 0x04);
    // The same connection reopens the altered image; the same byte now decodes through the
    // connection's code page and gives a different result.
    connection.OpenImage(image, "jet3.mdb");
    TDbQuery cyrillic(connection);
    cyrillic.SetSql("SELECT B FROM Table1 WHERE A = 'abcdefg'");
    cyrillic.Open();
    EXPECT_EQ(cyrillic.AsText(0), "\xD0\xB9ijklmnop"); // й
}

// A file made on a Chinese system that still declares 1252: the code page the user names
// in the configuration wins.
TEST(DbConnection, CodePageTheUserNamesWinsOverTheFilesOwn) {
    TABULEX_NEEDS_FIXTURES();
    std::string image = test::ReadBytes(Fixture("V1997/test.mdb"));
    const std::size_t text = image.find("hijklmnop");
    ASSERT_NE(text, std::string::npos);
    // Four bytes replace "hijk", so the value ends in "lmnop".
    image.replace(text, 4, "\xB1\xE0\xC2\xEB"); // GBK for 编码
    TDbConnection connection;
    // SetCodePageOverride applies even though the file declares a code page, as the expected value
    // shows.
    connection.SetCodePageOverride("CP936");
    connection.OpenImage(image, "jet3.mdb");
    TDbQuery query(connection);
    query.SetSql("SELECT B FROM Table1 WHERE A = 'abcdefg'");
    query.Open();
    EXPECT_EQ(query.AsText(0), "\xE7\xBC\x96\xE7\xA0\x81lmnop");
}

} // namespace
} // namespace tabulex
