#include "platform/RegionalSettings.h"

namespace tabulex {

namespace {
TFormatSettings& Current() {
    static TFormatSettings settings = TFormatSettings::CLocale();
    return settings;
}
} // namespace

TFormatSettings TFormatSettings::CLocale() {
    TFormatSettings s;
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

const TFormatSettings& FormatSettings() {
    return Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
    Current() = settings;
}

TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings& settings)
    : FSaved(FormatSettings()) {
    SetFormatSettings(settings);
}

TScopedFormatSettings::~TScopedFormatSettings() {
    SetFormatSettings(FSaved);
}

} // namespace tabulex
