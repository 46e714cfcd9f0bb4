/*
 * Builds TFormatSettings from the POSIX locale and the [Regional] configuration section.
 * ReadLocaleFormatSettings starts from the C settings and fills in numeric and time items through
 * nl_langinfo_l, converted to UTF-8. It turns the locale's strftime date and time patterns into
 * the Delphi style and derives the separators and the short time pattern from them.
 * ApplyRegionalOverrides then lays the configured values on top and may set the ANSI code page.
 * InitRegionalSettings runs this sequence and installs the result in a function-local static that
 * FormatSettings, SetFormatSettings and TScopedFormatSettings share.
 */
#include "platform/RegionalSettings.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tabulex {

namespace {

// Created on first use, so the C settings apply until InitRegionalSettings replaces them.
TFormatSettings& Current() {
    static TFormatSettings settings = TFormatSettings::CLocale();
    return settings;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "C.UTF-8" also counts as C; such locales are not read, so the C settings stand.
bool IsCLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The pattern of one strftime conversion; noPad for the "-" and "_" flags and the
// space-padded conversions.
std::string_view Conversion(char c, bool noPad) {
    switch (c) {
    case 'Y':
    case 'G':
        return "yyyy";
    case 'y':
    case 'g':
        return "yy";
    case 'm':
        return noPad ? "m" : "mm";
    case 'd':
        return noPad ? "d" : "dd";
    // %e pads with a blank, and the Delphi style has no blank padding, so it becomes an unpadded
    // day.
    case 'e':
        return "d";
    case 'H':
    case 'I':
        return noPad ? "h" : "hh";
    case 'k':
    case 'l':
        return "h";
    case 'M':
        return noPad ? "n" : "nn";
    case 'S':
        return noPad ? "s" : "ss";
    case 'p':
        return "AM/PM";
    case 'P':
        return "am/pm";
    case 'b':
    case 'h':
        return "mmm";
    case 'B':
        return "mmmm";
    case 'a':
        return "ddd";
    case 'A':
        return "dddd";
    case 'F':
        return "yyyy-mm-dd";
    case 'T':
        return "hh:nn:ss";
    case 'R':
        return "hh:nn";
    case 'r':
        return "hh:nn:ss AM/PM";
    case 'D':
        return "mm/dd/yy";
    case 'n':
    case 't':
        return " ";
    case '%':
        return "%";
    default: // time zones, week numbers and the like have no Delphi field
        return "";
    }
}

// Only blanks are trimmed: dropped conversions leave them behind, so "%H:%M:%S %Z" gives "hh:nn:ss
// " and then "hh:nn:ss". An all-blank text gives "".
std::string TrimBlanks(std::string text) {
    std::size_t start = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

class TLocale {
public:
    // newlocale returns null for a locale that is not installed; every reader then returns early
    // and the C values stay. LC_CTYPE is included so that CODESET reports the locale's encoding.
    TLocale(int mask, const std::string& name) : FLocale(::newlocale(mask, name.c_str(), nullptr)) {
        if (FLocale) {
            std::string codeset = ::nl_langinfo_l(CODESET, FLocale);
            if (codeset != "UTF-8")
                FConverter = std::make_unique<TCodePageConverter>(codeset);
        }
    }
    ~TLocale() {
        if (FLocale)
            ::freelocale(FLocale);
    }
    TLocale(const TLocale&) = delete;
    TLocale& operator=(const TLocale&) = delete;
    explicit operator bool() const { return FLocale != nullptr; }
    //! The item in UTF-8.
    std::string Item(nl_item item) const {
        // The text is copied at once and converted when the codeset is not UTF-8, for example for
        // an ISO-8859-1 locale.
        std::string text = ::nl_langinfo_l(item, FLocale);
        return FConverter ? FConverter->ToUtf8(text) : text;
    }

private:
    locale_t FLocale;
    std::unique_ptr<TCodePageConverter> FConverter;
};

void ReadNumeric(const std::string& name, TFormatSettings& s) {
    TLocale locale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name);
    if (!locale)
        return;
    // An empty radix keeps "."; the thousands separator is copied even when empty, so a locale
    // without grouping gives "".
    if (std::string radix = locale.Item(RADIXCHAR); !radix.empty())
        s.DecimalSeparator = radix;
    s.ThousandSeparator = locale.Item(THOUSEP);
}

void ReadTime(const std::string& name, TFormatSettings& s) {
    TLocale locale(LC_TIME_MASK | LC_CTYPE_MASK, name);
    if (!locale)
        return;
    // The one D_FMT pattern serves both date formats: "%d.%m.%Y" gives "dd.mm.yyyy" and the date
    // separator ".".
    if (std::string date = StrftimeToDelphiPattern(locale.Item(D_FMT)); !date.empty()) {
        s.ShortDateFormat = s.LongDateFormat = date;
        if (std::string separator = PatternSeparator(date); !separator.empty())
            s.DateSeparator = separator;
    }
    if (std::string time = StrftimeToDelphiPattern(locale.Item(T_FMT)); !time.empty()) {
        s.LongTimeFormat = time;
        // A T_FMT of "%H:%M:%S" gives the long format "hh:nn:ss" and the short format "hh:nn".
        s.ShortTimeFormat = WithoutSeconds(time);
        if (std::string separator = PatternSeparator(time); !separator.empty())
            s.TimeSeparator = separator;
    }
    if (std::string am = locale.Item(AM_STR); !am.empty())
        s.TimeAMString = am;
    if (std::string pm = locale.Item(PM_STR); !pm.empty())
        s.TimePMString = pm;
    static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                       MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                         ABDAY_5, ABDAY_6, ABDAY_7};
    // ABDAY_1 and DAY_1 are Sunday, matching the Sunday-first order of the day arrays.
    static constexpr nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = locale.Item(kAbMon[i]);
        s.LongMonthNames[i] = locale.Item(kMon[i]);
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = locale.Item(kAbDay[i]);
        s.LongDayNames[i] = locale.Item(kDay[i]);
    }
}

} // namespace

