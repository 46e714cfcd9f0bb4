/*
 * Encodes and decodes the pieces of BIFF8 records that the workbook code shares: record headers,
 * RK numbers and the two string forms. BiffEncodeRk tries a number's RK forms in a fixed order and
 * keeps one only when BiffDecodeRk gives back the same bits, so callers can choose between an RK
 * and a full eight-byte number. Strings enter as UTF-8, are stored as one or two bytes per UTF-16
 * unit and come back out as UTF-8.
 */
#include "workbook/xls/BiffRecord.h"

#include "workbook/WorkbookError.h"
#include "workbook/WorkbookText.h"

#include <cmath>
#include <stdexcept>

namespace tabulex {

void BiffAppendRecord(std::string& out, std::uint16_t type, std::string_view data) {
    // The limit is a precondition of the caller, so breaking it throws a logic error rather than a
    // damaged-file error.
    if (data.size() > kBiffMaxData)
        throw std::logic_error("BIFF record data too long");
    AppendLe16(out, type);
    AppendLe16(out, static_cast<std::uint16_t>(data.size()));
    out.append(data);
}

namespace {

std::optional<std::uint32_t> FloatRk(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    // RK keeps only the top 30 bits of the double, so the low 32 bits and the two lowest bits of
    // the high word must all be zero; the two freed bits carry the RK flags.
    if ((bits & 0x3FFFFFFFFull) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(bits >> 32);
}

std::optional<std::uint32_t> IntegerRk(double value) {
    // Checks the 30-bit signed range; the test is negated so that a NaN also fails it.
    if (!(value >= -536870912.0 && value <= 536870911.0) || value != std::floor(value))
        return std::nullopt;
    auto integer = static_cast<std::int32_t>(value);
    // Bit 1 marks an integer: 5 becomes (5 << 2) | 2 = 22.
    return (static_cast<std::uint32_t>(integer) << 2) | 2u;
}

bool ReadsBackAs(std::uint32_t rk, double value) {
    double back = BiffDecodeRk(rk);
    // Compares bit patterns, so -0.0 and 0.0 count as different values.
    return std::memcmp(&back, &value, sizeof back) == 0;
}

} // namespace

std::optional<std::uint32_t> BiffEncodeRk(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (auto rk = FloatRk(value))
        return rk;
    if (auto rk = IntegerRk(value))
        return rk;
    // The scaled forms set bit 0, which means divide by 100; multiplying and then dividing can
    // round, hence the read-back check.
    double scaled = value * 100;
    if (auto rk = IntegerRk(scaled); rk && ReadsBackAs(*rk | 1u, value))
        return *rk | 1u;
    if (auto rk = FloatRk(scaled); rk && ReadsBackAs(*rk | 1u, value))
        return *rk | 1u;
    return std::nullopt;
}

double BiffDecodeRk(std::uint32_t rk) {
    double value;
    if (rk & 2u) {
        // The arithmetic shift of the signed value keeps the sign: 22 gives 5.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // The flag bits are cleared before the 30 bits become the high word of the double.
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 1u) ? value / 100 : value;
}

namespace {

//! Characters as one byte each when all fit, else as UTF-16; the flag byte says which.
void AppendCharacters(std::string& out, const std::u16string& chars) {
    // An empty text counts as compressed.
    bool compressed = true;
    for (char16_t c : chars)
        compressed = compressed && c < 0x100;
    BiffPut8(out, compressed ? 0 : 1);
    for (char16_t c : chars) {
        if (compressed)
            BiffPut8(out, static_cast<std::uint8_t>(c));
        else
            AppendLe16(out, c);
    }
}

} // namespace

std::string BiffShortString(std::string_view utf8) {
    std::u16string chars = WorkbookUtf16(utf8);
    // Capped at 255 code units, the most one length byte can hold.
    if (chars.size() > 255)
        chars.resize(255);
    std::string out;
    BiffPut8(out, static_cast<std::uint8_t>(chars.size()));
    AppendCharacters(out, chars);
    return out;
}

std::string BiffLongString(std::string_view utf8) {
    std::u16string chars = WorkbookUtf16(utf8);
    if (chars.size() > 0xFFFF)
        chars.resize(0xFFFF);
    std::string out;
    AppendLe16(out, static_cast<std::uint16_t>(chars.size()));
    AppendCharacters(out, chars);
    return out;
}

std::string BiffReadString(std::string_view data, std::size_t& pos, int lengthBytes) {
    auto need = [&](std::size_t n) {
        if (pos + n > data.size())
            throw EWorkbookDamaged("The file is damaged: a text runs past its record");
    };
    // The length and the flags byte must both lie inside data before either is read.
    need(static_cast<std::size_t>(lengthBytes) + 1);
    std::size_t count =
        lengthBytes == 1 ? static_cast<unsigned char>(data[pos]) : LoadLe16(data.data() + pos);
    pos += lengthBytes;
    // Only bit 0 of the flags byte is used here; it selects two bytes per character.
    bool wide = data[pos] & 1;
    ++pos;
    need(count * (wide ? 2 : 1));
    std::u16string chars(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) {
        chars[i] =
            wide ? LoadLe16(data.data() + pos + 2 * i) : static_cast<unsigned char>(data[pos + i]);
    }
    pos += count * (wide ? 2 : 1);
    // Unpaired surrogates in the file come out as U+FFFD.
    return WorkbookUtf8(chars);
}

} // namespace tabulex
