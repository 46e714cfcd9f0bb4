/*
 * Tests how locale data becomes TFormatSettings. strftime patterns are turned into Delphi-style
 * patterns, and separators and the short time are derived from those patterns. C and missing
 * locales fall back to ISO dates and a point. Real locales are compiled into a temporary LOCPATH.
 * The environment is read one category at a time. [Regional] ini overrides can change any field
 * and the ANSI code page. InitRegionalSettings changes process-wide state, so tests save and
 * restore it.
 */
#include "platform/RegionalSettings.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/TestEnv.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

// glibc keeps the LOCPATH search list of a newlocale call for good; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}

namespace tabulex {
namespace {

TEST(RegionalSettingsTest, StrftimePatternsBecomeDelphiPatterns) {
    // %M becomes nn, because mm means month. %e and %-m give unpadded d and m, %p gives AM/PM and
    // other words are quoted. %Z and the E/O modifiers are dropped, and %% gives %.
    const std::pair<const char*, const char*> cases[] = {
        {"%d.%m.%Y", "dd.mm.yyyy"},
        {"%m/%d/%Y", "mm/dd/yyyy"},
        {"%m/%d/%y", "mm/dd/yy"},
        {"%Y-%m-%d", "yyyy-mm-dd"},
        {"%F", "yyyy-mm-dd"},
        {"%e.%-m.%Y", "d.m.yyyy"},
        {"%H:%M:%S", "hh:nn:ss"},
        {"%T", "hh:nn:ss"},
        {"%I:%M:%S %p", "hh:nn:ss AM/PM"},
        {"%r", "hh:nn:ss AM/PM"},
        {"%R", "hh:nn"},
        {"%H.%M.%S", "hh.nn.ss"},
        {"%a %d %b %Y", "ddd dd mmm yyyy"},
        {"%A, %B %d", "dddd, mmmm dd"},
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC",
         "yyyy\xEB\x85\x84 mm\xEC\x9B\x94 dd\xEC\x9D\xBC"},
        {"%d de %B de %Y", "dd \"de\" mmmm \"de\" yyyy"},
        {"%H:%M:%S %Z", "hh:nn:ss"},
        {"%Ey %OH", "yy hh"},
        {"100%%", "100%"},
    };
    for (const auto& [strftime, delphi] : cases)
        EXPECT_EQ(StrftimeToDelphiPattern(strftime), delphi) << strftime;
}

TEST(RegionalSettingsTest, SeparatorsAndShortTimeComeFromThePatterns) {
    // The text between the first two fields, even when it is multi-byte. With no separator the
    // result is "".
    EXPECT_EQ(PatternSeparator("dd.mm.yyyy"), ".");
    EXPECT_EQ(PatternSeparator("mm/dd/yy"), "/");
    EXPECT_EQ(PatternSeparator("yyyy\xEB\x85\x84 mm"), "\xEB\x85\x84");
    EXPECT_EQ(PatternSeparator("yyyymmdd"), "");
    // Removes the seconds together with their separator. A pattern with no seconds is unchanged.
    EXPECT_EQ(WithoutSeconds("hh:nn:ss"), "hh:nn");
    EXPECT_EQ(WithoutSeconds("hh:nn:ss AM/PM"), "hh:nn AM/PM");
    EXPECT_EQ(WithoutSeconds("hh.nn"), "hh.nn");
}

TEST(RegionalSettingsTest, CAndMissingLocalesGiveIsoDatesAndAPoint) {
    // An uninstalled locale gives the same C defaults, with English names, instead of failing.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        TFormatSettings s = ReadLocaleFormatSettings(name);
        EXPECT_EQ(s.DecimalSeparator, ".");
        EXPECT_EQ(s.ShortDateFormat, "yyyy-mm-dd");
        EXPECT_EQ(s.LongTimeFormat, "hh:nn:ss");
        EXPECT_EQ(s.DateSeparator, "-");
        EXPECT_EQ(s.LongMonthNames[0], "January");
        EXPECT_EQ(s.ShortDayNames[0], "Sun");
    }
    test::TScopedEnv all("LC_ALL", "C.UTF-8");
    // With no argument, the locale is taken from the environment.
    EXPECT_EQ(ReadLocaleFormatSettings().ShortDateFormat, "yyyy-mm-dd");
}

// Locales compiled into a temporary folder, so the test needs no system-wide locales; it is
// skipped where the locale sources are not installed.
class TLocalLocales {
public:
    //! localedef may warn and still write the locale, so its presence decides.
    bool Make(const std::string& input, const std::string& charmap) {
        // Without the locale sources there is nothing to compile, and the caller skips the test.
        if (!std::filesystem::exists("/usr/share/i18n/locales/" + input))
            return false;
        // Named "<input>.<charmap>", which can then be opened as a locale name because LOCPATH
        // points at FDir.
        auto target = FDir / (input + "." + charmap);
        std::string command = "localedef -i " + input + " -f " + charmap + " '" + target.string() +
                              "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        return std::filesystem::exists(target);
    }

private:
    test::TTempDir FDir;
    // Declared after FDir, so FDir exists before LOCPATH is set, and LOCPATH is restored before
    // the folder is removed.
    test::TScopedEnv FLocPath{"LOCPATH", FDir.Path().string()};
};

