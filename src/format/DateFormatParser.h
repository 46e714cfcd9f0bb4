#pragma once

#include "format/DateFormatDetector.h"
#include "format/DateLocaleTranslator.h"
#include "format/DateTime.h"
#include "model/FieldType.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tabulex {

//! Sample rows: each row the texts of one record in reader column order.
using TSampleRows = std::vector<std::vector<std::string>>;

//! Reads and rewrites date texts for one SQL dialect: the dialect form of each catalogue
//! format, the format text (or conversion expression) around a date value, and the literal
//! text of one value. The plain class serves structures without a database type.
class TDateFormatParser {
public:
    static constexpr std::string_view AutoDetect = "Auto Detect";
    static constexpr std::string_view DetectPerRecord = "detect per record";

    //! Takes the AM/PM designators and month names of the current regional settings.
    TDateFormatParser();
    virtual ~TDateFormatParser() = default;
    TDateFormatParser(const TDateFormatParser&) = delete;
    TDateFormatParser& operator=(const TDateFormatParser&) = delete;

    //! The class name, e.g. "TOracleDateFormatParser".
    virtual std::string_view ClassName() const { return "TDateFormatParser"; }

    //! The dialect form of a catalogue format name (the plain parser: unchanged).
    virtual std::string TranslateDateFormat(std::string_view format) const;
    //! The detected catalogue format in its dialect form; the dialect form of
    //! "yyyy-mm-dd hh24:mi:ss" when nothing matches.
    virtual std::string DetectDialectDateFormat(std::string_view text);
    //! The format text the SQL export puts around a value of the field type; for Oracle it
    //! may be a whole expression in which "ParamName" stands for the value.
    virtual std::string FieldTypeDateFormat(std::string_view format, TFieldType type) const;

    //! The catalogue name of the text's format or "Cannot Detect"; empties the caches.
    std::string DetectDateFormat(std::string_view text);
    //! The format of a sample column: see the column rules in the source; "CANNOT DETECT"
    //! when the column has no non-empty value.
    std::string DetectColumnDateFormat(const TSampleRows& rows, size_t column);
    //! The format a file destination proposes for a column: its dialect form, or empty when
    //! nothing was detected, an Excel number was, or "yyyymm".
    std::string FileColumnDateFormat(const TSampleRows& rows, size_t column);
    //! "Auto Detect", then each catalogue format's dialect form once, in catalogue order.
    const std::vector<std::string>& DateFormatList();
    //! The value read with a format (a catalogue name, ignoring case, or a dialect form of
    //! one); 1900-01-01 when the format is unknown or does not match. A matched value that is
    //! no valid date or time throws std::runtime_error naming the value.
    TDateTime ParseDateByFormat(std::string_view text, std::string_view format);

    //! The value rewritten into a text the dialect accepts between apostrophes as a date.
    //! The format is a column's date format (as a rule a dialect form), or "detect per
    //! record". A value holding an apostrophe or a backslash is no date: it throws, so that
    //! nothing that could end an SQL string ever comes out.
    std::string NormalizeDateValue(std::string_view value, std::string_view format);
    //! Empties the month-name and AM/PM caches.
    void ClearTranslationCaches();

    //! --- Values whose format is known from their field type: never detected. ---
    //! The catalogue format of CanonicalDateText: "yyyy-mm-dd" for ftDate, "hh24:mi:ss" for
    //! ftTime, "yyyy-mm-dd hh24:mi:ss" for the other date and time types.
    static std::string KnownDateFormat(TFieldType type);
    //! The dialect form of KnownDateFormat: the date format to store for such a field.
    std::string KnownDialectDateFormat(TFieldType type) const;
    //! A value as the database reader writes it (regional short date / long time) read
    //! without guessing and written in KnownDateFormat(type). Throws naming the value when it
    //! is in neither the regional nor the ISO form.
    static std::string CanonicalDateText(std::string_view value, TFieldType type);
    //! A timestamp text of the reader split into the text before its fraction of a second
    //! and the fraction's digits (empty when it has none): the reader writes them after the
    //! time, behind the decimal separator. A text without a blank (a date alone) has none.
    static std::pair<std::string, std::string> SplitFraction(const std::string& value);
    //! NormalizeDateValue of CanonicalDateText with KnownDialectDateFormat; empty stays empty.
    std::string NormalizeKnownDateValue(std::string_view value, TFieldType type);

protected:
    //! The catalogue formats whose values RewriteValue handles (base: none).
    virtual std::vector<std::string> RewriteFormats() const { return {}; }
    //! The dialect's rewriting of a value of the actual catalogue format (base: unchanged).
    virtual std::string RewriteValue(const std::string& value, const std::string& actual);
    //! The dialect's clean-up steps, in its order (base: none).
    virtual std::string CleanValue(const std::string& value, const std::string& actual);

    // The shared clean-up steps; each acts only when its condition on the format holds.
    std::string TranslateMonthNames(const std::string& value, const std::string& actual);
    std::string TranslateAmPm(const std::string& value, const std::string& actual);
    static std::string UnwrapIsoDate(const std::string& value, const std::string& actual);
    static std::string RemoveTimeZone(const std::string& value, const std::string& actual);
    static std::string RemoveTrailingZ(const std::string& value);
    static std::string RemoveFraction(const std::string& value, const std::string& actual);
    static std::string ReplaceTSeparator(const std::string& value);
    static std::string RemoveDayName(const std::string& value, const std::string& actual);
    std::string MonthNamesToNumbers(const std::string& value, const std::string& actual) const;

    //! Each run of "f" letters of length n (12 down to 1) replaced by by(n).
    static std::string ReplaceFractionLetters(std::string_view text, std::string (*by)(int));
    //! The date part (before the first blank) and the time part (after it) of a value.
    static std::string DatePart(std::string_view value);
    static std::string TimePart(std::string_view value);

    //! FieldTypeDateFormat's shared preparation: ISODate to its full form, then translated.
    std::string PrepareFieldFormat(std::string_view format) const;
    const TDateLocaleTranslator& Translator() const { return FTranslator; }

private:
    void EnsureTables();
    std::string ActualFormat(std::string_view value, std::string_view format);
    std::string ExcelValue(const std::string& value) const;

    TDateFormatDetector FDetector;
    TDateLocaleTranslator FTranslator;
    bool FTablesBuilt = false;
    std::unordered_map<std::string, std::string> FBackMap; // upper dialect form -> name
    std::set<std::string> FRewriteFormats;                 // upper names
    std::vector<std::string> FFormatList;
    std::set<std::string> FMonthCache;
    std::set<std::string> FAmPmCache;
};

} // namespace tabulex
