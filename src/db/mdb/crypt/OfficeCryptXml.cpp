/*
 * Parses agile encryption's XML description with expat and fills a TOfficeCryptHeader from two
 * elements: the first keyData of the encryption namespace and the first encryptedKey of the
 * password key encryptor namespace. OnStart copies their attributes into maps during the parse.
 * After the parse, ReadKeyData and ReadPasswordKey turn those maps into typed header fields
 * through the Attribute, Number, Base64 and Hash helpers. Each helper throws EOfficeCryptHeader
 * naming the element and attribute that is missing or bad. A document type declaration stops the
 * parse and is reported as damage.
 */
#include "db/mdb/crypt/OfficeCryptXml.h"

#include <charconv>
#include <cstring>
#include <expat.h>
#include <map>
#include <memory>
#include <string>

namespace tabulex {

namespace {

constexpr char kEncryptionNs[] = "http://schemas.microsoft.com/office/2006/encryption";
constexpr char kPasswordNs[] = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
// Upper bound in bytes on either salt; ReadKeyData and ReadPasswordKey reject anything longer.
constexpr std::size_t kMaxSalt = 64;

using TAttributes = std::map<std::string, std::string>;

// State shared by the expat callbacks and ReadAgileDescription: the captured attribute maps, flags
// for which elements and whether a doctype were seen, and the parser, so that OnDoctype can stop
// it.
struct TDescription {
    TAttributes KeyData;
    TAttributes PasswordKey;
    bool HasKeyData = false;
    bool HasPasswordKey = false;
    bool HasDoctype = false;
    XML_Parser Parser = nullptr;
};

struct TParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Names arrive as "namespace|local" because the parser is created with '|' as separator, so the
// comparison includes the full namespace URI. Only the first occurrence of each element is
// captured; later ones leave target null and keep the first one's values.
void OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* description = static_cast<TDescription*>(user);
    const std::string full = name;
    TAttributes* target = nullptr;
    if (full == std::string(kEncryptionNs) + "|keyData" && !description->HasKeyData) {
        description->HasKeyData = true;
        target = &description->KeyData;
    } else if (full == std::string(kPasswordNs) + "|encryptedKey" && !description->HasPasswordKey) {
        description->HasPasswordKey = true;
        target = &description->PasswordKey;
    }
    // Expat passes attributes as a null-terminated array of name, value pairs, hence the step of
    // two.
    for (std::size_t i = 0; target && attributes[i]; i += 2)
        (*target)[attributes[i]] = attributes[i + 1];
}

void OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // A description has no document type; refusing one keeps entity expansion out.
    auto* description = static_cast<TDescription*>(user);
    description->HasDoctype = true;
    // XML_FALSE makes the stop final, so XML_Parse returns an error status; ReadAgileDescription
    // checks HasDoctype before the status so the doctype is what gets reported.
    XML_StopParser(description->Parser, XML_FALSE);
}

// Prefixes every reason so it reads as a phrase about the description, e.g. "its encryption
// description has no keyData".
[[noreturn]] void Damaged(const std::string& what) {
    throw EOfficeCryptHeader("its encryption description " + what, false);
}

const std::string& Attribute(const TAttributes& attributes, const char* element, const char* name) {
    const auto found = attributes.find(name);
    if (found == attributes.end())
        Damaged("has no " + std::string(name) + " in its " + element);
    return found->second;
}

// The whole attribute must be decimal digits: from_chars has to consume every character, so an
// empty value, a blank or a sign is rejected, and a value above the uint32 range fails too. The
// bounds are inclusive; keyBits="512" against 128 to 256 throws with "(128 to 256 allowed)".
std::uint32_t Number(const TAttributes& attributes, const char* element, const char* name,
                     std::uint32_t low, std::uint32_t high) {
    const std::string& text = Attribute(attributes, element, name);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        Damaged("gives " + std::string(name) + "=\"" + text + "\" in its " + element + " (" +
                std::to_string(low) + " to " + std::to_string(high) + " allowed)");
    return value;
}

// Requires at least minimum decoded bytes and a length that is a multiple of multiple; with
// multiple 16 a 20-byte value is rejected, so the AES decryption later needs no padding.
TCryptBytes Base64(const TAttributes& attributes, const char* element, const char* name,
                   std::size_t minimum, std::size_t multiple) {
    TCryptBytes bytes;
    if (!CryptBase64(Attribute(attributes, element, name), bytes))
        Damaged("has " + std::string(name) + " in its " + element + " that is not base64");
    if (bytes.size() < minimum || bytes.size() % multiple != 0)
        Damaged("has " + std::string(name) + " of " + std::to_string(bytes.size()) +
                " bytes in its " + element);
    return bytes;
}

// "SHA1" and "SHA-1" both mean SHA-1. Any other name throws with the second argument true, as the
// unsupported cipher and certificate cases do, while Damaged passes false.
TCryptHash Hash(const TAttributes& attributes, const char* element) {
    const std::string& name = Attribute(attributes, element, "hashAlgorithm");
    if (name == "SHA1" || name == "SHA-1")
        return TCryptHash::Sha1;
    if (name == "SHA256")
        return TCryptHash::Sha256;
    if (name == "SHA384")
        return TCryptHash::Sha384;
    if (name == "SHA512")
        return TCryptHash::Sha512;
    throw EOfficeCryptHeader("it is encrypted with hash " + name +
                                 ", which this program "
                                 "cannot use",
                             true);
}

