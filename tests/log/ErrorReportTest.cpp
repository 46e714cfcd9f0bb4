#include "log/ErrorReport.h"

#include "log/ExceptionStat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(ErrorReport, TheShortTextNamesTheKindOfError) {
    const std::pair<const char*, const char*> cases[] = {
        {"Assertion failure (x.cpp, 12)", "Assertion failure"},
        {"Access violation at address 0", "Memory Error"},
        {"UniDAC: cannot connect", "Database Error"},
        {"Convert Has Exception.", "Convert Has Exception."},
    };
    for (const auto& [message, shortText] : cases)
        EXPECT_EQ(ShortErrorText(message), shortText);
}

TEST(ErrorReport, AFieldWithoutValueIsNotKept) {
    TReportFields fields;
    fields.Set("a", "1");
    fields.Set("b", "");
    fields.Set("c", "3");
    fields.Set("a", "");
    ASSERT_EQ(fields.Items().size(), 1u);
    EXPECT_EQ(fields.Items()[0], std::make_pair(std::string("c"), std::string("3")));
}

TEST(ErrorReport, PasswordsAndRowValuesNeverReachTheText) {
    const std::vector<std::string> secrets = {"S3cret!", ""};
    const std::pair<const char*, const char*> cases[] = {
        {"connect failed for S3cret! twice", "connect failed for ****** twice"},
        {"Password=4f3a9b\r", "Password=******"},
        {R"( access_password="a b" access_database="x")",
         R"( access_password="******" access_database="x")"},
        {"Set Value Error, at Row 3, Col: 1 [Name], Value: Ms Smith",
         "Set Value Error, at Row 3, Col: 1 [Name], Value: (value removed)"},
        {"Col: 0  Value: 19.99  Length: 5\r", "Col: 0  Value: (value removed)  Length: 5\r"},
        {"TGridDataConverter.Init DataReader.Open", "TGridDataConverter.Init DataReader.Open"},
    };
    for (const auto& [text, redacted] : cases)
        EXPECT_EQ(RedactReportText(text, secrets), redacted) << text;
    const TReportFields fields =
        ErrorReportFields("bad S3cret!", "Linux 6.1", "0.1.0.0 (x86_64)", "Lang: C", secrets);
    EXPECT_EQ(fields.Value("msg"), "bad ******");
    EXPECT_EQ(fields.Value("info"), "Exception: bad ******\r\n\r\nSystem Info: Lang: C");
    EXPECT_EQ(fields.Value("access_version"), "none (Linux, not used)");
    EXPECT_EQ(fields.Items().front().first, "app_name");
}

TEST(ExceptionStat, OnlyErrorsCountAndGoToTheExceptionLog) {
    TTempDir dir;
    const auto file = dir / "exception.log";
    {
        TExceptionStat stat(file.string());
        EXPECT_EQ(TExceptionStat::Current(), &stat);
        GetLogger().Info("just so");
        EXPECT_FALSE(stat.HasEntries());
        GetLogger().Error("it broke");
        EXPECT_TRUE(stat.HasEntries());
        stat.Clear();
        EXPECT_FALSE(stat.HasEntries());
    }
    EXPECT_EQ(TExceptionStat::Current(), nullptr);
    GetLogger().Error("after the window program");
    const std::string log = ReadBytes(file);
    EXPECT_NE(log.find("] [error]\tit broke\r\n"), std::string::npos);
    EXPECT_EQ(log.find("just so"), std::string::npos);
    EXPECT_EQ(log.find("after"), std::string::npos);
}

} // namespace
} // namespace tabulex::test
