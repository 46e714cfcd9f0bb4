#pragma once

#include <string_view>

namespace tabulex {

//! A stored Boolean: "True", "False" or a number (non-zero is true); anything else is false.
bool TextIsTrue(std::string_view text);

} // namespace tabulex
