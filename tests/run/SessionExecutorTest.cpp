#include "run/SessionExecutor.h"

#include "session/ConvertSession.h"
#include "support/MemorySession.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

TMemoryTable Numbers(int first, int last) {
    TMemoryTable table{{"N"}, {}};
    for (int i = first; i <= last; ++i)
        table.Rows.push_back({std::to_string(i)});
    return table;
}

class SessionExecutor : public ::testing::Test {
protected:
    //! Writes a session file of the given keys into section [Unload] and runs it.
    bool Run(const std::string& name, const std::string& keys) {
        std::string file = (Dir / name).string();
        WriteBytes(file, "[Unload]\r\n" + keys);
        Session = Factory.SessionFromFile(file);
        Executor.SetSession(Session.get());
        Executor.SetOutputer(&Outputer);
        Executor.SetFromCommandLine(true);
        return Executor.Execute();
    }
    std::string Folder() const { return (Dir / "out").string(); }

    TTempDir Dir;
    TMemorySessionFactory Factory;
    std::unique_ptr<TConvertSession> Session;
    TConvertSessionExecutor Executor;
    TCapturingOutputer Outputer;
};

TEST_F(SessionExecutor, OneItemSessionPrintsNoPerTypeTotals) {
    Factory.Db["Orders"] = Numbers(1, 3);
    ASSERT_TRUE(Run("one.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\n"
                               "DestType=Csv\r\nSelectedItems=Orders\r\nDestFile=" +
                                   Folder() + "/o.csv\r\nEncoding=UTF-8\r\n"));
    EXPECT_THAT(Outputer.Lines, ElementsAre("Start Convert", "From Table: Orders",
                                            "To File: " + Folder() + "/o.csv",
                                            ::testing::StartsWith("3 records    Elapsed: 00:00:"),
                                            "Total Convert Records: 3", "End Convert"));
    EXPECT_EQ(ReadBytes(Folder() + "/o.csv"), "1\r\n2\r\n3\r\n");
}

TEST_F(SessionExecutor, FailedItemIsReportedAndTheRunGoesOn) {
    for (const char* name : {"T1", "T2", "T4", "T5"})
        Factory.Db[name] = Numbers(1, 2);
    ASSERT_TRUE(Run("five.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                                "DestType=CsvSet\r\nSelectedItems=T1,T2,T3,T4,T5\r\nDestFolder=" +
                                    Folder() + "\r\nEncoding=UTF-8\r\n"));
    EXPECT_THAT(
        Outputer.Lines,
        IsSupersetOf({"Convert Failed",
                      "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(2) Exception",
                      "Table not found: T3", "Total Convert Records: 8", "Total 5 tables",
                      "Converted 5 tables", "Succeeded 4 tables", "Failed (partly) 1 tables",
                      "Failed (partly) tables:", "Item on index: 2"}));
    EXPECT_EQ(Outputer.Lines.back(), "Item on index: 2");
    for (const char* name : {"T1", "T2", "T4", "T5"})
        EXPECT_EQ(ReadBytes(Folder() + "/" + name + ".csv"), "1\r\n2\r\n") << name;
    EXPECT_THAT(Executor.Grades(), ElementsAre(TConvertSessionExecutor::TGrade::Success,
                                               TConvertSessionExecutor::TGrade::Success,
                                               TConvertSessionExecutor::TGrade::Failed,
                                               TConvertSessionExecutor::TGrade::Success,
                                               TConvertSessionExecutor::TGrade::Success));
}