TEST(RegionalSettingsTest, RealLocalesAreConvertedIncludingTheirCodeset) {
    // Latin-1 locales compile fastest, and their names must arrive as UTF-8.
    TLocalLocales locales;
    if (!locales.Make("de_DE", "ISO-8859-1") || !locales.Make("en_US", "ISO-8859-1"))
        GTEST_SKIP() << "localedef or the locale sources are missing";

    TFormatSettings de = ReadLocaleFormatSettings("de_DE.ISO-8859-1");
    EXPECT_EQ(de.DecimalSeparator, ",");
    EXPECT_EQ(de.ThousandSeparator, ".");
    EXPECT_EQ(de.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(de.DateSeparator, ".");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(de.ShortTimeFormat, "hh:nn");
    // The name comes from a Latin-1 locale, and here it must match the UTF-8 bytes.
    EXPECT_EQ(de.LongMonthNames[2], "M\xC3\xA4rz");
    EXPECT_EQ(de.ShortDayNames[0], "So");
    EXPECT_EQ(de.LongDayNames[0], "Sonntag");

    TFormatSettings us = ReadLocaleFormatSettings("en_US.ISO-8859-1");
    EXPECT_EQ(us.ShortDateFormat, "mm/dd/yyyy");
    EXPECT_EQ(us.DateSeparator, "/");
    EXPECT_EQ(us.LongTimeFormat, "hh:nn:ss AM/PM");
    EXPECT_EQ(us.ShortTimeFormat, "hh:nn AM/PM");

    // The environment names the locale of each category separately.
    test::TScopedEnv all("LC_ALL", std::nullopt);
    test::TScopedEnv lang("LANG", "C.UTF-8");
    test::TScopedEnv numeric("LC_NUMERIC", "de_DE.ISO-8859-1");
    test::TScopedEnv time("LC_TIME", "en_US.ISO-8859-1");
    TFormatSettings mixed = ReadLocaleFormatSettings();
    EXPECT_EQ(mixed.DecimalSeparator, ",");
    EXPECT_EQ(mixed.ShortDateFormat, "mm/dd/yyyy");
}

TEST(RegionalSettingsTest, ConfigOverridesEveryField) {
    std::string savedCodePage = AnsiCodePage();
    TIniFile config = TIniFile::FromBytes("[Regional]\n"
                                          "DecimalSeparator=,\n"
                                          "ThousandSeparator=\" \"\n"
                                          "DateSeparator=.\n"
                                          "ShortDateFormat=dd.mm.yyyy\n"
                                          "LongTimeFormat=hh:nn:ss\n"
                                          "TimeAMString=vorm.\n"
                                          "CodePage=1250\n");
    // Starts from the C defaults, so the checks after the overrides show which fields changed.
    TFormatSettings s = TFormatSettings::CLocale();
    ApplyRegionalOverrides(s, config);
    EXPECT_EQ(s.DecimalSeparator, ",");
    EXPECT_EQ(s.ThousandSeparator, " ");
    EXPECT_EQ(s.DateSeparator, ".");
    EXPECT_EQ(s.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(s.TimeAMString, "vorm.");
    EXPECT_EQ(s.TimePMString, "PM"); // absent keys keep their value
    // "1250" becomes "CP1250", and the process-wide ANSI page is set.
    EXPECT_EQ(AnsiCodePage(), "CP1250");

    TIniFile bad = TIniFile::FromBytes("[Regional]\nCodePage=nonsense\n");
    // An unknown code page throws runtime_error.
    EXPECT_THROW(ApplyRegionalOverrides(s, bad), std::runtime_error);
    SetAnsiCodePage(savedCodePage);
}

TEST(RegionalSettingsTest, InitSetsTheProcessWideSettingsAndCodePage) {
    std::string savedCodePage = AnsiCodePage();
    // Keeps the current process-wide settings, so they can be put back after the test.
    TScopedFormatSettings restore(FormatSettings());
    test::TScopedEnv all("LC_ALL", "ru_RU.UTF-8"); // language only; need not be installed
    // Lower-case section and key names still match.
    TIniFile config = TIniFile::FromBytes("[regional]\ndecimalseparator=,\n");
    InitRegionalSettings(&config);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
    // The page comes from the locale's language, ru, which gives CP1251.
    EXPECT_EQ(AnsiCodePage(), "CP1251");
    EXPECT_EQ(ConfiguredCodePage(), ""); // from the locale, not named by the user
    TIniFile named = TIniFile::FromBytes("[Regional]\nCodePage=936\n");
    InitRegionalSettings(&named);
    // A page named in the config is recorded in its "CP" form.
    EXPECT_EQ(ConfiguredCodePage(), "CP936");
    // With no config, no page is recorded as named by the user.
    InitRegionalSettings(nullptr);
    EXPECT_EQ(ConfiguredCodePage(), "");
    SetAnsiCodePage(savedCodePage);
}

} // namespace
} // namespace tabulex
