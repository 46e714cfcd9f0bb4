#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tabulex {

using TCryptBytes = std::vector<std::uint8_t>;

//! The hash functions Office encryption names.
enum class TCryptHash { Sha1, Sha256, Sha384, Sha512 };

//! The hash of the parts, one after the other.
TCryptBytes CryptHash(TCryptHash hash, std::initializer_list<std::span<const std::uint8_t>> parts);

//! The password as Office hashes it: UTF-16LE of the UTF-8 text, at most 255 characters.
TCryptBytes CryptPassword(std::string_view utf8);

//! Cuts bytes to size, or fills them up to size with pad.
TCryptBytes CryptFit(TCryptBytes bytes, std::size_t size, std::uint8_t pad);

//! The 4-byte little-endian block number a key is derived for.
TCryptBytes CryptBlock(std::uint32_t block);

//! H(salt + password), then spinCount rounds of H(round + previous): the slow part of the
//! key derivation of agile and standard encryption, done once per password.
TCryptBytes CryptSpunHash(TCryptHash hash, std::span<const std::uint8_t> salt,
                          std::span<const std::uint8_t> password, std::uint32_t spinCount);

//! Agile encryption's key for a block: H(spun + block), cut or filled with 0x36 to keyBytes.
TCryptBytes AgileKey(TCryptHash hash, std::span<const std::uint8_t> spun,
                     std::span<const std::uint8_t> block, std::size_t keyBytes);

//! Standard encryption's key for a block (SHA-1): the final hash H(spun + block) is stretched
//! with the 0x36 and 0x5C pads, as CryptDeriveKey does, and cut to keyBytes.
TCryptBytes StandardKey(std::span<const std::uint8_t> spun, std::span<const std::uint8_t> block,
                        std::size_t keyBytes);

//! RC4 CryptoAPI's key for a block: SHA-1(base + block), where base is SHA-1(salt +
//! password), cut to keyBits; a 40-bit key is filled with zero bytes to 128 bits.
TCryptBytes Rc4CryptoApiKey(std::span<const std::uint8_t> base, std::span<const std::uint8_t> block,
                            std::size_t keyBits);

//! AES in place without padding (size a multiple of 16); an empty iv means ECB, else CBC.
//! False when the key size is not 16, 24 or 32 bytes or the cipher fails.
bool AesDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::uint8_t* data, std::size_t size);
//! The same, encrypting: for tests and benchmarks that build encrypted pages.
bool AesEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::uint8_t* data, std::size_t size);

//! Decodes base64 text; false on a character outside the alphabet or bad padding.
bool CryptBase64(std::string_view text, TCryptBytes& out);

} // namespace tabulex
