#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tabulex {

class TIniFile;

//! The user's regional settings, with date and time patterns in the Delphi style the date
//! code uses: yyyy, yy, mmmm, mmm, mm, m, dddd, ddd, dd, d, hh, h, nn, n, ss, s, zzz, AM/PM.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string DateSeparator = "-";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongDateFormat = "yyyy-mm-dd";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    //! Sunday first, as Delphi orders them.
    std::array<std::string, 7> ShortDayNames;
    std::array<std::string, 7> LongDayNames;

    //! The C/POSIX locale: ISO dates, 24-hour times, "." and English names.
    static TFormatSettings CLocale();
};

//! The process-wide settings, read once from the POSIX locale plus config.ini [Regional].
const TFormatSettings& FormatSettings();
//! Replaces the process-wide settings (start-up and tests).
void SetFormatSettings(const TFormatSettings& settings);

//! Settings of a named POSIX locale ("de_DE.UTF-8"); an empty name reads the environment.
//! A locale that is not installed gives the C settings.
TFormatSettings ReadLocaleFormatSettings(const std::string& localeName = {});
//! Applies the overrides of section [Regional] (keys named like the fields above). The key
//! "CodePage" sets the process-wide ANSI code page. A value in double quotes is taken without
//! them, so ThousandSeparator=" " gives a blank.
void ApplyRegionalOverrides(TFormatSettings& settings, const TIniFile& config);
//! Start-up: reads the environment's locale, applies config's overrides (when given) and sets
//! the process-wide settings and ANSI code page.
void InitRegionalSettings(const TIniFile* config);
//! The code page that [Regional] CodePage set (normalised, e.g. "CP936"); empty when the
//! configuration names none. A code page the user names wins over one a file declares.
const std::string& ConfiguredCodePage();

//! Converts a strftime pattern ("%d.%m.%Y") to the Delphi style ("dd.mm.yyyy"). Letters that
//! are text, not fields, come out in double quotes; time zones are dropped.
std::string StrftimeToDelphiPattern(std::string_view pattern);
//! The first separator of a Delphi pattern ("." of "dd.mm.yyyy"); empty when it has none.
std::string PatternSeparator(std::string_view pattern);
//! The pattern without its seconds ("hh:nn:ss AM/PM" gives "hh:nn AM/PM").
std::string WithoutSeconds(std::string_view pattern);

//! Sets the process-wide settings for the lifetime of the object, then restores them.
class TScopedFormatSettings {
public:
    explicit TScopedFormatSettings(const TFormatSettings& settings);
    ~TScopedFormatSettings();
    TScopedFormatSettings(const TScopedFormatSettings&) = delete;
    TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

private:
    TFormatSettings FSaved;
};

} // namespace tabulex