// Only the name arrays need values here; the separators and AM/PM strings keep their member
// defaults.
TFormatSettings TFormatSettings::CLocale() {
    TFormatSettings s;
    s.ShortDateFormat = "yyyy-mm-dd";
    s.LongDateFormat = "yyyy-mm-dd";
    s.ShortTimeFormat = "hh:nn";
    s.LongTimeFormat = "hh:nn:ss";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

// Consecutive literal letters share one quoted run: "%d de %B" gives dd, a blank, "d", then 'e'
// inserted before the closing quote giving "de", then mmmm, so the result is dd "de" mmmm.
std::string StrftimeToDelphiPattern(std::string_view pattern) {
    std::string out;
    bool quoted = false; // whether out ends inside a quoted text run
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A '%' as the last character is copied as a literal.
        if (c != '%' || i + 1 == pattern.size()) {
            if (IsAsciiLetter(c)) {
                if (quoted)
                    out.insert(out.size() - 1, 1, c);
                else
                    out.append({'"', c, '"'});
                quoted = true;
                continue;
            }
            quoted = false;
            if (c == '"')
                out += "'\"'";
            else
                out += c;
            continue;
        }
        bool noPad = false;
        ++i;
        // Width digits, the case flags and the E and O modifiers are skipped; "%-d" gives "d" and
        // "%Ey" gives "yy".
        for (; i < pattern.size(); ++i) {
            char flag = pattern[i];
            if (flag == '-' || flag == '_')
                noPad = true;
            else if (!(flag == '0' || flag == '^' || flag == '#' || (flag >= '1' && flag <= '9') ||
                       flag == 'E' || flag == 'O'))
                break;
        }
        // A pattern that ends inside a conversion's flags loses that conversion.
        if (i == pattern.size())
            break;
        out += Conversion(pattern[i], noPad);
        // After a field, the next literal letter starts a fresh quoted run instead of extending an
        // older one.
        quoted = false;
    }
    return TrimBlanks(std::move(out));
}

// Skips the leading letters, so "dd.mm.yyyy" gives "."; a pattern that starts with a non-letter,
// has only letters, or continues with a quote gives "". UTF-8 continuation bytes (10xxxxxx) are
// taken along, so a multi-byte separator comes out whole.
std::string PatternSeparator(std::string_view pattern) {
    std::size_t i = 0;
    while (i < pattern.size() && IsAsciiLetter(pattern[i]))
        ++i;
    if (i == pattern.size() || i == 0 || pattern[i] == '"' || pattern[i] == '\'')
        return {};
    std::size_t length = 1;
    while (i + length < pattern.size() &&
           (static_cast<unsigned char>(pattern[i + length]) & 0xC0) == 0x80)
        ++length;
    return std::string(pattern.substr(i, length));
}

