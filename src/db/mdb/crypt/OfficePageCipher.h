#pragma once

#include "db/mdb/crypt/OfficeCryptHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tabulex {

//! Decrypts the pages of a file encrypted with Office encryption. Each page has a key (RC4
//! CryptoAPI, standard) or an initialisation vector (agile) of its own, derived from the
//! file's page key xor the page number, so any page can be read alone.
class TOfficePageCipher {
public:
    //! The cipher for the password; nullptr when the password does not match the header's
    //! verifier. pageKey is the page encoding key of the header page.
    static std::unique_ptr<TOfficePageCipher>
    Create(const TOfficeCryptHeader& header, std::string_view password, std::uint32_t pageKey);

    //! Decrypts one page in place; false when size does not suit the cipher.
    bool Decrypt(std::uint32_t page, std::uint8_t* data, std::size_t size) const;
    //! Encrypts one page in place, for tests and benchmarks that build encrypted files.
    bool Encrypt(std::uint32_t page, std::uint8_t* data, std::size_t size) const;

private:
    TOfficePageCipher() = default;
    bool Run(std::uint32_t page, std::uint8_t* data, std::size_t size, bool encrypt) const;
    bool CheckAgile(const TOfficeCryptHeader& header, const TCryptBytes& password);
    bool CheckStandard(const TOfficeCryptHeader& header, const TCryptBytes& password);
    bool CheckRc4(const TOfficeCryptHeader& header, const TCryptBytes& password);

    TOfficeCryptKind FKind = TOfficeCryptKind::Agile;
    std::uint32_t FPageKey = 0;
    TCryptBytes FSecret; // agile: the data key; standard: the spun hash; RC4: the base hash
    TCryptHash FDataHash = TCryptHash::Sha1;
    TCryptBytes FDataSalt;
    std::size_t FKeyBits = 0;
};

} // namespace tabulex
