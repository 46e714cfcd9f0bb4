/*
 * Parses a properties blob into named blocks of name=value texts. Parse checks the four-byte
 * signature, then walks length-prefixed chunks. A names chunk replaces the current name list, and
 * each block chunk after it is read by ReadBlock, whose records point at those names by index and
 * whose values DecodeValue turns into text by type code. Each length is checked against what
 * remains and the counts of blocks and names are capped, so damaged input ends the walk early.
 * Block, Value and Has then look names up without regard to case.
 */
#include "db/mdb/MdbProperties.h"

#include "db/mdb/MdbValue.h"
#include "platform/Strings.h"

namespace tabulex {

namespace {

// Caps on blocks and names, so a blob that repeats small chunks cannot grow the result without
// bound.
constexpr std::size_t kMaxBlocks = 4096;
constexpr std::size_t kMaxNames = 4096;

// Access type codes as used in property records.
enum : int {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLong = 0x04,
    kMoney = 0x05,
    kFloat = 0x06,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kMemo = 0x0C,
    kGuid = 0x0F,
};

// Turns one value into text by its type code. A value too short for its type gives empty text,
// except a Bool, whose empty value reads as False. For kInt the 16 bits read by MdbU16 are taken
// as signed, so 0xFFFF gives -1. A 16-byte Binary value under the name GUID is shown as a GUID;
// other Binary values and unknown types are shown as upper-case hex.
std::string DecodeValue(int type, const std::uint8_t* p, std::size_t size,
                        const TMdbProperties::TTextDecoder& decodeText, std::string_view name) {
    std::string out;
    switch (type) {
    case kBool:
        out = size > 0 && p[0] != 0 ? "True" : "False";
        break;
    case kByte:
        if (size >= 1)
            out = std::to_string(p[0]);
        break;
    case kInt:
        if (size >= 2)
            out = std::to_string(static_cast<std::int16_t>(MdbU16(p)));
        break;
    case kLong:
        if (size >= 4)
            out = std::to_string(static_cast<std::int32_t>(MdbU32(p)));
        break;
    case kMoney:
        if (size >= 8)
            AppendCurrencyText(out, static_cast<std::int64_t>(MdbU64(p)));
        break;
    case kFloat:
        if (size >= 4)
            AppendDouble(out, FloatToDouble(MdbFloat(p)));
        break;
    case kDouble:
        if (size >= 8)
            AppendDouble(out, MdbDouble(p));
        break;
    case kDateTime:
        if (size >= 8) {
            TDbDateTime value;
            if (DateTimeFromSerial(MdbDouble(p), value))
                AppendDateTimeText(out, value);
        }
        break;
    case kText:
    case kMemo:
        decodeText(out, p, size);
        break;
    case kGuid:
        if (size >= 16)
            AppendGuidText(out, p);
        break;
    case kBinary:
        if (size == 16 && SameText(name, "GUID"))
            AppendGuidText(out, p);
        else
            AppendHexUpper(out, std::string_view(reinterpret_cast<const char*>(p), size));
        break;
    default:
        AppendHexUpper(out, std::string_view(reinterpret_cast<const char*>(p), size));
        break;
    }
    return out;
}

// A names chunk: (int16 length, name bytes) repeated.
std::vector<std::string> ReadNames(const std::uint8_t* p, std::size_t size,
                                   const TMdbProperties::TTextDecoder& decodeText) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    // Each name costs two length bytes plus its text, and a length running past the chunk ends the
    // list. With 7 bytes holding length 3, three name bytes and then length 5, only the first name
    // is kept.
    while (pos + 2 <= size && names.size() < kMaxNames) {
        const std::size_t length = MdbU16(p + pos);
        pos += 2;
        if (pos + length > size)
            break;
        std::string name;
        decodeText(name, p + pos, length);
        names.push_back(std::move(name));
        pos += length;
    }
    return names;
}

// A property block: int32 block length, int16 name length, name, then records of
// (int16 record length, byte flags, byte type, int16 name index, int16 value size, value).
TMdbProperties::TBlock ReadBlock(const std::uint8_t* p, std::size_t size,
                                 const std::vector<std::string>& names,
                                 const TMdbProperties::TTextDecoder& decodeText) {
    TMdbProperties::TBlock block;
    if (size < 6)
        return block;
    // The first four bytes, the block's own length, are not used; the name length follows them.
    const std::size_t nameLength = MdbU16(p + 4);
    std::size_t pos = 6;
    if (pos + nameLength > size)
        return block;
    decodeText(block.Name, p + pos, nameLength);
    pos += nameLength;
    // A record ends the block if it is shorter than 8 bytes, runs past what is left, holds a value
    // bigger than itself or names an index past the current names. Requiring at least 8 bytes also
    // makes each step advance. The flags byte at offset 2 is not read.
    while (pos + 8 <= size) {
        const std::size_t recordLength = MdbU16(p + pos);
        const int type = p[pos + 3];
        const std::size_t nameIndex = MdbU16(p + pos + 4);
        const std::size_t valueSize = MdbU16(p + pos + 6);
        if (recordLength < 8 || pos + recordLength > size || 8 + valueSize > recordLength ||
            nameIndex >= names.size())
            break;
        const std::string& name = names[nameIndex];
        block.Values.emplace_back(name,
                                  DecodeValue(type, p + pos + 8, valueSize, decodeText, name));
        pos += recordLength;
    }
    return block;
}

} // namespace

TMdbProperties TMdbProperties::Parse(const std::uint8_t* data, std::size_t size,
                                     const TTextDecoder& decodeText) {
    TMdbProperties result;
    if (size < 4 ||
        (std::string_view(reinterpret_cast<const char*>(data), 4) != std::string_view("KKD\0", 4) &&
         std::string_view(reinterpret_cast<const char*>(data), 4) != std::string_view("MR2\0", 4)))
        return result;
    std::vector<std::string> names;
    std::size_t pos = 4;
    while (pos + 6 <= size && result.FBlocks.size() < kMaxBlocks) {
        // Each chunk opens with a four-byte length that counts its own six-byte header, followed
        // by a two-byte type.
        const std::size_t chunkLength = MdbU32(data + pos);
        const int chunkType = MdbU16(data + pos + 4);
        // A chunk shorter than its own header would never advance: the end of what we read.
        if (chunkLength < 6 || chunkLength > size - pos)
            break;
        const std::uint8_t* body = data + pos + 6;
        const std::size_t bodySize = chunkLength - 6;
        // A block can only name properties through a names chunk read before it, since names holds
        // the last one seen. Chunks of any other type are stepped over.
        if (chunkType == 0x80)
            names = ReadNames(body, bodySize, decodeText);
        else if (chunkType <= 0x02)
            result.FBlocks.push_back(ReadBlock(body, bodySize, names, decodeText));
        pos += chunkLength;
    }
    return result;
}

// When several blocks share a name, the first one is returned.
const TMdbProperties::TBlock* TMdbProperties::Block(std::string_view name) const {
    for (const TBlock& block : FBlocks)
        if (SameText(block.Name, name))
            return &block;
    return nullptr;
}

// An empty result cannot tell a missing property from one whose text is empty; Has tells them
// apart.
std::string TMdbProperties::Value(std::string_view block, std::string_view property) const {
    if (const TBlock* found = Block(block))
        for (const auto& [name, value] : found->Values)
            if (SameText(name, property))
                return value;
    return {};
}

bool TMdbProperties::Has(std::string_view block, std::string_view property) const {
    if (const TBlock* found = Block(block))
        for (const auto& entry : found->Values)
            if (SameText(entry.first, property))
                return true;
    return false;
}

} // namespace tabulex
