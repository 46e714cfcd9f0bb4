#pragma once

#include "model/FieldType.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Everything that differs between SQL dialects: quoting of names, escaping of texts, the
//! top-N form, date conversion functions and the one-record upsert statement.
class TDBHelper {
public:
    virtual ~TDBHelper() = default;

    //! The class name, e.g. "TMsSqlDBHelper".
    virtual std::string_view ClassName() const { return "TDBHelper"; }
    //! The database type, e.g. "MsSql"; empty for the base.
    virtual std::string_view DBType() const { return {}; }

    //! The name as an identifier of the dialect. A name is left as it is only when it is
    //! already a complete quoted identifier (or a "."-chain of them and plain words); any
    //! closing quote inside is doubled, so no name can end the quote early.
    virtual std::string QuoteName(std::string_view name) const;
    //! The text ready to stand between apostrophes.
    virtual std::string EscapeString(std::string_view text) const;
    //! The whole literal of a text value: EscapeString between apostrophes, in the form the
    //! dialect keeps every character of (national or long-text forms where it needs them).
    virtual std::string TextLiteral(std::string_view text) const;
    //! The literal of binary data given as hexadecimal digits (an even number of them), so
    //! that a binary column stores the bytes and not their digits. Throws on other text.
    virtual std::string BinaryLiteral(std::string_view hex) const;
    //! How many digits of a fraction of a second the dialect's timestamp literal keeps.
    virtual int TimeFractionDigits() const { return 7; }
    //! The expression that turns the text of placeholder into a date by the dialect's
    //! format text: by default GetStringToDateFunction(type) + "(" placeholder ",'" format
    //! "')".
    virtual std::string StringToDateExpression(std::string_view placeholder,
                                               std::string_view format, TFieldType type) const;
    virtual bool UsesTransactions() const { return true; }
    virtual int CommitInterval() const { return 1000; }
    //! One statement that inserts the record or updates it by the key field. Dialects
    //! without one (Access, DBF) throw std::runtime_error.
    virtual std::string UpsertStatement(std::string_view schema, std::string_view table,
                                        const std::vector<std::string>& valueExpressions,
                                        const std::vector<std::string>& fieldNames,
                                        std::string_view keyField) const;
    //! The value expression of placeholder N for a column of database type text T.
    virtual std::string ValueExpression(std::string_view paramName,
                                        std::string_view typeText) const;
    virtual std::string LargeObjectValueExpression(std::string_view paramName,
                                                   std::string_view typeText) const;
    //! The word for "now" that the dialect accepts in place of a date value (Oracle).
    virtual std::string CurrentDateWord() const { return {}; }
    //! Whether date values are written through a string-to-date function.
    virtual bool ConvertsStringToDate() const = 0;
    //! That function's name for a field type.
    virtual std::string GetStringToDateFunction(TFieldType type) const;
    virtual std::string TestQuery() const { return {}; }
    //! The statement limited to its first rows.
    virtual std::string TopRows(std::string_view sql, int rowCount) const;
    virtual std::string FormattedDateColumn(std::string_view name, std::string_view format) const;
    virtual std::string FormattedNumberColumn(std::string_view name, std::string_view format) const;
    virtual std::string BlobTypeName() const { return "BLOB"; }
    virtual std::string ClobTypeName() const { return "CLOB"; }
    //! Whether the query's own record count can be trusted for the statement.
    virtual bool CanUseRecordCount(std::string_view sql) const { return true; }

    //! QuoteName of the trimmed table, after QuoteName of the trimmed schema and "." when
    //! the schema is not blank.
    std::string QualifiedName(std::string_view schema, std::string_view table) const;
    //! QuoteName of each entry, joined by ",".
    std::string JoinQuotedNames(const std::vector<std::string>& names) const;

protected:
    //! The hexadecimal digits checked: an even number of 0-9, A-F, a-f. Throws naming the
    //! start of the value otherwise.
    static std::string_view CheckedHex(std::string_view hex);
    //! The safe quoting shared by the dialects: open + name with every close doubled +
    //! close, unless the name already is a well-formed quoted identifier chain.
    static std::string QuoteWith(std::string_view name, char open, char close);
    //! Whether the name consists of quoted identifiers and plain words joined by ".", with
    //! at least one quoted part; doubledClose tells whether a doubled close stays inside.
    static bool IsQuotedChain(std::string_view name, char open, char close, bool doubledClose);

    //! The pieces every upsert is made of.
    struct TUpsertParts {
        std::string Table;     // QualifiedName
        std::string Names;     // quoted names joined by ","
        std::string Values;    // value expressions joined by ","
        std::string KeyCond;   // quoted key "=" its value expression
        std::string QuotedKey; // quoted key
        std::vector<std::string> Quoted;
        size_t KeyIndex = 0;
    };
    TUpsertParts UpsertParts(std::string_view schema, std::string_view table,
                             const std::vector<std::string>& valueExpressions,
                             const std::vector<std::string>& fieldNames,
                             std::string_view keyField) const;
    //! quoted name "=" value expression for every field, or every field but the key.
    static std::string UpsertSets(const TUpsertParts& parts,
                                  const std::vector<std::string>& valueExpressions,
                                  bool includeKey);
};

} // namespace tabulex
