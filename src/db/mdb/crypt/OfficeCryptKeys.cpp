/*
 * Provides the hashing, key derivation, AES and Base64 helpers that Office password decryption
 * builds on, all over OpenSSL's EVP interface. Key derivation runs in stages. CryptPassword turns
 * the password into UTF-16LE bytes, and CryptSpunHash hashes them with the salt and iterates
 * spinCount times. AgileKey, StandardKey or Rc4CryptoApiKey then hashes that value with a 4-byte
 * block number from CryptBlock and cuts or pads the result to the key length. AesDecrypt and
 * AesEncrypt run raw AES in place without padding.
 */
#include "db/mdb/crypt/OfficeCryptKeys.h"

#include "platform/Utf8.h"

#include <memory>
#include <openssl/evp.h>

namespace tabulex {

namespace {

// Maps the hash enum to an OpenSSL digest; a value outside the enum falls back to SHA-1.
const EVP_MD* Digest(TCryptHash hash) {
    switch (hash) {
    case TCryptHash::Sha1:
        return EVP_sha1();
    case TCryptHash::Sha256:
        return EVP_sha256();
    case TCryptHash::Sha384:
        return EVP_sha384();
    case TCryptHash::Sha512:
        return EVP_sha512();
    }
    return EVP_sha1();
}

// Deleters that let unique_ptr free OpenSSL contexts on every return path.
struct TMdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// A key size in bytes picks AES-128, -192 or -256, in CBC mode when an IV is given and ECB
// otherwise. Any other size gives null, which AesRun treats as failure.
const EVP_CIPHER* Aes(std::size_t keySize, bool cbc) {
    switch (keySize) {
    case 16:
        return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
        return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
        return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// Runs AES over data in place. The data must be whole 16-byte blocks and padding is off, so the
// single update call writes exactly size bytes and no final call is needed. Any failed step
// returns false.
bool AesRun(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, std::uint8_t* data,
            std::size_t size, int encrypt) {
    const EVP_CIPHER* cipher = Aes(key.size(), !iv.empty());
    if (!cipher || size % 16 != 0 || (!iv.empty() && iv.size() != 16))
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    return ctx &&
           EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(),
                             iv.empty() ? nullptr : iv.data(), encrypt) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_CipherUpdate(ctx.get(), data, &written, data, static_cast<int>(size)) == 1 &&
           static_cast<std::size_t>(written) == size;
}

} // namespace

// Hashes the parts in order as one stream. The output starts at the largest digest size and is cut
// to what the digest wrote, e.g. 20 bytes for SHA-1.
TCryptBytes CryptHash(TCryptHash hash, std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
    TCryptBytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EVP_DigestInit_ex(ctx.get(), Digest(hash), nullptr);
    for (std::span<const std::uint8_t> part : parts)
        EVP_DigestUpdate(ctx.get(), part.data(), part.size());
    EVP_DigestFinal_ex(ctx.get(), out.data(), &size);
    out.resize(size);
    return out;
}

// Encodes the password as UTF-16LE and stops once 255 code units have been written. A code point
// above U+FFFF becomes a surrogate pair: U+1F600 gives 0xD83D then 0xDE00, stored as 3D D8 00 DE.
TCryptBytes CryptPassword(std::string_view utf8) {
    TCryptBytes out;
    std::size_t i = 0;
    std::size_t units = 0;
    while (i < utf8.size() && units < 255) {
        char32_t c = NextCodePoint(utf8, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            const char32_t high = 0xD800 + (c >> 10);
            out.push_back(static_cast<std::uint8_t>(high & 0xFF));
            out.push_back(static_cast<std::uint8_t>(high >> 8));
            c = 0xDC00 + (c & 0x3FF);
            ++units;
        }
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
        ++units;
    }
    return out;
}

TCryptBytes CryptFit(TCryptBytes bytes, std::size_t size, std::uint8_t pad) {
    bytes.resize(size, pad);
    return bytes;
}

// Little-endian block number: 5 gives 05 00 00 00.
TCryptBytes CryptBlock(std::uint32_t block) {
    return {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8),
            static_cast<std::uint8_t>(block >> 16), static_cast<std::uint8_t>(block >> 24)};
}

// Hashes salt then password once, then in each round rehashes the 4-byte little-endian round
// number followed by the previous value. A spinCount of 0 returns the single salted hash. The
// digest may overwrite value because value was already fed into the update.
TCryptBytes CryptSpunHash(TCryptHash hash, std::span<const std::uint8_t> salt,
                          std::span<const std::uint8_t> password, std::uint32_t spinCount) {
    const EVP_MD* md = Digest(hash);
    std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
    TCryptBytes value = CryptHash(hash, {salt, password});
    unsigned int size = static_cast<unsigned int>(value.size());
    for (std::uint32_t round = 0; round < spinCount; ++round) {
        const TCryptBytes counter = CryptBlock(round);
        EVP_DigestInit_ex(ctx.get(), md, nullptr);
        EVP_DigestUpdate(ctx.get(), counter.data(), counter.size());
        EVP_DigestUpdate(ctx.get(), value.data(), value.size());
        EVP_DigestFinal_ex(ctx.get(), value.data(), &size);
    }
    return value;
}

// Hashes the spun value with the block bytes, then truncates the result or pads it with 0x36 to
// keyBytes: a 20-byte SHA-1 result for a 32-byte key gets twelve 0x36 bytes.
TCryptBytes AgileKey(TCryptHash hash, std::span<const std::uint8_t> spun,
                     std::span<const std::uint8_t> block, std::size_t keyBytes) {
    return CryptFit(CryptHash(hash, {spun, block}), keyBytes, 0x36);
}

// XORs SHA-1(spun, block) into 64 bytes of 0x36 and 64 bytes of 0x5C and hashes each. The two
// 20-byte hashes joined give 40 bytes, which are cut to keyBytes, e.g. 16 for AES-128.
TCryptBytes StandardKey(std::span<const std::uint8_t> spun, std::span<const std::uint8_t> block,
                        std::size_t keyBytes) {
    const TCryptBytes final = CryptHash(TCryptHash::Sha1, {spun, block});
    TCryptBytes inner(64, 0x36);
    TCryptBytes outer(64, 0x5C);
    for (std::size_t i = 0; i < final.size(); ++i) {
        inner[i] ^= final[i];
        outer[i] ^= final[i];
    }
    TCryptBytes key = CryptHash(TCryptHash::Sha1, {inner});
    const TCryptBytes second = CryptHash(TCryptHash::Sha1, {outer});
    key.insert(key.end(), second.begin(), second.end());
    return CryptFit(std::move(key), keyBytes, 0);
}

// Keeps keyBits/8 bytes of SHA-1(base, block), so 128 bits gives 16 bytes. A 40-bit key keeps its
// 5 bytes and is zero-padded to 16.
TCryptBytes Rc4CryptoApiKey(std::span<const std::uint8_t> base, std::span<const std::uint8_t> block,
                            std::size_t keyBits) {
    TCryptBytes key = CryptFit(CryptHash(TCryptHash::Sha1, {base, block}), keyBits / 8, 0);
    if (keyBits == 40)
        key.resize(16, 0);
    return key;
}

bool AesDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::uint8_t* data, std::size_t size) {
    return AesRun(key, iv, data, size, 0);
}

bool AesEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::uint8_t* data, std::size_t size) {
    return AesRun(key, iv, data, size, 1);
}

// Decodes Base64 after dropping spaces, tabs and line breaks; the cleaned text must be whole
// 4-character groups. EVP_DecodeBlock counts '=' padding as zero bytes, so up to two trailing '='
// are subtracted: 8 characters ending in '==' fill 6 bytes and keep 4.
bool CryptBase64(std::string_view text, TCryptBytes& out) {
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            clean.push_back(c);
    if (clean.size() % 4 != 0)
        return false;
    out.assign(clean.size() / 4 * 3, 0);
    const int size =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                        static_cast<int>(clean.size()));
    if (size < 0)
        return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    out.resize(static_cast<std::size_t>(size) - padding);
    return true;
}

} // namespace tabulex
