/*
 * Holds the version logic and the stored state behind the update notice. Version texts are parsed
 * into at most two whole numbers and compared as number sequences. The check, product and news
 * addresses come from the settings store's Update subkey. TUpdateNoticeState keeps the
 * NotNotifyUpdate flag and the last check day under the program's key and decides whether to ask,
 * at most once per day. ReadValue creates a missing value as empty, so after any read the value
 * exists.
 */
#include "update/UpdateNotice.h"

#include "platform/BoolText.h"
#include "platform/SettingsStore.h"
#include "platform/Strings.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

namespace tabulex {

namespace {

constexpr std::string_view kNotNotifyUpdate = "NotNotifyUpdate";
constexpr std::string_view kCheckUpdateDate = "CheckUpdateDate";

// The update addresses live in a subkey, while the notice state lives directly under kAppKeyPath.
std::string UpdateKey() {
    return std::string(kAppKeyPath) + "\\Update";
}

//! A value under the program's key; a missing one is created empty, as reads of the
//! registry did.
std::string ReadValue(std::string_view name) {
    TSettingsStore& store = TSettingsStore::Instance();
    if (!store.ValueExists(kAppKeyPath, name)) {
        store.WriteString(kAppKeyPath, name, "");
        return {};
    }
    return store.ReadString(kAppKeyPath, name);
}

//! The parts of a version made of one or two whole numbers; nothing for any other text.
std::optional<std::vector<long>> VersionParts(std::string_view text) {
    // A version of three or more parts, such as "1.2.3", is rejected, not truncated.
    const std::vector<std::string> parts = Split(Trim(text), ".");
    if (parts.empty() || parts.size() > 2)
        return std::nullopt;
    std::vector<long> numbers;
    for (const std::string& part : parts) {
        // A leading minus is refused here, since from_chars would accept it for long. The end
        // check rejects trailing text such as "1a", and overflow makes from_chars return an error.
        if (part.empty() || part.front() == '-')
            return std::nullopt;
        long value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        numbers.push_back(value);
    }
    return numbers;
}

//! Days since 1970 of a "yyyymmdd" date; nothing when it is not one.
std::optional<long> DayNumber(std::string_view date) {
    if (date.size() != 8)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(date.data(), date.data() + 8, value);
    if (error != std::errc() || end != date.data() + 8)
        return std::nullopt;
    // value / 10000 gives the year, value / 100 % 100 the month and value % 100 the day; tm_mon
    // counts months from 0.
    std::tm day{};
    day.tm_year = value / 10000 - 1900;
    day.tm_mon = value / 100 % 100 - 1;
    day.tm_mday = value % 100;
    const std::tm asked = day;
    // timegm normalises fields that are out of range, for example rolling day 31 of a 30-day month
    // into the next month. Comparing month and day with what was asked rejects such dates, as well
    // as a month or day of 00.
    const std::time_t seconds = timegm(&day);
    if (day.tm_mon != asked.tm_mon || day.tm_mday != asked.tm_mday)
        return std::nullopt;
    // The day count is taken from UTC midnight, so any two valid dates compare by day alone.
    return static_cast<long>(seconds / 86400);
}

} // namespace

std::string ProgramVersionText() {
    std::vector<std::string> parts = Split(TABULEX_VERSION, ".");
    while (parts.size() < 4)
        parts.push_back("0");
    return Join(parts, ".");
}

std::string CurrentVersion(std::string_view versionText) {
    const std::vector<std::string> parts = Split(versionText, ".");
    if (parts.size() < 2)
        return "x.x";
    return parts[0] + "." + parts[1];
}

bool IsNewerVersion(std::string_view latest, std::string_view current) {
    const auto answer = VersionParts(latest);
    if (!answer)
        return false;
    std::vector<long> a = *answer;
    // Pads a one-number answer, so "2" compares as 2.0. The vector > comparison is lexicographic,
    // so 1.10 is newer than 1.9 because 10 > 9.
    a.resize(2, 0);
    // Zero is what an endpoint without an answer gives.
    if (a == std::vector<long>{0, 0})
        return false;
    // current must be one or two numbers, as CurrentVersion gives. A four-part text fails to parse
    // and falls to the text comparison below.
    const auto own = VersionParts(current);
    // When the current version does not parse, any answer whose trimmed text differs from it
    // counts as newer.
    if (!own)
        return Trim(latest) != Trim(current);
    std::vector<long> b = *own;
    b.resize(2, 0);
    return a > b;
}

std::string UpdateCheckAddress() {
    return std::string(Trim(TSettingsStore::Instance().ReadString(UpdateKey(), "CheckAddress")));
}

std::string ProductPageAddress() {
    return std::string(Trim(TSettingsStore::Instance().ReadString(UpdateKey(), "ProductPage")));
}

std::string UpdateNewsAddress() {
    return std::string(Trim(TSettingsStore::Instance().ReadString(UpdateKey(), "NewsPage")));
}

std::string VersionRequestUrl(std::string_view address, std::string_view versionText) {
    if (address.empty())
        return {};
    // An address that already has a query gets "&", and one without gets "?".
    const char* join = address.find('?') == std::string_view::npos ? "?" : "&";
    return std::string(address) + join + "product=Tabulex&version=" + std::string(versionText) +
           "&username=";
}

bool TUpdateNoticeState::NotifyDue(std::string_view today) {
    const std::string notNotify = ReadValue(kNotNotifyUpdate);
    // An empty NotNotifyUpdate marks the first run, since ReadValue has just created it empty.
    // Writing "False" makes the next call not a first run.
    const bool firstRun = notNotify.empty();
    if (firstRun)
        TSettingsStore::Instance().WriteString(kAppKeyPath, kNotNotifyUpdate, "False");
    if (TextIsTrue(notNotify))
        return false;
    if (firstRun)
        return true;
    const std::string last = ReadValue(kCheckUpdateDate);
    // With no stored date, today is recorded and nothing is asked, so the first notice after that
    // comes on a later day.
    if (last.empty()) {
        CheckedOn(today);
        return false;
    }
    const auto lastDay = DayNumber(last);
    const auto thisDay = DayNumber(today);
    // A date that is no valid "yyyymmdd", stored or given, yields false, so a broken
    // CheckUpdateDate keeps the notice quiet until CheckedOn writes a valid one.
    return lastDay && thisDay && *thisDay > *lastDay;
}

void TUpdateNoticeState::CheckedOn(std::string_view today) {
    TSettingsStore::Instance().WriteString(kAppKeyPath, kCheckUpdateDate, today);
}

void TUpdateNoticeState::SetDoNotRemind(bool doNotRemind) {
    // This writes "-1" or "0", while a first run writes "False"; DoNotRemind and NotifyDue read
    // all of these through TextIsTrue.
    TSettingsStore::Instance().WriteString(kAppKeyPath, kNotNotifyUpdate, doNotRemind ? "-1" : "0");
}

bool TUpdateNoticeState::DoNotRemind() {
    return TextIsTrue(ReadValue(kNotNotifyUpdate));
}

std::string TUpdateNoticeState::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The date is taken in local time, while DayNumber reads dates as UTC. Both sides of the
    // comparison go through DayNumber, so only the day text matters.
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

} // namespace tabulex
