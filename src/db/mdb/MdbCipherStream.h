#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace tabulex {

class TOfficePageCipher;

//! A read-only stdio stream over an encrypted file's bytes that decrypts each page as it is
//! read, for libmdb, which reads pages through a stream of its own. Only whole pages are
//! served; page 0 (the header page) is stored plainly. Memory stays one page, whatever the
//! size of the file. nullptr when the stream cannot be made.
std::FILE* OpenCipherStream(const std::uint8_t* data, std::size_t size, std::size_t pageSize,
                            std::shared_ptr<const TOfficePageCipher> cipher);

} // namespace tabulex
