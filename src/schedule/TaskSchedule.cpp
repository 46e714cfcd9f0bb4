#include "schedule/TaskSchedule.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <vector>

namespace tabulex {

namespace {

constexpr const char* kWeekDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

//! A whole field of decimal digits within [low, high]; nothing otherwise.
std::optional<int> Number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string Clock(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

} // namespace

std::string TTaskSchedule::CronFields() const {
    const std::string time = std::to_string(Minute) + " " + std::to_string(Hour);
    switch (Kind) {
    case TKind::Weekly:
        return time + " * * " + std::to_string(WeekDay);
    case TKind::Monthly:
        return time + " " + std::to_string(MonthDay) + " * *";
    case TKind::Minutes:
        return "*/" + std::to_string(EveryMinutes) + " * * * *";
    case TKind::Daily:
        break;
    }
    return time + " * * *";
}

std::optional<TTaskSchedule> TTaskSchedule::FromCronFields(std::string_view fields) {
    std::istringstream in{std::string(fields)};
    std::vector<std::string> f{std::istream_iterator<std::string>(in), {}};
    if (f.size() != 5 || f[3] != "*")
        return std::nullopt;
    TTaskSchedule s;
    if (f[0].rfind("*/", 0) == 0 && f[1] == "*" && f[2] == "*" && f[4] == "*") {
        const auto every = Number(std::string_view(f[0]).substr(2), 1, 59);
        if (!every)
            return std::nullopt;
        s.Kind = TKind::Minutes;
        s.EveryMinutes = *every;
        return s;
    }
    const auto minute = Number(f[0], 0, 59);
    const auto hour = Number(f[1], 0, 23);
    if (!minute || !hour)
        return std::nullopt;
    s.Minute = *minute;
    s.Hour = *hour;
    if (f[2] == "*" && f[4] == "*")
        return s;
    if (f[2] == "*") {
        const auto day = Number(f[4], 0, 6);
        if (!day)
            return std::nullopt;
        s.Kind = TKind::Weekly;
        s.WeekDay = *day;
        return s;
    }
    const auto day = Number(f[2], 1, 31);
    if (!day || f[4] != "*")
        return std::nullopt;
    s.Kind = TKind::Monthly;
    s.MonthDay = *day;
    return s;
}

std::string TTaskSchedule::Describe() const {
    const std::string at = " at " + Clock(Hour, Minute);
    switch (Kind) {
    case TKind::Weekly:
        return std::string("Weekly on ") + kWeekDays[WeekDay % 7] + at;
    case TKind::Monthly:
        return "Monthly on day " + std::to_string(MonthDay) + at;
    case TKind::Minutes:
        return "Every " + std::to_string(EveryMinutes) + " minutes";
    case TKind::Daily:
        break;
    }
    return "Daily" + at;
}

std::string TTaskSchedule::Validate() const {
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59)
        return "The time " + Clock(Hour, Minute) + " is not a time of day.";
    if (Kind == TKind::Weekly && (WeekDay < 0 || WeekDay > 6))
        return "The day of the week must be 0 (Sunday) to 6 (Saturday).";
    if (Kind == TKind::Monthly && (MonthDay < 1 || MonthDay > 31))
        return "The day of the month must be 1 to 31.";
    if (Kind == TKind::Minutes && (EveryMinutes < 1 || EveryMinutes > 59))
        return "The minutes between runs must be 1 to 59.";
    return {};
}

} // namespace tabulex
