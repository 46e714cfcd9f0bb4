#include "source/PasswordCipher.h"

#include "source/SourceError.h"

// The stored-password format is single DES, kept for the files it must read; only the
// low-level routines still offer it without the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/SettingsStore.h"

#include <cstring>
#include <openssl/des.h>
#include <openssl/md5.h>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr std::string_view kKeyPath = "Software\\Norvane\\Tabulex\\Security";
constexpr std::string_view kKeyValue = "PasswordKey";
// Earlier versions derived the key from this constant; it is now only the setting's default.
constexpr std::string_view kDefaultSeed = "Tblx5";

std::string HexLower(const unsigned char* bytes, std::size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

std::string DefaultKey() {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(kDefaultSeed.data()), kDefaultSeed.size(), digest);
    return HexLower(digest, sizeof digest);
}

DES_key_schedule Schedule() {
    std::string key = StoredPasswordKey();
    DES_cblock block{};
    std::memcpy(block, key.data(), std::min<std::size_t>(key.size(), 8));
    DES_key_schedule schedule;
    DES_set_key_unchecked(&block, &schedule);
    return schedule;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string StoredPasswordKey() {
    TSettingsStore& store = TSettingsStore::Instance();
    std::string key = store.ReadString(kKeyPath, kKeyValue);
    if (key.empty()) {
        key = DefaultKey();
        store.WriteString(kKeyPath, kKeyValue, key);
    }
    return key.substr(0, 8);
}

std::string EncipherPassword(const std::string& password) {
    if (!password.empty() && password.back() == '\0')
        throw ESourceError("Error: the last char is NULL char.");
    std::string padded = password;
    padded.resize((password.size() + 7) / 8 * 8, '\0');
    DES_key_schedule schedule = Schedule();
    std::string cipher(padded.size(), '\0');
    for (std::size_t i = 0; i < padded.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(padded.data() + i),
                        reinterpret_cast<DES_cblock*>(cipher.data() + i), &schedule, DES_ENCRYPT);
    return HexLower(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

std::string DecipherPassword(const std::string& cipherText) {
    if (cipherText.size() % 2 != 0)
        throw ESourceError("Error: not a Hex String");
    std::string cipher;
    for (std::size_t i = 0; i < cipherText.size(); i += 2) {
        int high = HexDigit(cipherText[i]), low = HexDigit(cipherText[i + 1]);
        if (high < 0 || low < 0)
            throw ESourceError("Error: not a Hex String");
        cipher.push_back(static_cast<char>(high * 16 + low));
    }
    cipher.resize((cipher.size() + 7) / 8 * 8, '\0');
    DES_key_schedule schedule = Schedule();
    std::string plain(cipher.size(), '\0');
    for (std::size_t i = 0; i < cipher.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(cipher.data() + i),
                        reinterpret_cast<DES_cblock*>(plain.data() + i), &schedule, DES_DECRYPT);
    plain.erase(plain.find_last_not_of('\0') + 1);
    return plain;
}

} // namespace tabulex
