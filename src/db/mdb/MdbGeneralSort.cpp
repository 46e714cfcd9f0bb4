#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>
#include <cstdint>

namespace tabulex {

namespace {

// How a character of Latin-1 takes part in the General sort order:
//   'S' sorts by its primary weight alone (one or two bytes);
//   'I' sorts by the primary weight of its base letter, then by its accent weight;
//   'U' takes no part in the primary order and is weighed at the very end, by position;
//   'X' is ignored.
// Upper and lower case share their weights: General order is case-blind.
struct TGeneralCode {
    char Kind;
    std::uint16_t Primary;
    std::uint8_t Accent;
};

// clang-format off
constexpr TGeneralCode kLatin1[256] = {
    {'X', 0, 0}, {'U', 0x3, 0}, {'U', 0x4, 0}, {'U', 0x5, 0}, {'U', 0x6, 0},
    {'U', 0x7, 0}, {'U', 0x8, 0}, {'U', 0x9, 0}, {'U', 0xA, 0}, {'S', 0x803, 0},
    {'S', 0x804, 0}, {'S', 0x805, 0}, {'S', 0x806, 0}, {'S', 0x807, 0}, {'U', 0xB, 0},
    {'U', 0xC, 0}, {'U', 0xD, 0}, {'U', 0xE, 0}, {'U', 0xF, 0}, {'U', 0x10, 0},
    {'U', 0x11, 0}, {'U', 0x12, 0}, {'U', 0x13, 0}, {'U', 0x14, 0}, {'U', 0x15, 0},
    {'U', 0x16, 0}, {'U', 0x17, 0}, {'U', 0x18, 0}, {'U', 0x19, 0}, {'U', 0x1A, 0},
    {'U', 0x1B, 0}, {'U', 0x1C, 0}, {'S', 0x7, 0}, {'S', 0x9, 0}, {'S', 0xA, 0},
    {'S', 0xC, 0}, {'S', 0xE, 0}, {'S', 0x10, 0}, {'S', 0x12, 0}, {'U', 0x80, 0},
    {'S', 0x14, 0}, {'S', 0x16, 0}, {'S', 0x18, 0}, {'S', 0x2C, 0}, {'S', 0x1A, 0},
    {'U', 0x82, 0}, {'S', 0x1C, 0}, {'S', 0x1E, 0}, {'S', 0x36, 0}, {'S', 0x38, 0},
    {'S', 0x3A, 0}, {'S', 0x3C, 0}, {'S', 0x3E, 0}, {'S', 0x40, 0}, {'S', 0x42, 0},
    {'S', 0x44, 0}, {'S', 0x46, 0}, {'S', 0x48, 0}, {'S', 0x20, 0}, {'S', 0x22, 0},
    {'S', 0x2E, 0}, {'S', 0x30, 0}, {'S', 0x32, 0}, {'S', 0x24, 0}, {'S', 0x26, 0},
    {'S', 0x4A, 0}, {'S', 0x4C, 0}, {'S', 0x4D, 0}, {'S', 0x4F, 0}, {'S', 0x51, 0},
    {'S', 0x53, 0}, {'S', 0x55, 0}, {'S', 0x57, 0}, {'S', 0x59, 0}, {'S', 0x5B, 0},
    {'S', 0x5C, 0}, {'S', 0x5E, 0}, {'S', 0x60, 0}, {'S', 0x62, 0}, {'S', 0x64, 0},
    {'S', 0x66, 0}, {'S', 0x68, 0}, {'S', 0x69, 0}, {'S', 0x6B, 0}, {'S', 0x6D, 0},
    {'S', 0x6F, 0}, {'S', 0x71, 0}, {'S', 0x73, 0}, {'S', 0x75, 0}, {'S', 0x76, 0},
    {'S', 0x78, 0}, {'S', 0x27, 0}, {'S', 0x29, 0}, {'S', 0x2A, 0}, {'S', 0x2B02, 0},
    {'S', 0x2B03, 0}, {'S', 0x2B07, 0}, {'S', 0x4A, 0}, {'S', 0x4C, 0}, {'S', 0x4D, 0},
    {'S', 0x4F, 0}, {'S', 0x51, 0}, {'S', 0x53, 0}, {'S', 0x55, 0}, {'S', 0x57, 0},
    {'S', 0x59, 0}, {'S', 0x5B, 0}, {'S', 0x5C, 0}, {'S', 0x5E, 0}, {'S', 0x60, 0},
    {'S', 0x62, 0}, {'S', 0x64, 0}, {'S', 0x66, 0}, {'S', 0x68, 0}, {'S', 0x69, 0},
    {'S', 0x6B, 0}, {'S', 0x6D, 0}, {'S', 0x6F, 0}, {'S', 0x71, 0}, {'S', 0x73, 0},
    {'S', 0x75, 0}, {'S', 0x76, 0}, {'S', 0x78, 0}, {'S', 0x2B09, 0}, {'S', 0x2B0B, 0},
    {'S', 0x2B0D, 0}, {'S', 0x2B0F, 0}, {'U', 0x1D, 0}, {'U', 0x1E, 0}, {'U', 0x1F, 0},
    {'U', 0x20, 0}, {'U', 0x21, 0}, {'U', 0x22, 0}, {'U', 0x23, 0}, {'U', 0x24, 0},
    {'U', 0x25, 0}, {'U', 0x26, 0}, {'U', 0x27, 0}, {'U', 0x28, 0}, {'U', 0x29, 0},
    {'U', 0x2A, 0}, {'U', 0x2B, 0}, {'U', 0x2C, 0}, {'U', 0x2D, 0}, {'U', 0x2E, 0},
    {'U', 0x2F, 0}, {'U', 0x30, 0}, {'U', 0x31, 0}, {'U', 0x32, 0}, {'U', 0x33, 0},
    {'U', 0x34, 0}, {'U', 0x35, 0}, {'U', 0x36, 0}, {'U', 0x37, 0}, {'U', 0x38, 0},
    {'U', 0x39, 0}, {'U', 0x3A, 0}, {'U', 0x3B, 0}, {'U', 0x3C, 0}, {'U', 0x3D, 0},
    {'S', 0x802, 0}, {'S', 0x2B10, 0}, {'S', 0x34A6, 0}, {'S', 0x34A7, 0}, {'S', 0x34A8, 0},
    {'S', 0x34A9, 0}, {'S', 0x2B11, 0}, {'S', 0x34AA, 0}, {'S', 0x2B12, 0}, {'S', 0x34AB, 0},
    {'I', 0x4A, 0x3}, {'S', 0x3305, 0}, {'S', 0x34AC, 0}, {'U', 0x83, 0}, {'S', 0x34AD, 0},
    {'S', 0x2B13, 0}, {'S', 0x34AE, 0}, {'S', 0x3304, 0}, {'S', 0x3A, 0}, {'S', 0x3C, 0},
    {'S', 0x2B14, 0}, {'S', 0x34AF, 0}, {'S', 0x34B0, 0}, {'S', 0x34B1, 0}, {'S', 0x2B15, 0},
    {'S', 0x38, 0}, {'I', 0x64, 0x3}, {'S', 0x3307, 0}, {'S', 0x3712, 0}, {'S', 0x3716, 0},
    {'S', 0x371A, 0}, {'S', 0x2B16, 0}, {'I', 0x4A, 0xF}, {'I', 0x4A, 0xE}, {'I', 0x4A, 0x12},
    {'I', 0x4A, 0x19}, {'I', 0x4A, 0x13}, {'I', 0x4A, 0x1A}, {'S', 0x4A51, 0}, {'I', 0x4D, 0x1C},
    {'I', 0x51, 0xF}, {'I', 0x51, 0xE}, {'I', 0x51, 0x12}, {'I', 0x51, 0x13}, {'I', 0x59, 0xF},
    {'I', 0x59, 0xE}, {'I', 0x59, 0x12}, {'I', 0x59, 0x13}, {'I', 0x4F, 0x68}, {'I', 0x62, 0x19},
    {'I', 0x64, 0xF}, {'I', 0x64, 0xE}, {'I', 0x64, 0x12}, {'I', 0x64, 0x19}, {'I', 0x64, 0x13},
    {'S', 0x3309, 0}, {'I', 0x64, 0x21}, {'I', 0x6F, 0xF}, {'I', 0x6F, 0xE}, {'I', 0x6F, 0x12},
    {'I', 0x6F, 0x13}, {'I', 0x76, 0xE}, {'S', 0x6D57, 0}, {'S', 0x6B6B, 0}, {'I', 0x4A, 0xF},
    {'I', 0x4A, 0xE}, {'I', 0x4A, 0x12}, {'I', 0x4A, 0x19}, {'I', 0x4A, 0x13}, {'I', 0x4A, 0x1A},
    {'S', 0x4A51, 0}, {'I', 0x4D, 0x1C}, {'I', 0x51, 0xF}, {'I', 0x51, 0xE}, {'I', 0x51, 0x12},
    {'I', 0x51, 0x13}, {'I', 0x59, 0xF}, {'I', 0x59, 0xE}, {'I', 0x59, 0x12}, {'I', 0x59, 0x13},
    {'I', 0x4F, 0x68}, {'I', 0x62, 0x19}, {'I', 0x64, 0xF}, {'I', 0x64, 0xE}, {'I', 0x64, 0x12},
    {'I', 0x64, 0x19}, {'I', 0x64, 0x13}, {'S', 0x330A, 0}, {'I', 0x64, 0x21}, {'I', 0x6F, 0xF},
    {'I', 0x6F, 0xE}, {'I', 0x6F, 0x12}, {'I', 0x6F, 0x13}, {'I', 0x76, 0xE}, {'S', 0x6D57, 0},
    {'I', 0x76, 0x13},
};
// clang-format on

constexpr std::size_t kMaxCharacters = 255;
constexpr char kEndText = 0x01;
constexpr std::uint8_t kNoAccent = 0x02; // accent weight of a character that has none

void AppendWeight(std::string& out, std::uint16_t weight) {
    if (weight > 0xFF)
        out.push_back(static_cast<char>(weight >> 8));
    out.push_back(static_cast<char>(weight & 0xFF));
}

} // namespace

bool MdbGeneralSortKey(std::string_view utf16, bool ascending, std::string& out) {
    const std::size_t count = std::min(utf16.size() / 2, kMaxCharacters);
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(utf16[2 * i + 1]) != 0)
            return false;
    const std::size_t start = out.size();
    std::string accents;     // one weight per weighted character up to the last accented one
    std::size_t weighed = 0; // characters with a primary weight so far
    std::string positional;  // characters weighed by position
    for (std::size_t i = 0; i < count; ++i) {
        const TGeneralCode& code = kLatin1[static_cast<unsigned char>(utf16[2 * i])];
        switch (code.Kind) {
        case 'S':
            AppendWeight(out, code.Primary);
            ++weighed;
            break;
        case 'I':
            AppendWeight(out, code.Primary);
            accents.append(weighed - accents.size(), static_cast<char>(kNoAccent));
            accents.push_back(static_cast<char>(code.Accent));
            ++weighed;
            break;
        case 'U': {
            // Marked with the number of weighted characters before it.
            const std::uint32_t mark = (7 + 4 * static_cast<std::uint32_t>(weighed)) | 0x8000u;
            positional.push_back(static_cast<char>(mark >> 8));
            positional.push_back(static_cast<char>(mark & 0xFF));
            positional.push_back(0x06);
            positional.push_back(static_cast<char>(code.Primary));
            break;
        }
        default:
            break;
        }
    }
    out.push_back(kEndText);
    while (!accents.empty() && static_cast<std::uint8_t>(accents.back()) <= kNoAccent)
        accents.pop_back();
    out += accents;
    if (!positional.empty()) {
        out.append(3, kEndText);
        out += positional;
    }
    if (!ascending) {
        out.push_back('\0');
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = static_cast<char>(~out[i]);
    }
    out.push_back('\0');
    return true;
}

} // namespace tabulex
