#include "dialect/DateRewrite.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

std::string Tagged(const std::string& v, const std::string&) {
    return "U:" + v;
}

constexpr TDateRewriteRow kTable[] = {
    {"dd.mm.yyyy", daterewrite::DayPointMonthYear},
    {"yyyymmddhh24miss", daterewrite::PackedDateTime},
    {"x", Tagged},
};

TEST(DateRewrite, TheRowOfTheFormatAsWrittenRewritesTheValue) {
    struct {
        const char* Format;
        const char* Value;
        const char* Rewritten;
    } cases[] = {
        {"dd.mm.yyyy", "15.01.2020", "2020-01-15"},
        {"yyyymmddhh24miss", "20200115103000", "2020-01-15 10:30:00"},
        {"x", "v", "U:v"},
        {"X", "v", "v"},                   // a format is matched as written
        {"yyyy-mm", "2020-01", "2020-01"}, // a format without a row passes the value on
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteDate(kTable, c.Value, c.Format), c.Rewritten) << c.Format;
}

TEST(DateRewrite, TheTableListsItsFormatsInOrder) {
    EXPECT_EQ(DateRewriteFormats(kTable),
              (std::vector<std::string>{"dd.mm.yyyy", "yyyymmddhh24miss", "x"}));
}

TEST(DateRewrite, SharedRewritesReadThePiecesOfTheirFormats) {
    using namespace daterewrite;
    EXPECT_EQ(DayPointMonthYear("15.01.2020.", ""), "2020-01-15");
    EXPECT_EQ(DayPointMonthYearTime("15.01.2020. 10:30:00", ""), "2020-01-15 10:30:00");
    EXPECT_EQ(PointedDateAndTime("01.15.2020 10.30.00", ""), "01/15/2020 10:30:00");
    EXPECT_EQ(UnderscoredDateAndTime("2020_01_15_10:30:00", ""), "2020-01-15 10:30:00");
    EXPECT_EQ(UnderscoredDate("2020_01_15 10:30:00", ""), "2020-01-15 10:30:00");
    EXPECT_EQ(UnderscoredDateAndTimeParts("2020_01_15 10_30_00", ""), "2020-01-15 10:30:00");
    EXPECT_EQ(PackedYearMonth("202001", ""), "2020-01-01");
    EXPECT_EQ(ColonDate("2020:01:15", ""), "2020-01-15");
    EXPECT_EQ(ColonDateAndTime("2020:01:15 10:30:00", ""), "2020-01-15 10:30:00");
}

} // namespace
} // namespace tabulex
