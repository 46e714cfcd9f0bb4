/*
 * DB2 SQL text: double-quoted names, a MERGE statement for insert-or-update, TIMESTAMP_FORMAT for
 * string dates and BLOB-wrapped binary constants.
 */
#include "dialect/DB2DBHelper.h"

namespace tabulex {

std::string TDB2DBHelper::QuoteName(std::string_view name) const {
    return QuoteWith(name, '"', '"');
}

std::string TDB2DBHelper::UpsertStatement(std::string_view schema, std::string_view table,
                                          const std::vector<std::string>& valueExpressions,
                                          const std::vector<std::string>& fieldNames,
                                          std::string_view keyField) const {
    // Builds one MERGE: the values form a one-row VALUES table named merge, matched to tab on the
    // key field. A match updates every field from merge, otherwise all fields are inserted. Lines
    // end with CRLF.
    const TUpsertParts p = UpsertParts(schema, table, valueExpressions, fieldNames, keyField);
    std::string mergeNames;
    std::string sets;
    for (size_t i = 0; i < p.Quoted.size(); ++i) {
        // For fields a and b this gives merge."a",merge."b" and
        // tab."a"=merge."a",tab."b"=merge."b".
        mergeNames += (i ? "," : "") + ("merge." + p.Quoted[i]);
        sets += (i ? "," : "") + ("tab." + p.Quoted[i] + "=merge." + p.Quoted[i]);
    }
    return "MERGE INTO " + p.Table + " AS tab\r\n" + "USING (VALUES\r\n\t(" + p.Values + ")\r\n" +
           ") AS merge (" + p.Names + ")\r\n" + "ON tab." + p.QuotedKey + " = merge." +
           p.QuotedKey + "\r\n" + "WHEN MATCHED THEN\r\n\tUPDATE SET " + sets + "\r\n" +
           "WHEN NOT MATCHED THEN\r\n\tINSERT (" + p.Names + ")\r\n\tVALUES (" + mergeNames + ")";
}

std::string TDB2DBHelper::GetStringToDateFunction(TFieldType) const {
    return "TIMESTAMP_FORMAT";
}

std::string TDB2DBHelper::BinaryLiteral(std::string_view hex) const {
    return "BLOB(" + TDBHelper::BinaryLiteral(hex) + ")";
}

} // namespace tabulex
