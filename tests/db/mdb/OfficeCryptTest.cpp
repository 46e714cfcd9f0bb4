// Key derivation and page decryption of Office encryption against published test vectors.
// The vectors come from files Office encrypted, as the msoffcrypto-tool project (Debian's
// python3-msoffcrypto-tool) documents them; the RC4 CryptoAPI block keys and the encrypted
// sample pages were computed with that package and python3-cryptography, not with this
// program's code.

#include "db/mdb/MdbHeader.h"
#include "db/mdb/crypt/OfficeCryptHeader.h"
#include "db/mdb/crypt/OfficeCryptKeys.h"
#include "db/mdb/crypt/OfficePageCipher.h"

#include <gtest/gtest.h>
#include <string>

namespace tabulex {
namespace {

// Reads pairs of hex digits into bytes; a trailing odd digit is ignored, and std::stoi throws on a
// pair without hex digits.
TCryptBytes Hex(const std::string& text) {
    TCryptBytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Lower-case hex, two digits per byte.
std::string ToHex(const TCryptBytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes)
        text += {kDigits[b >> 4], kDigits[b & 15]};
    return text;
}

// 32 bytes, two AES blocks, used as the plain text of the encrypted sample pages.
const std::string kSamplePage = "Access page bytes, 32 long here!";

TCryptBytes SamplePage() {
    return TCryptBytes(kSamplePage.begin(), kSamplePage.end());
}

struct TRc4Vector {
    std::size_t KeyBits;
    std::uint32_t Block;
    const char* Key;
};

TEST(OfficeCrypt, Rc4CryptoApiKeysMatchTheVectors) {
    const TCryptBytes salt = Hex("101112131415161718191a1b1c1d1e1f");
    // The base hash is SHA-1 over the salt followed by the password bytes that CryptPassword
    // returns.
    const TCryptBytes base = CryptHash(TCryptHash::Sha1, {salt, CryptPassword("password")});
    // In each block, the 40-bit key shares its first five bytes with the 128-bit key and is zero
    // after them.
    const TRc4Vector vectors[] = {
        {40, 0, "ec5162a1bb0000000000000000000000"},
        {40, 1, "39eb6fe0ad0000000000000000000000"},
        {40, 0x12345678, "7a38a909920000000000000000000000"},
        {128, 0, "ec5162a1bb0a2da441eedf5ffda1342a"},
        {128, 1, "39eb6fe0ad1136962ef20977b3f98b91"},
        {128, 0x12345678, "7a38a90992ac5bf6a446d7bc75f0e225"},
    };
    for (const TRc4Vector& v : vectors) {
        SCOPED_TRACE(std::to_string(v.KeyBits) + " bits, block " + std::to_string(v.Block));
        // CryptBlock turns the block number into bytes before the key is derived.
        EXPECT_EQ(ToHex(Rc4CryptoApiKey(base, CryptBlock(v.Block), v.KeyBits)), v.Key);
    }
}

TEST(OfficeCrypt, StandardKeyMatchesTheVector) {
    const TCryptBytes salt = Hex("e88266490c5bd1eebd2b4394e3f830ef");
    const TCryptBytes spun =
        CryptSpunHash(TCryptHash::Sha1, salt, CryptPassword("Password1234_"), 50000);
    EXPECT_EQ(ToHex(StandardKey(spun, CryptBlock(0), 16)), "40b13a71f90b966e375408f2d181a1aa");
}

TEST(OfficeCrypt, AgileKeyValueMatchesTheVector) {
    const TCryptBytes salt = Hex("4c725d45dc610f939412a04da7910466");
    const TCryptBytes spun =
        CryptSpunHash(TCryptHash::Sha512, salt, CryptPassword("Password1234_"), 100000);
    const TCryptBytes block = Hex("146e0be7abacd0d6"); // the key value's block
    TCryptBytes value = Hex("a16cd5165a7ab9d271113ed386a78cf49692e8e527b0c5fc0055ed080b7cb94b");
    // AesDecrypt works in place on value and returns false when it fails.
    ASSERT_TRUE(AesDecrypt(AgileKey(TCryptHash::Sha512, spun, block, 32), salt, value.data(),
                           value.size()));
    EXPECT_EQ(ToHex(value), "40206609d9faadf24b076aebf2c435b74292c8b8a7aa81bc679be89711b02ac2");
}

// A standard-encryption header whose verifier fields match the password of
// StandardKeyMatchesTheVector; VerifierHashSize is 20, the length of a SHA-1 hash.
TOfficeCryptHeader StandardHeader() {
    TOfficeCryptHeader header;
    header.Kind = TOfficeCryptKind::Standard;
    header.KeyBits = 128;
    header.KeySalt = Hex("e88266490c5bd1eebd2b4394e3f830ef");
    header.EncryptedVerifier = Hex("516f732e966fac17b1c5d7d8cc36c928");
    header.EncryptedVerifierHash =
        Hex("2b6168dabe2911ad2bd37c1746745c14d3cf1bb140a48f4e6f3d23880872b16a");
    header.VerifierHashSize = 20;
    return header;
}

// An agile header using SHA-512 for key and data, 32-byte keys and 100000 spins; EncryptedKey is
// only sized, with 32 zero bytes.
TOfficeCryptHeader AgileHeader() {
    TOfficeCryptHeader header;
    header.Kind = TOfficeCryptKind::Agile;
    header.KeyHash = header.DataHash = TCryptHash::Sha512;
    header.KeyBytes = header.DataKeyBytes = 32;
    header.SpinCount = 100000;
    header.KeySalt = Hex("cbca1c999343fbad92075634150034b0");
    header.DataSalt = header.KeySalt;
    header.EncryptedVerifierInput = Hex("39eea54e26e514798c284bc7714d38ac");
    header.EncryptedVerifierHash =
        Hex("14376d6d817334e6b0ff4fd8221a7c678e5d8a784e8f999f4c188930c36a4b29c5b333605b5cd403"
            "b05003adcf18cca8cbab8debe373c65604a0becfae5c0ad0");
    header.EncryptedKey = TCryptBytes(32, 0);
    return header;
}

TEST(OfficeCrypt, PasswordVerifiersAcceptOnlyTheirPassword) {
    const std::pair<const char*, TOfficeCryptHeader> headers[] = {{"standard", StandardHeader()},
                                                                  {"agile", AgileHeader()}};
    for (const auto& [name, header] : headers) {
        SCOPED_TRACE(name);
        // Create returns a cipher only for the exact password, and nullptr for one that differs
        // only in the case of its first letter and for the empty one.
        EXPECT_NE(TOfficePageCipher::Create(header, "Password1234_", 0), nullptr);
        EXPECT_EQ(TOfficePageCipher::Create(header, "password1234_", 0), nullptr);
        EXPECT_EQ(TOfficePageCipher::Create(header, "", 0), nullptr);
    }
}

TEST(OfficeCrypt, StandardPageDecryptsWithTheKeyOfItsBlock) {
    // The page key xor the page number is the block; block 0 has the vector's key, under which
    // python3-cryptography encrypted the sample page (AES-128, ECB).
    const auto cipher = TOfficePageCipher::Create(StandardHeader(), "Password1234_", 0x25);
    ASSERT_NE(cipher, nullptr);
    TCryptBytes page = Hex("d4d44b451490a2765b02c81d0679a79795a9bc5ff6cc5895a17b8d2c2c95a4cd");
    // Decrypt gets page 0x25, which xor the page key 0x25 is block 0.
    ASSERT_TRUE(cipher->Decrypt(0x25, page.data(), page.size()));
    EXPECT_EQ(page, SamplePage());
}

TEST(OfficeCrypt, Rc4CryptoApiPageDecryptsWithTheKeyOfItsBlock) {
    TOfficeCryptHeader header;
    header.Kind = TOfficeCryptKind::Rc4CryptoApi;
    header.KeyBits = 128;
    header.KeySalt = Hex("101112131415161718191a1b1c1d1e1f");
    header.VerifierHashSize = 20;
    // A verifier made for "password" with block 0's key: RC4 over the verifier and its hash.
    const TCryptBytes base =
        CryptHash(TCryptHash::Sha1, {header.KeySalt, CryptPassword("password")});
    // The verifier is 16 bytes of 0x5A followed by their SHA-1, 36 bytes in all; RC4 runs over
    // them as one stream, so splitting at 16 gives the two encrypted fields.
    TCryptBytes both(16, 0x5A);
    const TCryptBytes hash = CryptHash(TCryptHash::Sha1, {both});
    both.insert(both.end(), hash.begin(), hash.end());
    const TCryptBytes key = Rc4CryptoApiKey(base, CryptBlock(0), 128);
    MdbRc4(key.data(), key.size(), both.data(), both.size());
    header.EncryptedVerifier.assign(both.begin(), both.begin() + 16);
    header.EncryptedVerifierHash.assign(both.begin() + 16, both.end());

    // Page key 0x12345600 xor page 0x78 gives block 0x12345678, one of the vector blocks above.
    const auto cipher = TOfficePageCipher::Create(header, "password", 0x12345600);
    ASSERT_NE(cipher, nullptr);
    TCryptBytes page = Hex("a9e240c3d894feedc82c5f551ab1f3bb6835c767837bfd140d37add5a7b299e9");
    ASSERT_TRUE(cipher->Decrypt(0x78, page.data(), page.size()));
    EXPECT_EQ(page, SamplePage());
    // The same password with a different case is refused.
    EXPECT_EQ(TOfficePageCipher::Create(header, "Password", 0x12345600), nullptr);
}

// Appends value as the four bytes that CryptBlock produces.
void PutU32(TCryptBytes& out, std::uint32_t value) {
    const TCryptBytes bytes = CryptBlock(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

//! A binary provider header (version 4.2) with the given flags, algorithm and key size.
TCryptBytes BinaryProvider(std::uint32_t flags, std::uint32_t algorithm, std::uint32_t keyBits) {
    // The version bytes: 4, 0, then 2, 0.
    TCryptBytes out = {4, 0, 2, 0};
    PutU32(out, flags);
    // The header size: 36 bytes.
    PutU32(out, 32 + 4); // the fixed fields and a two-character provider name
    // The eight fixed header fields, with the flags repeated in the first one.
    for (std::uint32_t field : {flags, 0u, algorithm, 0x8004u, keyBits, 1u, 0u, 0u})
        PutU32(out, field);
    // The provider name: 'X' and a terminating zero, two bytes each.
    out.insert(out.end(), {'X', 0, 0, 0});
    // The salt size: 16.
    PutU32(out, 16);
    // 32 filler bytes stand for the 16-byte salt and the 16-byte encrypted verifier.
    out.insert(out.end(), 32, 0xAB); // salt and encrypted verifier
    // The verifier hash size: 20.
    PutU32(out, 20);
    // With flag 0x20 set, the encrypted verifier hash takes 32 bytes, otherwise 20.
    out.insert(out.end(), flags & 0x20 ? 32 : 20, 0xCD);
    return out;
}

// Agile XML with all-zero base64 values; keyDataExtra goes into the keyData element's attributes
// and keyExtra into those of the password encryptedKey element.
std::string AgileXml(const std::string& keyDataExtra, const std::string& keyExtra) {
    const std::string b64 = "AAAAAAAAAAAAAAAAAAAAAA==";    // 16 bytes
    const std::string b64x2 = std::string(43, 'A') + "=";  // 32 bytes
    const std::string b64x4 = std::string(86, 'A') + "=="; // 64 bytes
    return "<?xml version=\"1.0\"?><encryption "
           "xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
           "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
           "<keyData blockSize=\"16\" keyBits=\"256\" cipherAlgorithm=\"AES\" "
           "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"" +
           b64 + "\" " + keyDataExtra +
           "/><keyEncryptors><keyEncryptor><p:encryptedKey blockSize=\"16\" keyBits=\"256\" "
           "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
           "hashAlgorithm=\"SHA512\" saltValue=\"" +
           b64 + "\" encryptedVerifierHashInput=\"" + b64 + "\" encryptedVerifierHashValue=\"" +
           b64x4 + "\" encryptedKeyValue=\"" + b64x2 + "\" " + keyExtra +
           "/></keyEncryptor></keyEncryptors></encryption>";
}

TCryptBytes AgileProvider(const std::string& xml) {
    // Version 4.4 and the flags 0x40 as four bytes, followed directly by the XML.
    TCryptBytes out = {4, 0, 4, 0, 0x40, 0, 0, 0};
    out.insert(out.end(), xml.begin(), xml.end());
    return out;
}

//! The message of parsing, or "" when it parses; unsupported ones start with "unsupported: ".
std::string ParseError(const TCryptBytes& provider) {
    try {
        TOfficeCryptHeader::Parse(provider.data(), provider.size());
        return {};
    } catch (const EOfficeCryptHeader& error) {
        // Only EOfficeCryptHeader is caught, so any other exception from Parse fails the test.
        return (error.Unsupported() ? "unsupported: " : "") + std::string(error.what());
    }
}

TEST(OfficeCrypt, ReadsWellFormedHeadersOfEachKind) {
    const TCryptBytes aes = BinaryProvider(0x24, 0x660E, 128);
    EXPECT_EQ(TOfficeCryptHeader::Parse(aes.data(), aes.size()).Name(),
              "Office standard encryption, AES-128 (version 4.2)");
    const TCryptBytes rc4 = BinaryProvider(0x04, 0x6801, 0);
    EXPECT_EQ(TOfficeCryptHeader::Parse(rc4.data(), rc4.size()).Name(),
              "Office RC4 CryptoAPI encryption, 40-bit (version 4.2)");
    // Both spliced texts hold only a spinCount, which the password key encryptor needs.
    const TCryptBytes agile = AgileProvider(AgileXml("", "spinCount=\"100000\""));
    const TOfficeCryptHeader header = TOfficeCryptHeader::Parse(agile.data(), agile.size());
    EXPECT_EQ(header.Name(), "Office agile encryption (version 4.4)");
    EXPECT_EQ(header.SpinCount, 100000u);
    EXPECT_EQ(header.EncryptedKey.size(), 32u);
}

TEST(OfficeCrypt, NamesWhatIsWrongWithADamagedHeader) {
    TCryptBytes shortHeader = BinaryProvider(0x24, 0x660E, 128);
    // 12 bytes of version, flags and size plus the 36-byte header leave the verifier starting at
    // byte 48; with flag 0x20 it needs 4+32+4+32 = 72 bytes, and cutting at 60 leaves 12 of them.
    shortHeader.resize(60);
    TCryptBytes longHeader = BinaryProvider(0x04, 0x6801, 128);
    // Byte 8 starts the header-size field; setting it to 0xFF makes the size 255.
    longHeader[8] = 0xFF;
    TCryptBytes badSalt = BinaryProvider(0x04, 0x6801, 128);
    // Byte 48, just after the 36-byte header, starts the salt-size field, which becomes 99.
    badSalt[12 + 36] = 99;
    const std::string spin = "spinCount=\"100000\"";
    // keyBits="100" repeats an attribute the keyData element already has, hence "duplicate
    // attribute"; a DOCTYPE with an entity must be refused before any element is read.
    const std::pair<TCryptBytes, std::string> cases[] = {
        {{4, 0}, "too short for its version"},
        {{9, 0, 9, 0}, "unknown version 9.9"},
        {{4, 0, 3, 0}, "unsupported: it uses Office extensible encryption (version 4.3)"},
        {shortHeader, "is cut off in its password verifier (12 of 72 bytes)"},
        {longHeader, "gives a length of 255 bytes"},
        {badSalt, "gives a salt of 99 bytes"},
        {BinaryProvider(0x04, 0x6801, 12), "gives an RC4 key of 12 bits"},
        {BinaryProvider(0x24, 0x6801, 128), "names cipher 0x6801 with the AES flag set"},
        {BinaryProvider(0x14, 0x6801, 128), "unsupported: it is encrypted by an encryption"},
        {AgileProvider("<encryption"), "is not well-formed XML"},
        {AgileProvider(AgileXml("", "")), "has no spinCount in its password key encryptor"},
        {AgileProvider(AgileXml("", "spinCount=\"99999999\"")),
         "gives spinCount=\"99999999\" in its password key encryptor (0 to 10000000 allowed)"},
        {AgileProvider(AgileXml("keyBits=\"100\"", spin)), "duplicate attribute"},
        {AgileProvider("<!DOCTYPE e [<!ENTITY a \"b\">]><e/>"), "document type declaration"},
    };
    for (const auto& [provider, expected] : cases) {
        SCOPED_TRACE(expected);
        const std::string error = ParseError(provider);
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

} // namespace
} // namespace tabulex
