#pragma once

#include <string>

namespace tabulex {

//! Enciphers a password for storing in the settings store or a session file: the text,
//! padded with NUL to a multiple of eight, in DES-ECB blocks under the stored-password key,
//! written as lower-case hexadecimal. A password whose last character is NUL is refused.
std::string EncipherPassword(const std::string& password);
//! The reverse; a text that is not hexadecimal is refused with "Error: not a Hex String".
std::string DecipherPassword(const std::string& cipherText);

//! The key of stored passwords: the first eight characters of the setting
//! "PasswordKey" under Software\Norvane\Tabulex\Security. The setting is written with its
//! default (the one earlier versions built in, so that their files still read) when missing.
std::string StoredPasswordKey();

} // namespace tabulex
