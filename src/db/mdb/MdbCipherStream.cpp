/*
 * Presents an encrypted file image as a read-only stdio stream that yields decrypted bytes, using
 * glibc's fopencookie. OpenCipherStream allocates a TCipherCookie holding the source bytes, the
 * page size, the cipher and the read position. Read splits each request at page boundaries and
 * copies from DecryptedPage, which decrypts one page at a time into the cookie's single cached
 * page. Seek only moves the position, and Close, called by fclose, frees the cookie. The data
 * pointer is not owned, so the bytes must outlive the stream.
 */
#include "db/mdb/MdbCipherStream.h"

#include "db/mdb/crypt/OfficePageCipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tabulex {

namespace {

struct TCipherCookie {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t PageSize = 0;
    std::shared_ptr<const TOfficePageCipher> Cipher;
    std::size_t Position = 0;
    std::vector<std::uint8_t> Page;
    // SIZE_MAX marks Page as holding no decrypted page.
    std::size_t CachedPage = SIZE_MAX;
};

//! The decrypted page, or nullptr when it cannot be decrypted.
const std::uint8_t* DecryptedPage(TCipherCookie& cookie, std::size_t page) {
    // Page 0 is returned straight from the source bytes, never copied or decrypted.
    const std::uint8_t* stored = cookie.Data + page * cookie.PageSize;
    if (page == 0)
        return stored;
    if (cookie.CachedPage != page) {
        // Cleared before decrypting so that after a failed decryption the partly decrypted buffer
        // is never treated as a cached page.
        cookie.CachedPage = SIZE_MAX;
        cookie.Page.assign(stored, stored + cookie.PageSize);
        if (!cookie.Cipher->Decrypt(static_cast<std::uint32_t>(page), cookie.Page.data(),
                                    cookie.PageSize))
            return nullptr;
        cookie.CachedPage = page;
    }
    return cookie.Page.data();
}

// Returns the bytes copied. When a page fails to decrypt, it returns what was already copied, or
// -1 if nothing was, and stdio reports -1 as an error. At Size it returns 0, which stdio treats as
// end of file.
ssize_t Read(void* user, char* out, std::size_t size) {
    auto& cookie = *static_cast<TCipherCookie*>(user);
    std::size_t done = 0;
    while (done < size && cookie.Position < cookie.Size) {
        const std::size_t page = cookie.Position / cookie.PageSize;
        const std::size_t within = cookie.Position % cookie.PageSize;
        const std::uint8_t* data = DecryptedPage(cookie, page);
        if (!data)
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        const std::size_t count = std::min(size - done, cookie.PageSize - within);
        std::memcpy(out + done, data + within, count);
        done += count;
        cookie.Position += count;
    }
    return static_cast<ssize_t>(done);
}

int Seek(void* user, off64_t* offset, int whence) {
    auto& cookie = *static_cast<TCipherCookie*>(user);
    off64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off64_t>(cookie.Position);
    else if (whence == SEEK_END)
        base = static_cast<off64_t>(cookie.Size);
    else if (whence != SEEK_SET)
        return -1;
    // Positions past Size are accepted; Read then returns 0. A position below zero is refused with
    // -1.
    const off64_t target = base + *offset;
    if (target < 0)
        return -1;
    cookie.Position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

int Close(void* user) {
    delete static_cast<TCipherCookie*>(user);
    return 0;
}

} // namespace

std::FILE* OpenCipherStream(const std::uint8_t* data, std::size_t size, std::size_t pageSize,
                            std::shared_ptr<const TOfficePageCipher> cipher) {
    auto* cookie = new TCipherCookie();
    cookie->Data = data;
    // Rounded down to whole pages: 10000 bytes with 4096-byte pages serve 8192 bytes.
    cookie->Size = size / pageSize * pageSize; // a cut-off last page cannot be decrypted
    cookie->PageSize = pageSize;
    cookie->Cipher = std::move(cipher);
    cookie_io_functions_t functions{};
    functions.read = Read;
    functions.seek = Seek;
    functions.close = Close;
    std::FILE* stream = fopencookie(cookie, "r", functions);
    // fclose will never run for a stream that was not made, so the cookie is freed here.
    if (!stream) {
        delete cookie;
        return nullptr;
    }
    // A buffer of one page: an unbuffered stream would call Read once per byte, and libmdb
    // reads whole pages, which stdio then reads straight into libmdb's buffer.
    std::setvbuf(stream, nullptr, _IOFBF, pageSize);
    return stream;
}

} // namespace tabulex
