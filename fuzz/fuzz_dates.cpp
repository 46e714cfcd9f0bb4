// Date detection, reading and dialect rewriting must never crash or hang on any text: every
// failure is a std::runtime_error naming the value.
#include "dialect/Dialects.h"
#include "format/DateFormatParser.h"
#include "format/DateTime.h"
#include "format/NumberFormatParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace tabulex;

namespace {

// Index 0 is the empty name; the selector byte picks one of these nine entries.
const char* const Types[] = {"",         "Access", "MsSql", "Mysql", "Oracle",
                             "Postgres", "Sqlite", "DBF",   "DB2"};
const TFieldType FieldTypes[] = {ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset};

// Only std::runtime_error is swallowed; any other exception escapes to the fuzzer and counts as a
// bug.
template <typename F>
void Guarded(F&& call) {
    try {
        call();
    } catch (const std::runtime_error&) {
        // A clear refusal is a correct answer for a bad value.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the selector, so an empty input has nothing to fuzz; the 4096 cap keeps
    // each run short.
    if (size < 1 || size > 4096)
        return 0;
    // One parser per dialect, created on first use and kept across inputs, so state left by one
    // input is carried into later ones.
    static std::unique_ptr<TDateFormatParser> parsers[std::size(Types)];
    const std::uint8_t selector = data[0];
    auto& parser = parsers[selector % std::size(Types)];
    if (!parser)
        parser = NewDateFormatParser(Types[selector % std::size(Types)]);
    // The low bits of the selector pick the dialect and the high nibble picks the field type: 0x23
    // (35) gives 35 % 9 = 8, "DB2", and 35 / 16 = 2, ftDateTime.
    const TFieldType type = FieldTypes[(selector / 16) % std::size(FieldTypes)];

    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    // "value|format" fuzzes a value against a chosen format; a text without "|" stands alone.
    const size_t bar = input.find('|');
    const std::string value(input.substr(0, bar));
    // Without a bar the whole text is the value and the format is empty; with a leading bar the
    // value is empty.
    const std::string format(bar == std::string_view::npos ? "" : input.substr(bar + 1));

    // Detection, translation of the detected format and the column detection below are not
    // guarded: they must not throw on any text.
    const std::string detected = parser->DetectDateFormat(value);
    const std::string dialect = parser->TranslateDateFormat(detected);
    Guarded([&] { parser->ParseDateByFormat(value, detected); });
    Guarded([&] { parser->NormalizeDateValue(value, dialect); });
    Guarded([&] { parser->NormalizeDateValue(value, "detect per record"); });
    Guarded([&] { parser->FieldTypeDateFormat(dialect, type); });
    // A three-row column whose middle row holds the format text, so detection sees a value that
    // differs from its neighbours.
    parser->DetectColumnDateFormat({{value}, {format}, {value}}, 0);
    if (!format.empty()) {
        Guarded([&] { parser->TranslateDateFormat(format); });
        Guarded([&] { parser->FieldTypeDateFormat(format, type); });
        Guarded([&] { parser->ParseDateByFormat(value, format); });
        Guarded([&] { parser->NormalizeDateValue(value, format); });
        Guarded([&] { ReadDateTime(value, format); });
    }
    Guarded([&] { parser->NormalizeKnownDateValue(value, type); });

    static const TNumberFormatParser numbers(".");
    TNumberFormat field = nfUndefined;
    Guarded([&] { numbers.NormalizeFieldNumber(value, field); });
    Guarded([&] { numbers.NormalizeFieldNumber(format, field); });
    return 0;
}
