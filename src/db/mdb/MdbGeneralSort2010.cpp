#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>
#include <cstdint>

namespace tabulex {

namespace {

// The General order of Access 2010 and later keys a text in sections: the two-byte weight of
// every character that counts, then the characters Access passes over in comparisons
// (apostrophe, hyphen), each with its place among the weighted ones. Letters weigh alike in
// either case; no section for case or accents is written for the characters below.
constexpr std::uint16_t kDigits[10] = {0x0D17, 0x0D19, 0x0D1A, 0x0D1B, 0x0D1C,
                                       0x0D1D, 0x0D1E, 0x0D1F, 0x0D20, 0x0D21};
constexpr std::uint16_t kLetters[26] = {0x0E02, 0x0E09, 0x0E0A, 0x0E1A, 0x0E21, 0x0E23, 0x0E25,
                                        0x0E2C, 0x0E32, 0x0E35, 0x0E36, 0x0E48, 0x0E51, 0x0E70,
                                        0x0E7C, 0x0E7E, 0x0E89, 0x0E8A, 0x0E91, 0x0E99, 0x0E9F,
                                        0x0EA2, 0x0EA4, 0x0EA6, 0x0EA7, 0x0EA9};
// Blanks and punctuation from U+0020 to U+002F, U+003A to U+0040, U+005B to U+0060 and
// U+007B to U+007E; 0 marks the two that are passed over.
constexpr std::uint16_t kPunctuation20[16] = {0x0702, 0x071C, 0x071D, 0x071F, 0x0721, 0x0723,
                                              0x0725, 0,      0x0727, 0x072A, 0x072D, 0x0803,
                                              0x072F, 0,      0x0733, 0x0735};
constexpr std::uint16_t kPunctuation3A[7] = {0x0737, 0x073A, 0x080E, 0x0812,
                                             0x0814, 0x073C, 0x073E};
constexpr std::uint16_t kPunctuation5B[6] = {0x073F, 0x0741, 0x0742, 0x0743, 0x0744, 0x0748};
constexpr std::uint16_t kPunctuation7B[4] = {0x074A, 0x074C, 0x074E, 0x0750};
// Tab, line feed, vertical tab, form feed and carriage return.
constexpr std::uint16_t kBlanks09[5] = {0x0705, 0x0706, 0x0707, 0x0708, 0x0709};

//! The weight of c, 0 when it has none here.
std::uint16_t Weight(std::uint32_t c) {
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    if (c >= 'a' && c <= 'z')
        return kLetters[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return kLetters[c - 'A'];
    if (c >= 0x20 && c <= 0x2F)
        return kPunctuation20[c - 0x20];
    if (c >= 0x3A && c <= 0x40)
        return kPunctuation3A[c - 0x3A];
    if (c >= 0x5B && c <= 0x60)
        return kPunctuation5B[c - 0x5B];
    if (c >= 0x7B && c <= 0x7E)
        return kPunctuation7B[c - 0x7B];
    if (c >= 0x09 && c <= 0x0D)
        return kBlanks09[c - 0x09];
    return 0;
}

//! The weight of a character passed over in comparisons (apostrophe, hyphen), else 0.
std::uint16_t PassedOverWeight(std::uint32_t c) {
    return c == '\'' ? 0x0680 : c == '-' ? 0x0682 : 0;
}

constexpr std::size_t kMaxCharacters = 255;
constexpr char kEndSection = 0x01;
constexpr std::uint16_t kPassedOverPlace = 0x8000; // flags the place of a passed-over character
constexpr std::uint16_t kFirstPlace = 7;           // its place before any weighted character
constexpr std::uint16_t kPlaceStep = 4;            // and the step per weighted character

void AppendBig16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

std::uint32_t CharacterAt(std::string_view utf16, std::size_t i) {
    return static_cast<std::uint8_t>(utf16[2 * i]) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(utf16[2 * i + 1])) << 8;
}

} // namespace

std::optional<TMdbTextOrder> MdbTextOrderOf(std::uint32_t sortOrder) {
    constexpr std::uint32_t kGeneral = 0x40900;     // language 1033, version 0
    constexpr std::uint32_t kGeneral2010 = 0x40901; // language 1033, version 1
    if (sortOrder == 0 || sortOrder == kGeneral)
        return TMdbTextOrder::General;
    if (sortOrder == kGeneral2010)
        return TMdbTextOrder::General2010;
    return std::nullopt;
}

bool MdbTextSortKey(TMdbTextOrder order, std::string_view utf16, bool ascending, std::string& out) {
    return order == TMdbTextOrder::General2010 ? MdbGeneral2010SortKey(utf16, ascending, out)
                                               : MdbGeneralSortKey(utf16, ascending, out);
}

bool MdbGeneral2010SortKey(std::string_view utf16, bool ascending, std::string& out) {
    const std::size_t count = std::min(utf16.size() / 2, kMaxCharacters);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = CharacterAt(utf16, i);
        if (!Weight(c) && !PassedOverWeight(c))
            return false;
    }
    const std::size_t start = out.size();
    std::string passedOver;
    std::uint16_t weighed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = CharacterAt(utf16, i);
        if (const std::uint16_t weight = Weight(c)) {
            AppendBig16(out, weight);
            ++weighed;
        } else {
            AppendBig16(passedOver, static_cast<std::uint16_t>(
                                        kPassedOverPlace | (kFirstPlace + kPlaceStep * weighed)));
            AppendBig16(passedOver, PassedOverWeight(c));
        }
    }
    out.push_back(kEndSection);
    if (!passedOver.empty()) {
        // The sections between (accents, case and the like) stay empty.
        out.append(3, kEndSection);
        out += passedOver;
    }
    MdbEndTextKey(out, start, ascending);
    return true;
}

} // namespace tabulex
