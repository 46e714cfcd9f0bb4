/*
 * Fits the base helper to SQL Server: bracket-quoted names, an if-not-exists upsert, values passed
 * through convert to the column type, N-prefixed text literals when any byte is 0x80 or above, and
 * unquoted 0x binary literals.
 */
#include "dialect/MsSqlDBHelper.h"

namespace tabulex {

std::string TMsSqlDBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '[', ']');
}

std::string TMsSqlDBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                            const std::vector<std::string>& valueExpressions,
                                            const std::vector<std::string>& fieldNames,
                                            std::string_view keyField) const {
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    // The key condition is tested first; the row is then inserted, or every field, the key
    // included, is updated where the key matches.
    return "if not exists (select 1 from " + p.Table + " where " + p.KeyCond + ")\r\n\t" +
           "insert into " + p.Table + " (" + p.Names + ") values (" + p.Values + ")\r\n" +
           "else\r\n\t" + "update " + p.Table + " set " + UpsertSets(p, valueExpressions, true) +
           " where " + p.KeyCond;
}

std::string TMsSqlDBHelper::ValueExpression(std::string_view paramName,
                                            std::string_view typeText) const {
    // Example: paramName p and type int give convert(int,:p); large objects take the same form.
    return "convert(" + std::string(typeText) + ",:" + std::string(paramName) + ")";
}

std::string TMsSqlDBHelper::LargeObjectValueExpression(std::string_view paramName,
                                                       std::string_view typeText) const {
    return ValueExpression(paramName, typeText);
}

std::string TMsSqlDBHelper::TextLiteral(std::string_view text) const {
    // One byte of 0x80 or above is enough to switch the whole literal to the N form.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return "N" + TDBHelper::TextLiteral(text);
    return TDBHelper::TextLiteral(text);
}

std::string TMsSqlDBHelper::BinaryLiteral(std::string_view hex) const {
    return "0x" + std::string(CheckedHex(hex));
}

} // namespace tabulex
