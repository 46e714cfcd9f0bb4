// Reads a fuzzed header page of an encrypted Access file: the encryption provider header
// (binary, or agile's XML description), then the password check and one page's decryption
// when the header is read. A refused header is expected; crashes, hangs, sanitizer reports
// and allocations that follow an unchecked length are bugs.
#include "db/mdb/MdbHeader.h"
#include "db/mdb/crypt/OfficeCryptHeader.h"
#include "db/mdb/crypt/OfficePageCipher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kPageSize = 4096;
// The password check spins the hash as often as the header says (up to ten million times,
// seconds of work, as the format allows); the fuzzer checks the parsing, not that work.
constexpr std::uint32_t kMaxFuzzedSpins = 1000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> page(kPageSize, 0);
    std::copy_n(data, std::min(size, kPageSize), page.begin());
    try {
        const auto header = tabulex::TOfficeCryptHeader::FromPage(
            page.data(), page.size(), tabulex::TMdbHeader::kCryptProviderOffset);
        (void)header.Name();
        if (header.Kind == tabulex::TOfficeCryptKind::Agile && header.SpinCount > kMaxFuzzedSpins)
            return 0;
        if (const auto cipher = tabulex::TOfficePageCipher::Create(header, "password", 0x1234))
            cipher->Decrypt(1, page.data(), page.size());
    } catch (const tabulex::EOfficeCryptHeader&) {
    }
    return 0;
}
