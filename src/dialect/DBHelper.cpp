/*
 * Supplies the base dialect behaviour that the dialect helpers override or build on: names stay
 * unquoted, texts are escaped by doubling apostrophes, binary values become X'..' literals, and
 * upserts throw. The protected helpers are shared: CheckedHex guards every binary literal,
 * QuoteWith with IsQuotedChain decides whether a name is already quoted, and UpsertParts builds
 * the table, name, value and key pieces that a dialect's UpsertStatement joins, with UpsertSets
 * giving its assignment list. QualifiedName, JoinQuotedNames and UpsertParts call the virtual
 * QuoteName, so each dialect's quoting reaches them.
 */
#include "dialect/DBHelper.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <cctype>
#include <stdexcept>

namespace tabulex {

using namespace formattext;

std::string TDBHelper::QuoteName(std::string_view name) const {
    return std::string(name);
}

// Doubling is the only escape: it's becomes it''s, so an apostrophe in the text cannot close the
// literal.
std::string TDBHelper::EscapeString(std::string_view text) const {
    return ReplaceAll(text, "'", "''");
}

std::string TDBHelper::TextLiteral(std::string_view text) const {
    return "'" + EscapeString(text) + "'";
}

std::string_view TDBHelper::CheckedHex(std::string_view hex) {
    // An odd count makes digits false from the start and && keeps it false, so ABC fails while
    // 0aFF passes; the cast keeps bytes above 127 from reaching isxdigit as negative values.
    bool digits = hex.size() % 2 == 0;
    for (char c : hex)
        digits = digits && std::isxdigit(static_cast<unsigned char>(c));
    // The message shows at most the first 40 characters, with "..." added when the value is
    // longer.
    if (!digits)
        throw std::runtime_error("Binary value is not hexadecimal: " +
                                 std::string(hex.substr(0, 40)) + (hex.size() > 40 ? "..." : ""));
    return hex;
}

std::string TDBHelper::BinaryLiteral(std::string_view hex) const {
    return "X'" + std::string(CheckedHex(hex)) + "'";
}

// With a dialect function F, placeholder :d and format yyyy-mm-dd this gives F(:d,'yyyy-mm-dd');
// the format goes in as written, without EscapeString.
std::string TDBHelper::StringToDateExpression(std::string_view placeholder, std::string_view format,
                                              TFieldType type) const {
    return GetStringToDateFunction(type) + "(" + std::string(placeholder) + ",'" +
           std::string(format) + "')";
}

std::string TDBHelper::UpsertStatement(std::string_view, std::string_view,
                                       const std::vector<std::string>&,
                                       const std::vector<std::string>&, std::string_view) const {
    // The message names DBType, or the class name when DBType is empty, as it is for this base.
    const std::string type = DBType().empty() ? std::string(ClassName()) : std::string(DBType());
    throw std::runtime_error("Upsert statements are not supported for the database type " + type);
}

// The base binds plain and large-object values alike as the bare named placeholder and ignores the
// column type.
std::string TDBHelper::ValueExpression(std::string_view paramName, std::string_view) const {
    return ":" + std::string(paramName);
}

std::string TDBHelper::LargeObjectValueExpression(std::string_view paramName,
                                                  std::string_view) const {
    return ":" + std::string(paramName);
}

// Reached only when a dialect has not overridden it: a dialect that claims string-to-date
// conversion must supply the name, so this throws; one that does not gets an empty name.
std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    if (ConvertsStringToDate())
        throw std::runtime_error("Class: " + std::string(ClassName()) +
                                 " Should implement GetStringToDateFunction");
    return {};
}

// The base applies no limit: the statement comes back unchanged whatever rowCount is.
std::string TDBHelper::TopRows(std::string_view sql, int) const {
    return std::string(sql);
}

std::string TDBHelper::FormattedDateColumn(std::string_view name, std::string_view) const {
    return QuoteName(name);
}

std::string TDBHelper::FormattedNumberColumn(std::string_view name, std::string_view) const {
    return QuoteName(name);
}

std::string TDBHelper::QualifiedName(std::string_view schema, std::string_view table) const {
    const std::string s = TrimWhiteSpace(schema);
    const std::string t = QuoteName(TrimWhiteSpace(table));
    // With bracket quoting, schema " dbo " and table "t" give [dbo].[t]; a blank schema gives just
    // [t].
    return s.empty() ? t : QuoteName(s) + "." + t;
}

