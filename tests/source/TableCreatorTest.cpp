#include "source/TableCreator.h"

#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "dialect/ColumnTypeMap.h"
#include "source/SourceError.h"
#include "source/UniSqlExecutor.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::TTempDir;

// A new table as the Create Table dialog describes it.
TTableInfo Orders() {
    TTableInfo info;
    info.TableName = "Order Lines";
    struct TColumn {
        const char* Name;
        const char* Type;
        bool NotNull;
        bool Key;
    };
    const TColumn columns[] = {
        {"OrderId", "Integer", true, true},     {"LineNo", "Integer", true, true},
        {"Product", "Text(255)", false, false}, {"Shipped", "Date/Time", false, false},
        {"Paid", "Yes/No", false, false},       {"Picture", "OLE Object", false, false},
        {"Code", "Text(255)", false, false},
    };
    // Two long names that are the same once cut to Access's 64 characters.
    const std::string longA = std::string(64, 'n') + "_first";
    const std::string longB = std::string(64, 'n') + "_second";
    std::vector<TColumn> all(std::begin(columns), std::end(columns));
    all.push_back({longA.c_str(), "Memo", true, false});
    all.push_back({longB.c_str(), "Number", false, false});
    for (const auto& c : all) {
        info.ColumnNames.push_back(c.Name);
        info.ColumnTypes.Set(c.Name, c.Type);
        info.Nullables.Set(c.Name, c.NotNull ? "False" : "True");
        if (c.Key)
            info.PrimaryKeys.Set(c.Name, "True");
    }
    info.IndexColumns.Set("ux Code", "Code");
    info.IndexKinds.Set("ux Code", "UNIQUE");
    info.IndexColumns.Set("ix.Product", "Product, Shipped");
    info.IndexKinds.Set("ix.Product", "NON_UNIQUE");
    info.IndexColumns.Set("ixOrder", "OrderId,Product");
    info.IndexKinds.Set("ixOrder", "NON_UNIQUE");
    return info;
}

TEST(AccessTableCreator, BuildsTheCreateAndIndexStatementsAccessRuns) {
    TAccessTableCreator creator;
    creator.Build(Orders());
    EXPECT_EQ(creator.CreateStatement(),
              "create table [Order Lines] (\n"
              "OrderId Integer not null ,\n"
              "LineNo Integer not null ,\n"
              "Product Text(255),\n"
              "Shipped DateTime,\n"
              "Paid YESNO,\n"
              "Picture LONGBINARY,\n"
              "Code Text(255) not null ,\n" +
                  std::string(64, 'n') + " Memo not null ,\n" + std::string(62, 'n') +
                  "_2 Number,\n"
                  "CONSTRAINT pk_OrderLines PRIMARY KEY(OrderId,LineNo)\n"
                  ")");
    // The index over a key column is left to the primary key.
    EXPECT_EQ(creator.IndexStatements(),
              (std::vector<std::string>{
                  "create unique index uxCode on [Order Lines] ([Code])",
                  "create index ix_Product on [Order Lines] ([Product],[Shipped])"}));
}

TEST(AccessTableCreator, CreatesTheTableAndItsIndexesInTheDatabase) {
    TTempDir dir;
    const std::string path = (dir.Path() / "orders.mdb").string();
    TAccessCreator::Create(path, "Admin", "");
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    TUniSqlExecutor executor;
    executor.SetConnection(&connection);
    TAccessTableCreator creator;
    ASSERT_TRUE(creator.Create(Orders(), executor));
    EXPECT_EQ(connection.Tables(), std::vector<std::string>{"Order Lines"});
    connection.Close();

    const auto file = TMdbFile::Open(path, {});
    std::vector<std::string> indexes;
    for (const auto& index : file->Table("Order Lines")->Indexes())
        indexes.push_back(index.Name + (index.Primary ? " primary" : "") +
                          (index.Unique ? " unique" : ""));
    EXPECT_EQ(indexes, (std::vector<std::string>{"pk_OrderLines primary unique", "uxCode unique",
                                                 "ix_Product"}));
    if (const auto tool = dbtest::AccessCheck(); !tool.empty()) {
        const auto check = dbtest::RunCommand(tool + " " + test::ShellQuote(path) + " 2>&1");
        EXPECT_EQ(check.Status, 0) << check.Output;
    }
}

TEST(AccessTableCreator, NamesAreCheckedAndCleanedAsTheDialogNeeds) {
    TAccessTableCreator creator;
    EXPECT_EQ(creator.NameProblem("Orders", "Table Name", 255), "");
    EXPECT_EQ(creator.NameProblem(std::string(65, 'x'), "Field Name", 64),
              "Field Name length can not > 64.");
    EXPECT_EQ(creator.NameProblem("a(b)-c", "Index Name", 64),
              "Index Name can not contain char \" ( ) -  \".");
    EXPECT_EQ(creator.CleanName(" [Order Details].Unit Price ", true), "Unit_Price");
    EXPECT_EQ(creator.CleanName("Sales (2024) \xEF\xBC\x88"
                                "EU\xEF\xBC\x89",
                                false),
              "Sales_2024__EU_");
    EXPECT_EQ(creator.CleanName(std::string(70, 'n'), true), std::string(64, 'n'));
    EXPECT_EQ(creator.SqlType("AutoNumber"), "Counter");
    EXPECT_EQ(creator.DataTypes.size(), 12u);
}

TEST(ColumnTypeMap, GivesEachDialectsTypeForAGenericType) {
    struct TCase {
        const char* Dialect;
        const char* Generic;
        const char* Type;
    };
    const TCase cases[] = {
        {"Access", "boolean", "yesno"},
        {"Access", "LARGEINT", "number"},
        {"SQL Server", "guid", "uniqueidentifier"},
        {"Oracle", "memo", "clob"},
        {"MySQL", "blob", "longblob"},
        {"DB2", "bytes", "graphic(127)"},
        {"PostgreSQL", "float", "numeric"},
        {"SQLite", "widestring", "vargraphic(255)"},
        {"DBF", "time", "datetime"},
        {"Access", "guid", "text(255)"},
        {"Postgres", "no such type", "varchar(255)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TColumnTypeMap(c.Dialect).TypeFor(c.Generic), c.Type)
            << c.Dialect << " " << c.Generic;
    EXPECT_EQ(TColumnTypeMap("Unknown").TypeFor("string"), "");
}

TEST(TableCreator, ADatabaseTypeWithoutACreatorIsASourceErrorTheUserCanRead) {
    try {
        NewTableCreator("Paradox");
        ADD_FAILURE() << "no error";
    } catch (const ESourceError& e) {
        EXPECT_STREQ(e.what(),
                     "Can not find class type: UParadoxTableCreator.TParadoxTableCreator");
    }
    TTableCreator bare;
    EXPECT_THROW(bare.Build(Orders()), ESourceError);
}

} // namespace
} // namespace tabulex