//! The cipher must be AES in CBC mode with 16-byte blocks; gives the key size in bytes.
std::size_t AesKeyBytes(const TAttributes& attributes, const char* element) {
    const std::string& cipher = Attribute(attributes, element, "cipherAlgorithm");
    const std::string& chaining = Attribute(attributes, element, "cipherChaining");
    if (cipher != "AES" || chaining != "ChainingModeCBC")
        throw EOfficeCryptHeader("it is encrypted with " + cipher + " in " + chaining +
                                     ", which this program cannot read",
                                 true);
    // Only checks that blockSize is exactly 16; the value itself is not kept.
    Number(attributes, element, "blockSize", 16, 16);
    const std::uint32_t bits = Number(attributes, element, "keyBits", 128, 256);
    // The range check lets through values such as 160, so this rejects everything but the three
    // AES sizes; 256 bits gives 32 bytes.
    if (bits != 128 && bits != 192 && bits != 256)
        Damaged("gives an AES key of " + std::to_string(bits) + " bits in its " + element);
    return bits / 8;
}

void ReadKeyData(TOfficeCryptHeader& header, const TAttributes& keyData) {
    header.DataHash = Hash(keyData, "keyData");
    header.DataKeyBytes = AesKeyBytes(keyData, "keyData");
    // The data salt must decode to 1 to 64 bytes.
    header.DataSalt = Base64(keyData, "keyData", "saltValue", 1, 1);
    if (header.DataSalt.size() > kMaxSalt)
        Damaged("has a salt of " + std::to_string(header.DataSalt.size()) + " bytes");
}

void ReadPasswordKey(TOfficeCryptHeader& header, const TAttributes& key) {
    const char* element = "password key encryptor";
    header.KeyHash = Hash(key, element);
    header.KeyBytes = AesKeyBytes(key, element);
    header.SpinCount = Number(key, element, "spinCount", 0, kMaxSpinCount);
    header.KeySalt = Base64(key, element, "saltValue", 1, 1);
    if (header.KeySalt.size() > kMaxSalt)
        Damaged("has a salt of " + std::to_string(header.KeySalt.size()) + " bytes");
    // CryptHash over no parts is used only for the digest length, e.g. 20 bytes for SHA-1 and 64
    // for SHA-512.
    const std::size_t hashBytes = CryptHash(header.KeyHash, {}).size();
    // Each encrypted value must be whole 16-byte AES blocks and at least as long as what it hides.
    // For example, a SHA-1 verifier hash needs at least 20 bytes, so at least 32 bytes given the
    // multiple of 16.
    header.EncryptedVerifierInput =
        Base64(key, element, "encryptedVerifierHashInput", header.KeySalt.size(), 16);
    header.EncryptedVerifierHash =
        Base64(key, element, "encryptedVerifierHashValue", hashBytes, 16);
    // Uses DataKeyBytes, so ReadKeyData has to have run first.
    header.EncryptedKey = Base64(key, element, "encryptedKeyValue", header.DataKeyBytes, 16);
}

} // namespace

void ReadAgileDescription(TOfficeCryptHeader& header, const std::uint8_t* xml, std::size_t size) {
    // The description ends at the first zero byte when the page pads it.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(xml, 0, size));
    const std::size_t length = end ? static_cast<std::size_t>(end - xml) : size;
    TDescription description;
    // The namespace-aware parser joins URI and local name with '|', the form OnStart compares. The
    // unique_ptr frees the parser on every throw below.
    std::unique_ptr<XML_ParserStruct, TParserFree> parser(XML_ParserCreateNS(nullptr, '|'));
    if (!parser)
        throw EOfficeCryptHeader("its encryption description cannot be read: out of memory", false);
    description.Parser = parser.get();
    XML_SetUserData(parser.get(), &description);
    XML_SetStartElementHandler(parser.get(), OnStart);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    const XML_Status status =
        XML_Parse(parser.get(), reinterpret_cast<const char*>(xml), static_cast<int>(length), 1);
    // Checked before the status, because a doctype stop also makes the status an error.
    if (description.HasDoctype)
        Damaged("has a document type declaration");
    if (status != XML_STATUS_OK)
        Damaged("is not well-formed XML (" +
                std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at byte " +
                std::to_string(XML_GetCurrentByteIndex(parser.get())) + ")");
    if (!description.HasKeyData)
        Damaged("has no keyData");
    // A description without a password key encryptor is treated as certificate encryption, which
    // is reported as unsupported rather than damaged.
    if (!description.HasPasswordKey)
        throw EOfficeCryptHeader("it is encrypted for a certificate, not with a password", true);
    // ReadKeyData runs first because ReadPasswordKey's encryptedKeyValue check needs DataKeyBytes.
    ReadKeyData(header, description.KeyData);
    ReadPasswordKey(header, description.PasswordKey);
}

} // namespace tabulex
