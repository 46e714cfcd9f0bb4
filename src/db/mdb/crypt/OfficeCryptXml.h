#pragma once

#include "db/mdb/crypt/OfficeCryptHeader.h"

#include <cstddef>
#include <cstdint>

namespace tabulex {

//! Reads agile encryption's XML description (its keyData and the password key encryptor)
//! into header. Throws EOfficeCryptHeader naming the missing or bad attribute.
void ReadAgileDescription(TOfficeCryptHeader& header, const std::uint8_t* xml, std::size_t size);

} // namespace tabulex