TEST_F(SessionExecutor, TableNamesCannotLeaveTheOutputFolder) {
    Factory.Db["../../escape"] = Numbers(1, 1);
    Factory.Db["Sales/2020"] = Numbers(1, 1);
    ASSERT_TRUE(Run("names.ula",
                    "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                    "DestType=CsvSet\r\nSelectedItems=\"../../escape\",Sales/2020\r\nDestFolder=" +
                        Folder() + "\r\n"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/Sales_2020.csv"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/____escape.csv"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 2);
}

TEST_F(SessionExecutor, StopEndsTheRunAfterTheCurrentItem) {
    for (const char* name : {"A", "B", "C", "D", "E"})
        Factory.Db[name] = Numbers(1, 50);
    Executor.Converter.Status.OnProgress = nullptr;
    int items = 0;
    Executor.Converter.ProcessMessages = [&] {
        if (Executor.Converter.Status.ConvertedCount == 10 && ++items == 2)
            Executor.Stop();
    };
    ASSERT_TRUE(Run("stop.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                                "DestType=CsvSet\r\nSelectedItems=A,B,C,D,E\r\nDestFolder=" +
                                    Folder() + "\r\n"));
    EXPECT_THAT(Outputer.Lines, IsSupersetOf({"Stopped", "Converted 2 tables",
                                              "Failed (partly) 1 tables", "DB: memory, Table: B"}));
    EXPECT_THAT(Executor.Grades(), ElementsAre(TConvertSessionExecutor::TGrade::Success,
                                               TConvertSessionExecutor::TGrade::Partly));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/C.csv"));
}

TEST_F(SessionExecutor, StopLeavesTheEarlierFileOfTheItemInProgressInPlace) {
    struct TCase {
        const char* Session;
        const char* Keys;
        const char* File;
    };
    for (const TCase& c :
         {TCase{"folder.ula", "ConvertType=TableSetToSelectFileSet\r\nDestType=CsvSet\r\n",
                "A.csv"},
          TCase{"shared.uls",
                "ConvertType=TableSetToSelectFile\r\nDestType=Csv\r\nDestFile=", "out.csv"}}) {
        Factory.Db["A"] = Numbers(1, 50);
        Factory.Db["B"] = Numbers(1, 50);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        WriteBytes(Folder() + "/" + c.File, "earlier\r\n");
        Executor.Converter.Status.OnProgress = nullptr;
        Executor.Converter.KeepEarlierFileOnStop = true;
        Executor.Converter.ProcessMessages = [&] {
            if (Executor.Converter.Status.ConvertedCount == 10)
                Executor.Stop();
        };
        std::string keys = c.Keys;
        keys += keys.ends_with("DestFile=") ? Folder() + "/out.csv\r\n"
                                            : "DestFolder=" + Folder() + "\r\n";
        ASSERT_TRUE(Run(c.Session, keys + "SourceType=TableSet\r\nSelectedItems=A,B\r\n"));
        EXPECT_EQ(ReadBytes(Folder() + "/" + c.File), "earlier\r\n") << c.Session;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1) << c.Session;
    }
}

TEST_F(SessionExecutor, SharedFileSurvivesAFailedLastItemAndKeepsOneHeader) {
    Factory.Db["A"] = Numbers(1, 2);
    Factory.Db["B"] = Numbers(3, 4);
    ASSERT_TRUE(Run("shared.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\n"
                                  "DestType=Csv\r\nSelectedItems=A,B,Missing\r\nDestFile=" +
                                      Folder() + "/all.csv\r\nDestHeader=-1\r\n"));
    EXPECT_EQ(ReadBytes(Folder() + "/all.csv"), "N\r\n1\r\n2\r\n3\r\n4\r\n");
    EXPECT_THAT(Outputer.Lines, IsSupersetOf({"Succeeded 2 tables", "Failed (partly) 1 tables"}));
}

TEST_F(SessionExecutor, SharedFileIsOpenedByTheFirstItemThatStarts) {
    Factory.Db["B"] = Numbers(3, 4);
    ASSERT_TRUE(Run("late.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\n"
                                "DestType=Csv\r\nSelectedItems=Missing,B\r\nDestFile=" +
                                    Folder() + "/all.csv\r\nDestHeader=-1\r\n"));
    EXPECT_EQ(ReadBytes(Folder() + "/all.csv"), "N\r\n3\r\n4\r\n");
}

} // namespace
} // namespace tabulex::test
