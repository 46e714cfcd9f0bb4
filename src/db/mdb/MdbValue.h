#pragma once

#include "db/mdb/DbValue.h"
#include "platform/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tabulex {

// Little-endian readers for raw page bytes; callers check the bounds.
inline std::uint16_t MdbU16(const std::uint8_t* p) {
    return LoadLe16(p);
}
inline std::uint32_t MdbU24(const std::uint8_t* p) {
    return LoadLe24(p);
}
inline std::uint32_t MdbU32(const std::uint8_t* p) {
    return LoadLe32(p);
}
inline std::uint64_t MdbU64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline double MdbDouble(const std::uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
inline float MdbFloat(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

//! Appends UTF-16LE text as UTF-8; surrogate pairs become one character, a lone surrogate
//! becomes U+FFFD. An odd last byte is ignored.
void AppendUtf16Le(std::string& out, const std::uint8_t* data, std::size_t size);
//! Appends Jet4/ACE text: UTF-16LE, or the compressed form that starts with FF FE and
//! switches between one-byte and two-byte characters at every zero byte.
void AppendJetText(std::string& out, const std::uint8_t* data, std::size_t size);

//! The GUID text Access shows: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
void AppendGuidText(std::string& out, const std::uint8_t* data16);

//! Decodes a Decimal value (a sign byte, then four 32-bit little-endian words, most
//! significant first) as exact decimal text with the given scale. False when too short.
bool AppendDecimalText(std::string& out, const std::uint8_t* data, std::size_t size, int scale);

//! Decodes the result of a calculated Decimal column: a reserved word, the scale, a sign byte
//! (0x80 when negative), the high 32 bits and the low 64 bits of the magnitude, all
//! little-endian. The scale is the value's own. False when too short.
bool AppendCalculatedDecimalText(std::string& out, const std::uint8_t* data, std::size_t size);

//! Currency: a 64-bit integer counting ten-thousandths, as exact decimal text.
void AppendCurrencyText(std::string& out, std::int64_t value);

//! Decodes a Date/Time Extended value: ASCII "DDDDDDDDDDDDDDDDDDD:TTTTTTTTTTTTTTTTTTT:P",
//! days since 0001-01-01 and 100 ns ticks since midnight. False when malformed.
bool DecodeExtendedDateTime(const std::uint8_t* data, std::size_t size, TDbDateTime& out);

} // namespace tabulex
