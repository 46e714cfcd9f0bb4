/*
 * Parses the encryption provider header that an encrypted ACE file keeps in its header page into a
 * TOfficeCryptHeader, checking every length before reading past it. FromPage reads the 16-bit
 * length prefix and hands the bytes to Parse, which dispatches on the major.minor version. Version
 * 4.4 goes to the agile XML reader, and the binary 2.2 to 4.2 forms go through ParseBinary, which
 * sets Kind and the key size before reading the password verifier. Every failure throws
 * EOfficeCryptHeader: the unsupported flag is set for well-formed encryptions this code does not
 * handle, and Damaged clears it for malformed bytes.
 */
#include "db/mdb/crypt/OfficeCryptHeader.h"

#include "db/mdb/MdbValue.h"
#include "db/mdb/crypt/OfficeCryptXml.h"

#include <cstdio>

namespace tabulex {

namespace {

// Flag bits of the binary header's flags word: CryptoApi must be set and External clear for
// ParseBinary to go on, and Aes picks standard AES over RC4.
constexpr std::uint32_t kFlagCryptoApi = 0x04;
constexpr std::uint32_t kFlagExternal = 0x10;
constexpr std::uint32_t kFlagAes = 0x20;
// Algorithm ids as they appear in the header's cipher and hash fields.
constexpr std::uint32_t kAlgRc4 = 0x6801;
constexpr std::uint32_t kAlgAes128 = 0x660E;
constexpr std::uint32_t kAlgAes192 = 0x660F;
constexpr std::uint32_t kAlgAes256 = 0x6610;
constexpr std::uint32_t kAlgSha1 = 0x8004;
constexpr std::size_t kFixedHeader = 32;  // EncryptionHeader before the provider name
constexpr std::size_t kVerifierSalt = 16; // the only salt size the format allows here

// Reports malformed bytes: the message finishes a sentence about the header, and false marks it as
// damage rather than an unsupported encryption.
[[noreturn]] void Damaged(const std::string& what) {
    throw EOfficeCryptHeader("its encryption header " + what, false);
}

// Prints at least four uppercase hex digits, e.g. 0x660E; the 16-byte buffer holds any 32-bit
// value.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string Version(int major, int minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

//! The key size of an AES algorithm id, 0 for another id.
std::size_t AesKeyBits(std::uint32_t algorithm) {
    switch (algorithm) {
    case kAlgAes128:
        return 128;
    case kAlgAes192:
        return 192;
    case kAlgAes256:
        return 256;
    default:
        return 0;
    }
}

// Sets Kind and KeyBits from the cipher id and key size. With the AES flag, id 0 means AES-128,
// and a nonzero key size must match the cipher: id 0x660F with key size 0 or 192 gives 192 bits,
// but with 256 it is damaged. Without the flag, the cipher must be RC4 or 0, and any other id is
// reported as unsupported rather than damaged.
void ReadBinaryKeySize(TOfficeCryptHeader& header, std::uint32_t flags, std::uint32_t algorithm,
                       std::uint32_t keySize) {
    if (flags & kFlagAes) {
        header.Kind = TOfficeCryptKind::Standard;
        const std::size_t bits = algorithm == 0 ? 128 : AesKeyBits(algorithm);
        if (bits == 0)
            Damaged("names cipher " + Hex(algorithm) + " with the AES flag set");
        if (keySize != 0 && keySize != bits)
            Damaged("gives a key of " + std::to_string(keySize) + " bits for AES-" +
                    std::to_string(bits));
        header.KeyBits = bits;
        return;
    }
    header.Kind = TOfficeCryptKind::Rc4CryptoApi;
    if (algorithm != 0 && algorithm != kAlgRc4)
        throw EOfficeCryptHeader("it is encrypted with a cipher this program does not know "
                                 "(algorithm id " +
                                     Hex(algorithm) + ")",
                                 true);
    // A zero key size means the provider's default: 40 bits for the base provider.
    const std::uint32_t bits = keySize == 0 ? 40 : keySize;
    // RC4 keys must be whole bytes from 40 to 128 bits: 56 passes, and 44 fails the multiple-of-8
    // test.
    if (bits < 40 || bits > 128 || bits % 8 != 0)
        Damaged("gives an RC4 key of " + std::to_string(bits) + " bits (40 to 128 allowed)");
    header.KeyBits = bits;
}

void ReadVerifier(TOfficeCryptHeader& header, const std::uint8_t* data, std::size_t size) {
    // Kind must already be set, as ReadBinaryKeySize does, because it fixes the encrypted hash
    // length: 32 bytes for standard (two AES blocks), 20 for RC4.
    const std::size_t hashBytes = header.Kind == TOfficeCryptKind::Standard ? 32 : 20;
    // Salt size, salt, verifier, hash size and hash: standard needs 4+16+16+4+32 = 72 bytes, and
    // RC4 needs 60.
    const std::size_t needed = 4 + kVerifierSalt + 16 + 4 + hashBytes;
    if (size < needed)
        Damaged("is cut off in its password verifier (" + std::to_string(size) + " of " +
                std::to_string(needed) + " bytes)");
    if (MdbU32(data) != kVerifierSalt)
        Damaged("gives a salt of " + std::to_string(MdbU32(data)) + " bytes (16 expected)");
    header.KeySalt.assign(data + 4, data + 4 + kVerifierSalt);
    const std::uint8_t* verifier = data + 4 + kVerifierSalt;
    header.EncryptedVerifier.assign(verifier, verifier + 16);
    header.VerifierHashSize = MdbU32(verifier + 16);
    if (header.VerifierHashSize != 20)
        Damaged("gives a verifier hash of " + std::to_string(header.VerifierHashSize) +
                " bytes (20 expected)");
    header.EncryptedVerifierHash.assign(verifier + 20, verifier + 20 + hashBytes);
}

// Reads the binary form: the 4-byte version, a flags word, the EncryptionHeader's length, then the
// EncryptionHeader itself, followed by the verifier.
void ParseBinary(TOfficeCryptHeader& header, const std::uint8_t* data, std::size_t size) {
    if (size < 12)
        Damaged("is cut off after its version");
    const std::uint32_t flags = MdbU32(data + 4);
    if (!(flags & kFlagCryptoApi) || (flags & kFlagExternal))
        throw EOfficeCryptHeader("it is encrypted by an encryption provider of its own, which "
                                 "this program cannot read",
                                 true);
    const std::uint32_t headerSize = MdbU32(data + 8);
    // A length of at least 32 keeps the reads up to fields+19 inside the header. The upper bound
    // keeps the verifier's start inside the data: a size of 100 allows at most 88.
    if (headerSize < kFixedHeader || headerSize > size - 12)
        Damaged("gives a length of " + std::to_string(headerSize) + " bytes where " +
                std::to_string(size - 12) + " are left");
    const std::uint8_t* fields = data + 12;
    // Offsets within the EncryptionHeader: cipher id at +8, hash id at +12, key size at +16.
    const std::uint32_t hash = MdbU32(fields + 12);
    if (hash != 0 && hash != kAlgSha1)
        Damaged("names hash " + Hex(hash) + " (SHA-1 expected)");
    ReadBinaryKeySize(header, flags, MdbU32(fields + 8), MdbU32(fields + 16));
    // The verifier starts where the header length ends, so the variable-length provider name after
    // the fixed fields is skipped unread.
    ReadVerifier(header, data + 12 + headerSize, size - 12 - headerSize);
}

} // namespace

// The return after the switch covers a Kind outside the three enumerators.
std::string TOfficeCryptHeader::Name() const {
    const std::string version = "(version " + Version(Major, Minor) + ")";
    switch (Kind) {
    case TOfficeCryptKind::Agile:
        return "Office agile encryption " + version;
    case TOfficeCryptKind::Standard:
        return "Office standard encryption, AES-" + std::to_string(KeyBits) + " " + version;
    case TOfficeCryptKind::Rc4CryptoApi:
        return "Office RC4 CryptoAPI encryption, " + std::to_string(KeyBits) + "-bit " + version;
    }
    return "Office encryption " + version;
}

// The 2-byte length at offset must fit in the page, and the length it gives must fit in what
// remains: with pageSize 4096 and offset 100, up to 3994 bytes.
TOfficeCryptHeader TOfficeCryptHeader::FromPage(const std::uint8_t* page, std::size_t pageSize,
                                                std::size_t offset) {
    if (offset + 2 > pageSize)
        Damaged("lies beyond the header page");
    const std::size_t size = MdbU16(page + offset);
    if (size > pageSize - offset - 2)
        Damaged("gives a length of " + std::to_string(size) + " bytes, more than the " +
                std::to_string(pageSize - offset - 2) + " left in the header page");
    return Parse(page + offset + 2, size);
}

// Dispatch: 4.4 is agile; 3.3 and 4.3 are extensible (unsupported); 2.2, 3.2 and 4.2 are binary
// standard or RC4; 1.1 is plain RC4 (unsupported); any other version is damage.
TOfficeCryptHeader TOfficeCryptHeader::Parse(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        Damaged("is " + std::to_string(size) + " bytes long, too short for its version");
    TOfficeCryptHeader header;
    header.Major = MdbU16(data);
    header.Minor = MdbU16(data + 2);
    const std::string version = Version(header.Major, header.Minor);
    if (header.Major == 4 && header.Minor == 4) {
        // Agile keeps a reserved 32-bit 0x40 ahead of its XML description, so the description is
        // read from byte 8.
        if (size < 8 || MdbU32(data + 4) != 0x40)
            Damaged("of version 4.4 lacks the reserved value 0x40 before its description");
        header.Kind = TOfficeCryptKind::Agile;
        ReadAgileDescription(header, data + 8, size - 8);
        return header;
    }
    if ((header.Major == 3 || header.Major == 4) && header.Minor == 3)
        throw EOfficeCryptHeader("it uses Office extensible encryption (version " + version +
                                     "), which this program cannot read",
                                 true);
    if (header.Major >= 2 && header.Major <= 4 && header.Minor == 2) {
        ParseBinary(header, data, size);
        return header;
    }
    if (header.Major == 1 && header.Minor == 1)
        throw EOfficeCryptHeader("it uses Office RC4 encryption (version 1.1), which this "
                                 "program cannot read",
                                 true);
    // Damaged never returns, so no return statement follows.
    Damaged("has an unknown version " + version);
}

} // namespace tabulex
