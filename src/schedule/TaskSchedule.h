#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! When a scheduled task runs: daily, weekly or monthly at a time, or every N minutes.
struct TTaskSchedule {
    enum class TKind { Daily, Weekly, Monthly, Minutes };
    TKind Kind = TKind::Daily;
    int Hour = 0;
    int Minute = 0;
    //! 0 Sunday to 6 Saturday (weekly).
    int WeekDay = 1;
    //! 1 to 31 (monthly); months without that day are skipped, as cron does.
    int MonthDay = 1;
    //! 1 to 59 (every N minutes).
    int EveryMinutes = 15;

    //! The five time fields of a crontab line ("30 2 * * 1").
    std::string CronFields() const;
    //! The schedule of fields this program writes; nothing for any other form.
    static std::optional<TTaskSchedule> FromCronFields(std::string_view fields);
    //! "Daily at 02:30", "Weekly on Monday at 02:30", "Monthly on day 5 at 02:30",
    //! "Every 15 minutes".
    std::string Describe() const;
    //! The reason the values cannot be used, or "".
    std::string Validate() const;
};

} // namespace tabulex
