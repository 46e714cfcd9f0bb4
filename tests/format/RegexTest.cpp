#include "format/Regex.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

TEST(RegexTest, SearchesAndCaptures) {
    TRegex re(R"((\d{4})-(\d{2})(-(\d{2}))?)");
    std::optional<TRegexMatch> m = re.Search("on 2020-01 only");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Group(0), "2020-01");
    EXPECT_EQ(m->Group(1), "2020");
    EXPECT_FALSE(m->IsSet(4));
    EXPECT_EQ(m->Group(4), "");
    EXPECT_EQ(m->Position(), 3u);
    EXPECT_EQ(re.CaptureCount(), 4u);
    EXPECT_FALSE(re.Matches("no date"));
}

TEST(RegexTest, ReplaceAllTakesNoEmptyMatches) {
    EXPECT_EQ(TRegex("f*").ReplaceAll("affb", "X"), "aXb");
    EXPECT_EQ(TRegex("(f{3})").ReplaceAll("ffffff ff", "FF3"), "FF3FF3 ff");
    EXPECT_EQ(TRegex("x").ReplaceAll("", "y"), "");
}

TEST(RegexTest, BadPatternNamesItself) {
    try {
        TRegex bad("(unclosed");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos);
    }
}

TEST(RegexTest, RunawayBacktrackingEndsAsNoMatch) {
    // Exponential on a backtracking engine; the match limit turns it into "no match".
    TRegex evil("^(a+)+$");
    EXPECT_FALSE(evil.Matches(std::string(40, 'a') + "!"));
    EXPECT_TRUE(evil.Matches(std::string(40, 'a')));
}

TEST(RegexTest, MovesKeepThePattern) {
    TRegex a("abc");
    TRegex b = std::move(a);
    EXPECT_TRUE(b.Matches("xabcx"));
}

} // namespace
} // namespace tabulex
