/*
 * Checks the update notice: how the program version is cut to its first two numbers, how a fetched
 * version text is compared with it, how the version request address is built, and how the notice
 * state kept in the settings store decides whether to ask. The state tests share the store's
 * single instance, so their fixture deletes both keys before each test. Each test then writes only
 * the keys it needs and reads them back as text through Value.
 */
#include "update/UpdateNotice.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace tabulex::test {
namespace {

// A version with fewer than four parts, such as "12", gives "x.x", just as an unreadable one does;
// the program's own version text always has four numbers.
TEST(UpdateVersion, TheCurrentVersionIsTheFirstTwoNumbers) {
    EXPECT_EQ(CurrentVersion("1.4.0.7"), "1.4");
    EXPECT_EQ(CurrentVersion("x.x.x.x"), "x.x");
    EXPECT_EQ(CurrentVersion("12"), "x.x");
    const std::string version = ProgramVersionText();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3);
}

// Parts compare as numbers, so 1.10 beats 1.9 and 1.40 beats 1.4. Surrounding spaces and line ends
// are ignored, while empty, negative, comma, three-part and markup texts never count as newer. Any
// real version beats "x.x", but "0.0" does not.
TEST(UpdateVersion, OnlyAGreaterNumberIsNewer) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"1.5", "1.4", true},      {"2", "1.4", true},       {"1.10", "1.9", true},
        {"1.40", "1.4", true},     {"1.4", "1.4", false},    {"1.3", "1.4", false},
        {"0.9", "1.4", false},     {"0", "1.4", false},      {"0.0", "x.x", false},
        {"", "1.4", false},        {"new", "1.4", false},    {"1.5.1", "1.4", false},
        {" 1.5\r\n", "1.4", true}, {"1.5", "x.x", true},     {"-1", "0.1", false},
        {"1,5", "1.4", false},     {"<html>", "1.4", false},
    };
    for (const auto& [latest, current, newer] : cases)
        EXPECT_EQ(IsNewerVersion(latest, current), newer) << latest << " against " << current;
}

// Product, version and an empty user name go after "?", or after "&" when the base already has a
// query; an empty base gives an empty result.
TEST(UpdateVersion, TheRequestNamesTheProductAndVersionAndNoUser) {
    EXPECT_EQ(VersionRequestUrl("https://example.test/versioncheck.php", "1.4.0.7"),
              "https://example.test/versioncheck.php?product=Tabulex&version=1.4.0.7&username=");
    EXPECT_EQ(VersionRequestUrl("https://example.test/v?x=1", "1.4.0.7"),
              "https://example.test/v?x=1&product=Tabulex&version=1.4.0.7&username=");
    EXPECT_EQ(VersionRequestUrl("", "1.4.0.7"), "");
}

class UpdateNoticeState : public ::testing::Test {
protected:
    // Both keys are removed so each test starts as a first run, whatever an earlier test or run
    // left in the store.
    void SetUp() override {
        Store().DeleteValue(kAppKeyPath, "NotNotifyUpdate");
        Store().DeleteValue(kAppKeyPath, "CheckUpdateDate");
    }
    static TSettingsStore& Store() { return TSettingsStore::Instance(); }
    static std::string Value(const char* name) { return Store().ReadString(kAppKeyPath, name); }
};

// With no keys stored, the notice is due and the off flag is written as "False". Once CheckedOn
// records the day it is not due again that day, and it is due on any later day.
TEST_F(UpdateNoticeState, TheFirstRunAsksAtOnceAndTheSameDayAsksNoMore) {
    EXPECT_TRUE(TUpdateNoticeState::NotifyDue("20260310"));
    EXPECT_EQ(Value("NotNotifyUpdate"), "False");
    TUpdateNoticeState::CheckedOn("20260310");
    EXPECT_EQ(Value("CheckUpdateDate"), "20260310");
    EXPECT_FALSE(TUpdateNoticeState::NotifyDue("20260310"));
    EXPECT_TRUE(TUpdateNoticeState::NotifyDue("20260311"));
    EXPECT_TRUE(TUpdateNoticeState::NotifyDue("20270101"));
}

// Each of "-1", "True" and "1" turns the notice off; NotifyDue then returns false and leaves both
// stored values exactly as they were.
TEST_F(UpdateNoticeState, ANoticeTurnedOffNeitherAsksNorWrites) {
    for (const char* off : {"-1", "True", "1"}) {
        Store().WriteString(kAppKeyPath, "NotNotifyUpdate", off);
        Store().WriteString(kAppKeyPath, "CheckUpdateDate", "20200101");
        EXPECT_FALSE(TUpdateNoticeState::NotifyDue("20260310")) << off;
        EXPECT_EQ(Value("CheckUpdateDate"), "20200101");
        EXPECT_EQ(Value("NotNotifyUpdate"), off);
    }
}

// With the flag "0" and no date stored, the call records the day and returns false. A date that is
// not eight digits, or is not a real day, makes it return false and leaves the stored text
// untouched.
TEST_F(UpdateNoticeState, AMissingDateIsWrittenAndABadOneEndsQuietly) {
    Store().WriteString(kAppKeyPath, "NotNotifyUpdate", "0");
    EXPECT_FALSE(TUpdateNoticeState::NotifyDue("20260310"));
    EXPECT_EQ(Value("CheckUpdateDate"), "20260310");
    for (const char* bad : {"2026-03-09", "20260230", "yesterday", "2026031"}) {
        Store().WriteString(kAppKeyPath, "CheckUpdateDate", bad);
        EXPECT_FALSE(TUpdateNoticeState::NotifyDue("20260310")) << bad;
        EXPECT_EQ(Value("CheckUpdateDate"), bad);
    }
}

// The flag is stored as "-1" for on and "0" for off, and DoNotRemind reads it back from the same
// key.
TEST_F(UpdateNoticeState, DoNotRemindWritesMinusOneThenZero) {
    TUpdateNoticeState::SetDoNotRemind(true);
    EXPECT_EQ(Value("NotNotifyUpdate"), "-1");
    EXPECT_TRUE(TUpdateNoticeState::DoNotRemind());
    TUpdateNoticeState::SetDoNotRemind(false);
    EXPECT_EQ(Value("NotNotifyUpdate"), "0");
    EXPECT_FALSE(TUpdateNoticeState::DoNotRemind());
}

} // namespace
} // namespace tabulex::test
