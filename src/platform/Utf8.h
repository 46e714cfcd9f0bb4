#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulex {

//! U+FFFD, which stands in for every character that cannot be read or written.
constexpr char32_t kReplacementChar = 0xFFFD;

//! Reads the UTF-8 character at text[i] and moves i past it. A malformed byte, an overlong
//! form, an encoded surrogate or a value above U+10FFFF gives U+FFFD and moves on by one
//! byte, so broken input never swallows the characters after it.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
//! Appends a code point as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace tabulex
