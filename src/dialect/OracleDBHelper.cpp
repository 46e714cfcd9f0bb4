/*
 * Builds SQL for Oracle. Upserts are written as MERGE against dual. Texts longer than 4,000 bytes
 * are split at character boundaries into TO_CLOB pieces, and long hex data into TO_BLOB pieces,
 * each joined with "||".
 */
#include "dialect/OracleDBHelper.h"

#include <algorithm>

namespace tabulex {

std::string TOracleDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '"', '"');
}

std::string TOracleDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                             const std::vector<std::string>& valueExpressions,
                                             const std::vector<std::string>& fieldNames,
                                             std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    // dual gives a one-row source, so the MERGE either updates the row matching the key or inserts
    // one.
    return "MERGE INTO " + p.Table + " USING dual ON (" + p.KeyCond + ")\r\n" +
           "WHEN MATCHED THEN UPDATE SET " + UpsertSets(p, valueExpressions, false) + "\r\n" +
           "WHEN NOT MATCHED THEN INSERT (" + p.Names + ")\r\n" + "VALUES (" + p.Values + ")";
}

std::string TOracleDBHelper::GetStringToDateFunction(TFieldType type) const {
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return "to_date";
    case ftTimeStamp:
        return "to_timestamp";
    case ftTimeStampOffset:
        return "to_timestamp_tz";
    default:
        // Any other field type gets an empty function name.
        return {};
    }
}

namespace {

//! The longest literal Oracle takes, in bytes.
constexpr std::size_t kMaxLiteralBytes = 4000;

//! Where a piece of at most kMaxLiteralBytes bytes starting at from ends, never inside a
//! UTF-8 character.
std::size_t PieceEnd(std::string_view text, std::size_t from) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so end moves back to the start of
    // that character. If a three-byte character starts at byte 3998, end becomes 3998. The end >
    // from guard stops it at from.
    std::size_t end = std::min(text.size(), from + kMaxLiteralBytes);
    while (end < text.size() && end > from &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

std::string TOracleDBHelper::TextLiteral(std::string_view text) const {
    // Text up to the limit is one ordinary literal.
    if (text.size() <= kMaxLiteralBytes)
        return TDBHelper::TextLiteral(text);
    std::string pieces;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = PieceEnd(text, from);
        // Each piece is wrapped in TO_CLOB so the "||" chain is CLOB concatenation, which has no
        // 4,000-byte cap.
        pieces += (from ? "||" : "") + std::string("TO_CLOB(") +
                  TDBHelper::TextLiteral(text.substr(from, end - from)) + ")";
        from = end;
    }
    return pieces;
}

std::string TOracleDBHelper::BinaryLiteral(std::string_view hex) const {
    CheckedHex(hex);
    if (hex.size() <= kMaxLiteralBytes)
        return "HEXTORAW('" + std::string(hex) + "')";
    std::string pieces;
    // Pieces are 4,000 hex digits, an even count, so a byte's two digits never fall in different
    // pieces.
    for (std::size_t from = 0; from < hex.size(); from += kMaxLiteralBytes)
        pieces += (from ? "||" : "") + std::string("TO_BLOB(HEXTORAW('") +
                  std::string(hex.substr(from, kMaxLiteralBytes)) + "'))";
    return pieces;
}

} // namespace tabulex