std::string TDBHelper::JoinQuotedNames(const std::vector<std::string>& names) const {
    std::string result;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            result += ",";
        result += QuoteName(names[i]);
    }
    return result;
}

// Walks the name part by part: each part is a quoted run from open to close or a non-empty run of
// letters, digits, _, $ or #, and parts are separated by single points. An unclosed quote, a stray
// character or an empty part, as after a trailing point, returns false.
bool TDBHelper::IsQuotedChain(std::string_view name, char open, char close, bool doubledClose) {
    size_t i = 0;
    bool quoted = false;
    const size_t n = name.size();
    while (true) {
        if (i < n && name[i] == open) {
            ++i;
            while (true) {
                if (i >= n)
                    return false;
                if (name[i] == close) {
                    // With doubledClose a pair of closes stands for one close inside the part, so
                    // [a]]b] stays one part.
                    if (doubledClose && i + 1 < n && name[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            quoted = true;
        } else {
            const size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '_' ||
                             name[i] == '$' || name[i] == '#'))
                ++i;
            if (i == start)
                return false;
        }
        // A chain of plain words only, such as dbo.t, returns false, so it is quoted as a whole.
        if (i == n)
            return quoted;
        if (name[i] != '.')
            return false;
        ++i;
    }
}

std::string TDBHelper::QuoteWith(std::string_view name, char open, char close) {
    // Only names holding the open character are walked: [dbo].[t] passes through unchanged, while
    // [x fails the walk and is quoted below.
    if (name.find(open) != std::string_view::npos && IsQuotedChain(name, open, close, true))
        return std::string(name);
    const std::string closeText(1, close);
    // Every close inside is doubled, so a]b becomes [a]]b] and [x becomes [[x], each reading back
    // as one quoted part.
    return open + ReplaceAll(name, closeText, closeText + closeText) + close;
}

TDBHelper::TUpsertParts TDBHelper::UpsertParts(std::string_view schema, std::string_view table,
                                               const std::vector<std::string>& valueExpressions,
                                               const std::vector<std::string>& fieldNames,
                                               std::string_view keyField) const {
    // Names and values pair up by position, so their counts must match.
    if (valueExpressions.size() != fieldNames.size())
        throw std::runtime_error("Upsert statement: " + std::to_string(fieldNames.size()) +
                                 " fields but " + std::to_string(valueExpressions.size()) +
                                 " values");
    // key starts at size() to mean not found; both loop conditions stop at the first match, so
    // with duplicate names the earliest wins, and the SameText pass runs only when no exact match
    // was found.
    size_t key = fieldNames.size();
    for (size_t i = 0; i < fieldNames.size() && key == fieldNames.size(); ++i) {
        if (fieldNames[i] == keyField)
            key = i;
    }
    for (size_t i = 0; i < fieldNames.size() && key == fieldNames.size(); ++i) {
        if (SameText(fieldNames[i], keyField))
            key = i;
    }
    if (key == fieldNames.size())
        throw std::runtime_error("The update key " + std::string(keyField) +
                                 " is not one of the fields");
    // With bracket quoting, fields id,name, values :id,:name and key id give Names [id],[name],
    // Values :id,:name, KeyIndex 0 and KeyCond [id]=:id.
    TUpsertParts parts;
    parts.Table = QualifiedName(schema, table);
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        parts.Quoted.push_back(QuoteName(fieldNames[i]));
        parts.Names += (i ? "," : "") + parts.Quoted.back();
        parts.Values += (i ? "," : "") + valueExpressions[i];
    }
    parts.KeyIndex = key;
    parts.QuotedKey = parts.Quoted[key];
    parts.KeyCond = parts.QuotedKey + "=" + valueExpressions[key];
    return parts;
}

// valueExpressions must be the list UpsertParts was given, since Quoted is indexed by its
// positions.
std::string TDBHelper::UpsertSets(const TUpsertParts& parts,
                                  const std::vector<std::string>& valueExpressions,
                                  bool includeKey) {
    std::string sets;
    for (size_t i = 0; i < valueExpressions.size(); ++i) {
        // Leaving the key out of the example above gives just [name]=:name; the comma goes in only
        // once sets holds a pair, so skipping the first field leaves no leading comma.
        if (!includeKey && i == parts.KeyIndex)
            continue;
        sets += (sets.empty() ? "" : ",") + parts.Quoted[i] + "=" + valueExpressions[i];
    }
    return sets;
}

} // namespace tabulex
