#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace tabulex {

namespace detail {

//! The byte types raw file data comes in.
template <class B>
concept LeByte = std::is_same_v < std::remove_const_t<B>,
char > || std::is_same_v<std::remove_const_t<B>, unsigned char> ||
    std::is_same_v<std::remove_const_t<B>, std::byte>;

template <std::unsigned_integral T>
constexpr T SwapBytes(T value) {
    T swapped = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        swapped = static_cast<T>(swapped << 8 | ((value >> (8 * i)) & 0xFF));
    return swapped;
}

} // namespace detail

//! The unsigned integer stored little-endian at p; callers check the bounds.
// memcpy compiles to one load; the byte loop only serves constant evaluation.
template <std::unsigned_integral T, detail::LeByte B>
constexpr T LoadLe(const B* p) {
    if (std::is_constant_evaluated()) {
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(p[i])) << (8 * i));
        return value;
    }
    T value;
    std::memcpy(&value, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        value = detail::SwapBytes(value);
    return value;
}

//! Stores value little-endian at p; callers check the bounds.
template <std::unsigned_integral T, detail::LeByte B>
constexpr void StoreLe(B* p, T value) {
    if (std::is_constant_evaluated()) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            p[i] = static_cast<B>((value >> (8 * i)) & 0xFF);
        return;
    }
    if constexpr (std::endian::native == std::endian::big)
        value = detail::SwapBytes(value);
    std::memcpy(p, &value, sizeof(T));
}

//! Appends value little-endian to a byte string.
template <std::unsigned_integral T>
inline void AppendLe(std::string& out, T value) {
    char bytes[sizeof(T)];
    StoreLe(bytes, value);
    out.append(bytes, sizeof(T));
}

template <detail::LeByte B>
constexpr std::uint16_t LoadLe16(const B* p) {
    return LoadLe<std::uint16_t>(p);
}
//! The three-byte value at p (Access row counts and page numbers).
template <detail::LeByte B>
constexpr std::uint32_t LoadLe24(const B* p) {
    return LoadLe16(p) | static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
}
template <detail::LeByte B>
constexpr std::uint32_t LoadLe32(const B* p) {
    return LoadLe<std::uint32_t>(p);
}
template <detail::LeByte B>
constexpr std::uint64_t LoadLe64(const B* p) {
    return LoadLe<std::uint64_t>(p);
}
//! The IEEE double stored little-endian at p.
template <detail::LeByte B>
inline double LoadLeDouble(const B* p) {
    return std::bit_cast<double>(LoadLe64(p));
}

template <detail::LeByte B>
constexpr void StoreLe16(B* p, std::uint16_t value) {
    StoreLe(p, value);
}
template <detail::LeByte B>
constexpr void StoreLe32(B* p, std::uint32_t value) {
    StoreLe(p, value);
}
template <detail::LeByte B>
constexpr void StoreLe64(B* p, std::uint64_t value) {
    StoreLe(p, value);
}
template <detail::LeByte B>
inline void StoreLeDouble(B* p, double value) {
    StoreLe(p, std::bit_cast<std::uint64_t>(value));
}

inline void AppendLe16(std::string& out, std::uint16_t value) {
    AppendLe(out, value);
}
inline void AppendLe32(std::string& out, std::uint32_t value) {
    AppendLe(out, value);
}
inline void AppendLeDouble(std::string& out, double value) {
    AppendLe(out, std::bit_cast<std::uint64_t>(value));
}

} // namespace tabulex
