/*
 * Checks a password against an Office encryption header and, on a match, keeps what is needed to
 * encrypt or decrypt single pages. Create turns the password into UTF-16LE and dispatches on the
 * header's kind to CheckAgile, CheckStandard or CheckRc4. Each of these derives keys, decrypts the
 * stored verifier, compares a hash and sets FSecret; the agile check also sets the data hash and
 * salt. Run then derives a per-page key or IV from that state and the block number FPageKey xor
 * page. A cipher leaves Create only after its check succeeded.
 */
#include "db/mdb/crypt/OfficePageCipher.h"

#include "db/mdb/MdbHeader.h"

#include <algorithm>
#include <openssl/crypto.h>

namespace tabulex {

namespace {

// Block numbers of the agile key encryptor's three keys.
constexpr std::uint8_t kVerifierInputBlock[] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr std::uint8_t kVerifierHashBlock[] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr std::uint8_t kKeyValueBlock[] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
// Standard encryption is always spun this many rounds, independent of header.SpinCount.
constexpr std::uint32_t kStandardSpinCount = 50000;

//! Equal in the first size bytes of both, compared in constant time.
bool SameStart(const TCryptBytes& a, const TCryptBytes& b, std::size_t size) {
    // CRYPTO_memcmp takes the same time wherever the bytes differ; either input being shorter than
    // size makes the result false.
    return a.size() >= size && b.size() >= size && CRYPTO_memcmp(a.data(), b.data(), size) == 0;
}

// Decrypts data with the key derived for block from the spun hash, using the key salt fitted to 16
// bytes with 0x36 as IV. An AES failure returns an empty vector, which the callers' size checks
// reject.
TCryptBytes AgileDecrypt(const TOfficeCryptHeader& header, const TCryptBytes& spun,
                         std::span<const std::uint8_t> block, TCryptBytes data) {
    const TCryptBytes key = AgileKey(header.KeyHash, spun, block, header.KeyBytes);
    const TCryptBytes iv = CryptFit(header.KeySalt, 16, 0x36);
    if (!AesDecrypt(key, iv, data.data(), data.size()))
        data.clear();
    return data;
}

} // namespace

std::unique_ptr<TOfficePageCipher> TOfficePageCipher::Create(const TOfficeCryptHeader& header,
                                                             std::string_view password,
                                                             std::uint32_t pageKey) {
    // The constructor is private, so the object is made with new here rather than make_unique.
    std::unique_ptr<TOfficePageCipher> cipher(new TOfficePageCipher());
    cipher->FKind = header.Kind;
    cipher->FPageKey = pageKey;
    cipher->FKeyBits = header.KeyBits;
    const TCryptBytes utf16 = CryptPassword(password);
    bool matches = false;
    switch (header.Kind) {
    case TOfficeCryptKind::Agile:
        matches = cipher->CheckAgile(header, utf16);
        break;
    case TOfficeCryptKind::Standard:
        matches = cipher->CheckStandard(header, utf16);
        break;
    case TOfficeCryptKind::Rc4CryptoApi:
        matches = cipher->CheckRc4(header, utf16);
        break;
    }
    // On a mismatch the partly filled cipher is destroyed and the caller gets nullptr.
    return matches ? std::move(cipher) : nullptr;
}

// Decrypts the verifier input and its hash, cuts the input back to the salt size (it was stored as
// whole AES blocks), hashes it and compares the result with the start of the decrypted hash. For
// example, with a 16-byte salt and SHA-512, 16 input bytes are hashed and 64 bytes compared. Only
// after that does it decrypt the data key.
bool TOfficePageCipher::CheckAgile(const TOfficeCryptHeader& header, const TCryptBytes& password) {
    const TCryptBytes spun =
        CryptSpunHash(header.KeyHash, header.KeySalt, password, header.SpinCount);
    TCryptBytes input =
        AgileDecrypt(header, spun, kVerifierInputBlock, header.EncryptedVerifierInput);
    const TCryptBytes hash =
        AgileDecrypt(header, spun, kVerifierHashBlock, header.EncryptedVerifierHash);
    // An empty input from a failed decryption ends the check here; an empty hash fails SameStart.
    if (input.size() < header.KeySalt.size())
        return false;
    input.resize(header.KeySalt.size());
    const TCryptBytes expected = CryptHash(header.KeyHash, {input});
    if (!SameStart(hash, expected, expected.size()))
        return false;
    FSecret = AgileDecrypt(header, spun, kKeyValueBlock, header.EncryptedKey);
    if (FSecret.size() < header.DataKeyBytes)
        return false;
    // The decrypted key value is whole blocks; only the first DataKeyBytes bytes are the data key.
    FSecret.resize(header.DataKeyBytes);
    FDataHash = header.DataHash;
    FDataSalt = header.DataSalt;
    return true;
}

bool TOfficePageCipher::CheckStandard(const TOfficeCryptHeader& header,
                                      const TCryptBytes& password) {
    // FSecret keeps the spun hash rather than a key, because Run derives each page's key from it
    // and the page's block.
    FSecret = CryptSpunHash(TCryptHash::Sha1, header.KeySalt, password, kStandardSpinCount);
    const TCryptBytes key = StandardKey(FSecret, CryptBlock(0), header.KeyBits / 8);
    TCryptBytes verifier = header.EncryptedVerifier;
    TCryptBytes hash = header.EncryptedVerifierHash;
    if (!AesDecrypt(key, {}, verifier.data(), verifier.size()) ||
        !AesDecrypt(key, {}, hash.data(), hash.size()))
        return false;
    // Block 0's key decrypts verifier and hash in ECB mode. Only header.VerifierHashSize bytes are
    // compared, since the decrypted hash buffer can be longer.
    return SameStart(hash, CryptHash(TCryptHash::Sha1, {verifier}), header.VerifierHashSize);
}

bool TOfficePageCipher::CheckRc4(const TOfficeCryptHeader& header, const TCryptBytes& password) {
    // FSecret is the base hash SHA-1(salt + password); Rc4CryptoApiKey combines it with each
    // block.
    FSecret = CryptHash(TCryptHash::Sha1, {header.KeySalt, password});
    const TCryptBytes key = Rc4CryptoApiKey(FSecret, CryptBlock(0), header.KeyBits);
    // The verifier and its hash are one RC4 stream.
    TCryptBytes both = header.EncryptedVerifier;
    both.insert(both.end(), header.EncryptedVerifierHash.begin(),
                header.EncryptedVerifierHash.end());
    // One pass over both values lets the hash's keystream continue after the verifier's bytes;
    // decrypting them separately would restart the stream.
    MdbRc4(key.data(), key.size(), both.data(), both.size());
    // The first 16 bytes are taken as the verifier and the rest as its hash.
    const TCryptBytes verifier(both.begin(), both.begin() + 16);
    const TCryptBytes hash(both.begin() + 16, both.end());
    return SameStart(hash, CryptHash(TCryptHash::Sha1, {verifier}), header.VerifierHashSize);
}

bool TOfficePageCipher::Decrypt(std::uint32_t page, std::uint8_t* data, std::size_t size) const {
    return Run(page, data, size, false);
}

bool TOfficePageCipher::Encrypt(std::uint32_t page, std::uint8_t* data, std::size_t size) const {
    return Run(page, data, size, true);
}

bool TOfficePageCipher::Run(std::uint32_t page, std::uint8_t* data, std::size_t size,
                            bool encrypt) const {
    // The block number is the page key xor the page; page key 0x1234 with page 3 gives 0x1237,
    // written as 4 little-endian bytes.
    const TCryptBytes block = CryptBlock(FPageKey ^ page);
    switch (FKind) {
    case TOfficeCryptKind::Agile: {
        // Agile keeps one data key for all pages and varies only the IV: H(data salt + block)
        // fitted to 16 bytes.
        const TCryptBytes iv = CryptFit(CryptHash(FDataHash, {FDataSalt, block}), 16, 0x36);
        return encrypt ? AesEncrypt(FSecret, iv, data, size) : AesDecrypt(FSecret, iv, data, size);
    }
    case TOfficeCryptKind::Standard: {
        // Standard derives a fresh key per page from the spun hash and uses ECB, so size must be a
        // multiple of 16.
        const TCryptBytes key = StandardKey(FSecret, block, FKeyBits / 8);
        return encrypt ? AesEncrypt(key, {}, data, size) : AesDecrypt(key, {}, data, size);
    }
    case TOfficeCryptKind::Rc4CryptoApi: {
        const TCryptBytes key = Rc4CryptoApiKey(FSecret, block, FKeyBits);
        // RC4 is an xor stream, so the same call encrypts and decrypts, and any size succeeds.
        MdbRc4(key.data(), key.size(), data, size);
        return true;
    }
    }
    // Reached only for a kind value outside the three handled.
    return false;
}

} // namespace tabulex
