/*
 * Tests how a query result is traced back to one editable table and how typed cell texts become an
 * UPDATE statement. Each test builds a new Access file in a temporary directory and runs a script
 * that creates Items with a primary key, Codes with only a unique index, and Loose with no key.
 * RowEditTarget inspects a SELECT against this schema, and RowUpdateStatement turns a TRowEdit of
 * key values and cells into SQL or throws.
 */
#include "db/DbRowEdit.h"

#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::TTempDir;

constexpr const char* kScript = R"(
CREATE TABLE Items (Id COUNTER, Name TEXT(50), Price DOUBLE, Sold DATETIME, Done YESNO,
                    Picture LONGBINARY, CONSTRAINT pk PRIMARY KEY (Id));
CREATE TABLE Codes (Code TEXT(10) NOT NULL, Label TEXT(50));
CREATE UNIQUE INDEX ux_Code ON Codes (Code);
CREATE TABLE Loose (Name TEXT(50));
INSERT INTO Items (Name, Price) VALUES ('pen', 1.5);
)";

class DbRowEdit : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = (FDir.Path() / "edit.mdb").string();
        TAccessCreator::Create(path, "Admin", "");
        FConnection.SetDatabase(path);
        FConnection.Open();
        TDbScript script(FConnection);
        script.SetSql(kScript);
        script.Execute();
    }
    // FDir is declared before FConnection, so the connection is destroyed first and the file is
    // closed before the directory goes.
    TTempDir FDir;
    TDbConnection FConnection;
};

TEST_F(DbRowEdit, FindsTheTableAndTheKeyOfAResult) {
    // Columns holds the source column name for each result column and "" for a computed one. Key
    // lists the result positions of the key columns, here Id at position 2.
    const TRowEditTarget items =
        RowEditTarget(FConnection, "SELECT Name, Price + 1, Id FROM Items");
    ASSERT_TRUE(items.Editable()) << items.Reason;
    EXPECT_EQ(items.Table, "Items");
    EXPECT_EQ(items.Columns, (std::vector<std::string>{"Name", "", "Id"}));
    EXPECT_EQ(items.Key, std::vector<int>{2});
    EXPECT_TRUE(items.EditableColumn(0));
    // A computed column and a binary column are both read-only.
    EXPECT_FALSE(items.EditableColumn(1)) << "a computed column";
    EXPECT_FALSE(RowEditTarget(FConnection, "SELECT * FROM Items").EditableColumn(5))
        << "a binary column";

    // Without a primary key, a unique index finds the row.
    const TRowEditTarget codes = RowEditTarget(FConnection, "SELECT * FROM Codes");
    ASSERT_TRUE(codes.Editable()) << codes.Reason;
    EXPECT_EQ(codes.Key, std::vector<int>{0});
}

TEST_F(DbRowEdit, SaysWhyAResultCannotBeEdited) {
    const struct {
        const char* Sql;
        const char* Reason;
    } cases[] = {
        {"SELECT Name FROM Items", "does not hold the primary key of \"Items\""},
        {"SELECT * FROM Loose", "does not hold the primary key of \"Loose\""},
        {"SELECT i.Id, c.Code FROM Items i, Codes c", "more than one table"},
        {"SELECT 1 + 1", "from no table"},
    };
    for (const auto& c : cases) {
        const TRowEditTarget target = RowEditTarget(FConnection, c.Sql);
        EXPECT_FALSE(target.Editable()) << c.Sql;
        EXPECT_NE(target.Reason.find(c.Reason), std::string::npos)
            << c.Sql << ": " << target.Reason;
    }
}

TEST_F(DbRowEdit, TypedTextsBecomeLiteralsOfTheColumnsType) {
    const TRowEditTarget target = RowEditTarget(FConnection, "SELECT * FROM Items");
    ASSERT_TRUE(target.Editable());
    TRowEdit edit;
    edit.KeyValues = {"1"};
    // Cells pair result positions with typed text. The quote is doubled, the date gains seconds
    // and # marks, yes becomes True and the number passes unchanged.
    edit.Cells = {{1, "it's"}, {2, "-2.5e3"}, {3, "2024-02-29 13:45"}, {4, "yes"}};
    EXPECT_EQ(RowUpdateStatement(target, edit),
              "UPDATE [Items] SET [Name] = 'it''s', [Price] = -2.5e3, "
              "[Sold] = #2024-02-29 13:45:00#, [Done] = True WHERE [Id] = 1");
    // Empty text writes Null, whatever the column type.
    edit.Cells = {{1, ""}, {2, ""}};
    EXPECT_EQ(RowUpdateStatement(target, edit),
              "UPDATE [Items] SET [Name] = Null, [Price] = Null WHERE [Id] = 1");
}

// Each text must parse as a value of its column, so SQL fragments are refused with a message
// naming the column. A binary column cannot be set at all.
TEST_F(DbRowEdit, RefusesTextsThatAreNoValueOfTheColumn) {
    const TRowEditTarget target = RowEditTarget(FConnection, "SELECT * FROM Items");
    const struct {
        int Column;
        const char* Text;
        const char* Message;
    } cases[] = {
        {2, "1; DROP TABLE Items", "\"1; DROP TABLE Items\" is not a number for column Price."},
        {2, "1 OR 1=1", "is not a number"},
        {3, "#2024-01-01# OR 1=1", "is not a date for column Sold."},
        {4, "maybe", "is not Yes or No for column Done."},
        {5, "00FF", "cannot be changed"},
    };
    for (const auto& c : cases) {
        TRowEdit edit;
        edit.KeyValues = {"1"};
        edit.Cells = {{c.Column, c.Text}};
        try {
            RowUpdateStatement(target, edit);
            ADD_FAILURE() << c.Text << " was accepted";
        } catch (const EDbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
    // Key values are checked the same way as cells.
    TRowEdit badKey;
    badKey.KeyValues = {"1 OR 1=1"};
    badKey.Cells = {{1, "x"}};
    EXPECT_THROW(RowUpdateStatement(target, badKey), EDbError);
}

} // namespace
} // namespace tabulex
