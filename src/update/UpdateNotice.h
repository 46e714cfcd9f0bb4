#pragma once

#include <string>
#include <string_view>

namespace tabulex {

//! The program's own version text: four numbers separated by points ("0.1.0.0").
std::string ProgramVersionText();
//! The first two numbers of a version text joined by a point ("0.1"); "x.x" for "x.x.x.x".
std::string CurrentVersion(std::string_view versionText);

//! Whether the endpoint's answer names a newer version than the current one: the answer
//! must read as a number ("1", "1.10") other than zero, and is compared with the current
//! version part by part as whole numbers. An empty, non-numeric or zero answer is not newer.
bool IsNewerVersion(std::string_view latest, std::string_view current);

//! Where the version check asks: the setting "CheckAddress" under the program's "Update"
//! key. Empty (the default) means that the program never asks.
std::string UpdateCheckAddress();
//! The product page and the update-news page the dialog links to ("ProductPage",
//! "NewsPage" under the same key); empty when not set.
std::string ProductPageAddress();
std::string UpdateNewsAddress();
//! The check address with the query keys product, version and an empty username: the
//! request carries nothing about the user. Empty when the address is empty.
std::string VersionRequestUrl(std::string_view address, std::string_view versionText);

//! The stored state of the daily notice: "NotNotifyUpdate" and "CheckUpdateDate" under the
//! program's key.
class TUpdateNoticeState {
public:
    //! Whether the daily notice asks now (steps of NotifyUpdate): never when turned off; at
    //! once on its first run; otherwise when CheckUpdateDate is an earlier day. A missing
    //! date is written as today and is not due; a date that is no "yyyymmdd" is not due.
    static bool NotifyDue(std::string_view today);
    //! Writes today as the day of the last check.
    static void CheckedOn(std::string_view today);
    //! "Do not remind me again": writes -1 when ticked, 0 when not.
    static void SetDoNotRemind(bool doNotRemind);
    static bool DoNotRemind();
    //! The local date as "yyyymmdd".
    static std::string Today();
};

} // namespace tabulex
