#pragma once

#include "db/mdb/crypt/OfficeCryptKeys.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tabulex {

//! The encryption header cannot be used; the message names what is wrong with it.
class EOfficeCryptHeader : public std::runtime_error {
public:
    EOfficeCryptHeader(const std::string& message, bool unsupported)
        : std::runtime_error(message), FUnsupported(unsupported) {}
    //! Well formed, but an encryption this program does not read (not damage).
    bool Unsupported() const { return FUnsupported; }

private:
    bool FUnsupported;
};

enum class TOfficeCryptKind { Agile, Standard, Rc4CryptoApi };

//! The encryption provider header an encrypted ACE file keeps in its header page: what
//! encrypts the pages and what checks the password. Every size in it has been checked
//! against the bytes it came from.
struct TOfficeCryptHeader {
    TOfficeCryptKind Kind = TOfficeCryptKind::Agile;
    int Major = 0;
    int Minor = 0;

    // Agile: the data (pages) and the password key encryptor.
    TCryptHash DataHash = TCryptHash::Sha1;
    std::size_t DataKeyBytes = 0;
    TCryptBytes DataSalt;
    TCryptHash KeyHash = TCryptHash::Sha1;
    std::size_t KeyBytes = 0;
    std::uint32_t SpinCount = 0;
    TCryptBytes KeySalt;
    TCryptBytes EncryptedKey;
    TCryptBytes EncryptedVerifierInput;

    // Standard and RC4 CryptoAPI (KeySalt and EncryptedVerifierHash are shared with agile).
    std::size_t KeyBits = 0;
    TCryptBytes EncryptedVerifier;
    std::uint32_t VerifierHashSize = 0;

    TCryptBytes EncryptedVerifierHash;

    //! e.g. "Office agile encryption (version 4.4)".
    std::string Name() const;

    //! Reads the header from the provider bytes (after their 16-bit length). Throws
    //! EOfficeCryptHeader.
    static TOfficeCryptHeader Parse(const std::uint8_t* data, std::size_t size);
    //! Reads the header from the header page, where a 16-bit length at offset precedes it.
    static TOfficeCryptHeader FromPage(const std::uint8_t* page, std::size_t pageSize,
                                       std::size_t offset);
};

//! Largest spin count the format allows; more would make opening a file a denial of service.
constexpr std::uint32_t kMaxSpinCount = 10000000;

} // namespace tabulex