// Only the first run of s or S outside double quotes is removed: in "hh:nn:ss AM/PM" it spans
// positions 6 to 8, start moves back over ':' to 5, and the result is "hh:nn AM/PM".
std::string WithoutSeconds(std::string_view pattern) {
    bool inQuotes = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '"')
            inQuotes = !inQuotes;
        if (inQuotes || (pattern[i] != 's' && pattern[i] != 'S'))
            continue;
        std::size_t end = i;
        while (end < pattern.size() && (pattern[end] == 's' || pattern[end] == 'S'))
            ++end;
        // Remove the separator before the seconds too, back to the end of the minutes.
        std::size_t start = i;
        // Stopping at a quote keeps any quoted text that stands before the seconds.
        while (start > 0 && !IsAsciiLetter(pattern[start - 1]) && pattern[start - 1] != '"')
            --start;
        return std::string(pattern.substr(0, start)) + std::string(pattern.substr(end));
    }
    return std::string(pattern);
}

const TFormatSettings& FormatSettings() {
    return Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
    Current() = settings;
}

TFormatSettings ReadLocaleFormatSettings(const std::string& localeName) {
    std::string numericName = localeName.empty() ? EnvironmentLocaleName("LC_NUMERIC") : localeName;
    std::string timeName = localeName.empty() ? EnvironmentLocaleName("LC_TIME") : localeName;
    TFormatSettings settings = TFormatSettings::CLocale();
    if (!IsCLocale(numericName))
        ReadNumeric(numericName, settings);
    if (!IsCLocale(timeName))
        ReadTime(timeName, settings);
    return settings;
}

// Declared ahead of ApplyRegionalOverrides, which uses it; the definition follows further down.
std::string& ConfiguredCodePageState();

void ApplyRegionalOverrides(TFormatSettings& settings, const TIniFile& config) {
    static constexpr std::string_view kSection = "Regional";
    // Each key is stored into its member through settings.*field.
    const std::pair<std::string_view, std::string TFormatSettings::*> fields[] = {
        {"DecimalSeparator", &TFormatSettings::DecimalSeparator},
        {"ThousandSeparator", &TFormatSettings::ThousandSeparator},
        {"DateSeparator", &TFormatSettings::DateSeparator},
        {"TimeSeparator", &TFormatSettings::TimeSeparator},
        {"ShortDateFormat", &TFormatSettings::ShortDateFormat},
        {"LongDateFormat", &TFormatSettings::LongDateFormat},
        {"ShortTimeFormat", &TFormatSettings::ShortTimeFormat},
        {"LongTimeFormat", &TFormatSettings::LongTimeFormat},
        {"TimeAMString", &TFormatSettings::TimeAMString},
        {"TimePMString", &TFormatSettings::TimePMString},
    };
    auto read = [&config](std::string_view key) {
        std::string value = config.ReadString(kSection, key);
        // One pair of surrounding quotes is removed, so " " yields a blank; a lone '"' is kept as
        // it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    };
    for (const auto& [key, field] : fields)
        if (config.ValueExists(kSection, key))
            settings.*field = read(key);
    if (config.ValueExists(kSection, "CodePage")) {
        std::string codePage = read("CodePage");
        try {
            // The configured name is recorded only after SetAnsiCodePage accepts it, and in the
            // form AnsiCodePage reports. A failure is rethrown with the section and the
            // configuration file named.
            SetAnsiCodePage(codePage);
            ConfiguredCodePageState() = AnsiCodePage();
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " in [Regional] CodePage of " +
                                     (config.Path().empty() ? std::string("the configuration")
                                                            : config.Path().string()));
        }
    }
}

std::string& ConfiguredCodePageState() {
    static std::string name;
    return name;
}

const std::string& ConfiguredCodePage() {
    return ConfiguredCodePageState();
}

void InitRegionalSettings(const TIniFile* config) {
    // Clearing first means a repeated start-up without a CodePage key reports no configured code
    // page.
    ConfiguredCodePageState().clear();
    // The code page derived from LC_CTYPE is set before the overrides, so a [Regional] CodePage
    // replaces it.
    SetAnsiCodePage(DefaultCodePageForLanguage(EnvironmentLocaleName("LC_CTYPE")));
    TFormatSettings settings = ReadLocaleFormatSettings();
    if (config)
        ApplyRegionalOverrides(settings, *config);
    // When ApplyRegionalOverrides throws, this line is not reached and the process-wide settings
    // stay as they were.
    SetFormatSettings(settings);
}

// The current settings are copied before they are replaced; nested scopes restore in reverse order
// as they end.
TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings& settings)
    : FSaved(FormatSettings()) {
    SetFormatSettings(settings);
}

TScopedFormatSettings::~TScopedFormatSettings() {
    SetFormatSettings(FSaved);
}

} // namespace tabulex
