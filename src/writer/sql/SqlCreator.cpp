/*
 * Turns a destination structure and a source into SQL text. SetTableStruct and SetSource record
 * the dialect, the table and the field types; both clear the split statement, so Prepare must run
 * after them and before any record. Prepare classifies each field, picks a placeholder stem, wraps
 * each placeholder in its value expression, builds the statement for the mode and cuts it into
 * fixed pieces and per-field slots. For each record, RenderValue turns every value into the text
 * for its slot, and AppendStatement joins the pieces. The number form detected for a field is kept
 * across records until the next Prepare.
 */
#include "writer/sql/SqlCreator.h"

#include "dialect/Dialects.h"
#include "log/Log.h"
#include "platform/Strings.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace tabulex {

namespace {

//! Texts that stand for "no date" in a date field of untyped data.
constexpr std::string_view NullDateWords[] = {"",
                                              "-",
                                              "--",
                                              "null",
                                              "n/a",
                                              "1899-12-31",
                                              "1899-12-31 00:00:00",
                                              "1900-01-01",
                                              "1900-01-01 00:00:00",
                                              "0000-00-00 00:00:00.0",
                                              "00-00-0000",
                                              "0/0/0 0:0:0.0"};
//! Texts that stand for "no number" in a numeric field.
constexpr std::string_view NullNumberWords[] = {"null", "n/a", "na", "nan", "-", "--", ""};

// The match is exact and case-sensitive, so callers lower-case the text first; both word lists
// hold "", so an empty text matches.
template <std::size_t N>
bool IsOneOf(std::string_view text, const std::string_view (&words)[N]) {
    for (std::string_view word : words)
        if (text == word)
            return true;
    return false;
}

//! Types whose values are texts, where an empty value is an empty string.
bool IsTextFieldType(TFieldType type) {
    // ftUnknown counts as text, so a source field of unknown type keeps an empty value as an empty
    // string instead of null.
    switch (type) {
    case ftUnknown:
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftVariant:
        return true;
    default:
        return false;
    }
}

//! Types whose values come as hexadecimal digits of their bytes.
bool IsBinaryValueType(TFieldType type) {
    return IsBinaryFieldType(type) || type == ftBytes;
}

//! The modes a statement can be built for.
constexpr std::string_view KnownModes[] = {"insert", "update", "upsert", "replace"};

//! A date or number text made one line: "'&" becomes "&", each CR and LF a blank.
std::string OneLine(std::string_view value) {
    std::string text = ReplaceAll(value, "'&", "&");
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

//! The letters and digits of a name, for readable placeholders.
std::string SafeName(std::string_view name) {
    std::string safe;
    // The placeholder stays distinct through its index, not through this text, which may be empty;
    // "Unit Price" gives "UnitPrice". The cast keeps negative char values out of std::isalnum.
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            safe.push_back(c);
    return safe;
}

//! Digits with an optional sign and one optional decimal point between digits: what the
//! number parser gives back unchanged for a field of plain numbers.
bool IsSimpleDecimal(std::string_view text) {
    // A sign is skipped only when more follows, so "-" alone fails. A point counts only after a
    // digit and before the last character. "-12.5" and "+7" pass; ".5", "5.", "1.2.3" and "" fail.
    std::size_t i = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t start = i;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !point && i > start && i + 1 < text.size())
            point = true;
        else if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return i > start;
}

// The comparison ignores case; such a format leaves the placeholder bare in DateExpression.
bool IsUndetectedFormat(std::string_view format) {
    return format.empty() || SameText(format, TDateFormatParser::AutoDetect) ||
           SameText(format, TDateFormatParser::DetectPerRecord);
}

//! The names for a message: the first twenty, then how many more there are.
std::string JoinNames(const std::vector<std::string>& names) {
    // With 25 names this gives the first 20 joined by ", ", then " and 5 more".
    constexpr std::size_t shown = 20;
    if (names.size() <= shown)
        return Join(names, ", ");
    return Join(std::vector<std::string>(names.begin(), names.begin() + shown), ", ") + " and " +
           std::to_string(names.size() - shown) + " more";
}

} // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(const TTableStruct* tableStruct) {
    TableStruct = tableStruct;
    const std::string type = tableStruct ? tableStruct->DBType : std::string();
    // The helper and parser are rebuilt only on the first call or when the database type changes.
    // An empty type, or a null structure, leaves Helper null, which Prepare then reports; a parser
    // is still made.
    if (!DateParser || type != FDBType) {
        Helper = type.empty() ? nullptr : NewDBHelper(type);
        DateParser = NewDateFormatParser(type);
        FDBType = type;
    }
    // Dropping the split statement means AppendStatement writes nothing until Prepare runs again
    // for the new structure.
    FParts.clear();
}

void TSqlCreator::SetSource(const std::string& tableName,
                            const std::vector<std::string>& fieldNames,
                            const TFieldTypeMap& fieldTypes) {
    FSourceTable = tableName;
    FSourceNames = fieldNames;
    FSourceTypes = fieldTypes;
    SourceNumericFields.clear();
    // Names keep the source order, and only names with a known numeric type are taken.
    for (const std::string& name : fieldNames) {
        auto it = fieldTypes.find(name);
        if (it != fieldTypes.end() && IsNumericFieldType(it->second))
            SourceNumericFields.push_back(name);
    }
    FParts.clear();
}

std::string TSqlCreator::Mode() const {
    // Without a structure the mode is "replace".
    return LowerCase(TableStruct ? TableStruct->Mode : std::string("Replace"));
}

std::string TSqlCreator::TableName() const {
    // The destination's table name is used first, then the source table; both are trimmed, and if
    // both are empty the export stops.
    std::string table(Trim(TableStruct ? TableStruct->TableName : std::string()));
    if (table.empty())
        table = Trim(FSourceTable);
    if (table.empty())
        throw std::runtime_error("The SQL export needs a destination table name (DestTable)");
    return table;
}

std::string TSqlCreator::DeleteStatement() const {
    // Expects SetTableStruct to have given a structure with a database type, since TableStruct and
    // Helper are both used directly.
    return "delete from " + Helper->QualifiedName(TableStruct->SchemaName, TableName()) + ";\r\n";
}

void TSqlCreator::ClassifyField(std::size_t index, TField& field) const {
    const TTableStruct& map = *TableStruct;
    const std::string& name = field.Name;
    // The date format is looked up by destination name first, then by the source name of the same
    // reader column.
    const std::string& sourceName = index < FSourceNames.size() ? FSourceNames[index] : name;
    const std::string& columnFormat = map.DateFormats.Contains(name)
                                          ? map.DateFormats.Value(name)
                                          : map.DateFormats.Value(sourceName);
    // The destination's own type map has priority over source types. Under it, a column date
    // format is used only for fields whose type is a date type.
    if (!map.FieldTypes.empty()) {
        field.Type = map.FieldTypeOf(name);
        field.Kind = IsDateTimeFieldType(field.Type)  ? TFieldKind::Date
                     : IsNumericFieldType(field.Type) ? TFieldKind::Numeric
                     : field.Type == ftBoolean        ? TFieldKind::Boolean
                     : IsBinaryValueType(field.Type)  ? TFieldKind::Binary
                                                      : TFieldKind::Text;
        if (field.Kind == TFieldKind::Date)
            field.DateFormat = columnFormat;
    } else if (!FSourceTypes.empty()) {
        // A typed source says what each value is: its dates come in the reader's one known
        // form, its numbers stay numbers and its texts stay texts whatever they look like.
        auto it = FSourceTypes.find(sourceName);
        // A name the source did not type gets ftUnknown, so it falls through as text, keeping
        // empty strings.
        field.Type = it == FSourceTypes.end() ? ftUnknown : it->second;
        field.EmptyIsNull = !IsTextFieldType(field.Type);
        if (IsDateTimeFieldType(field.Type)) {
            field.Kind = TFieldKind::Date;
            field.KnownDate = true;
            field.Fraction = field.Type == ftTimeStamp;
            // A timestamp gets the known date-time form plus a point and one 'f' per dialect
            // fraction digit (3 digits give ".fff"), translated to the dialect. Other date types
            // use the dialect's known form for their type.
            field.DateFormat =
                field.Fraction
                    ? DateParser->TranslateDateFormat(
                          TDateFormatParser::KnownDateFormat(ftDateTime) + "." +
                          std::string(static_cast<std::size_t>(Helper->TimeFractionDigits()), 'f'))
                    : DateParser->KnownDialectDateFormat(field.Type);
        } else if (IsBinaryValueType(field.Type)) {
            field.Kind = TFieldKind::Binary;
        } else if (IsNumericFieldType(field.Type)) {
            field.Kind = TFieldKind::Numeric;
        } else if (field.Type == ftBoolean) {
            field.Kind = TFieldKind::Boolean;
        } else if (!columnFormat.empty()) {
            field.Kind = TFieldKind::Date;
            field.DateFormat = columnFormat;
        }
    } else if (!columnFormat.empty()) {
        field.Kind = TFieldKind::Date;
        field.DateFormat = columnFormat;
    } else if (map.IsNumericField(name)) {
        field.Kind = TFieldKind::Numeric;
    }
    // Null-if texts are found by destination name only, whatever typed the field.
    field.HasNullIf = map.NullIfTexts.Contains(name);
    field.NullIf = map.NullIfTexts.Value(name);
}

void TSqlCreator::ClassifyFields(const std::vector<std::string>& fieldNames) {
    FFields.clear();
    DateFields.clear();
    NumericFields.clear();
    LargeObjectFields.clear();
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        TField field;
        field.Name = fieldNames[i];
        ClassifyField(i, field);
        if (field.Kind == TFieldKind::Date)
            DateFields.push_back(field.Name);
        else if (field.Kind == TFieldKind::Numeric)
            NumericFields.push_back(field.Name);
        if (IsLargeObjectFieldType(field.Type))
            LargeObjectFields.push_back(field.Name);
        // The format reaches the statement's text through DateExpression, so these characters are
        // refused before anything is written.
        if (field.DateFormat.find_first_of("'\\") != std::string::npos)
            throw std::runtime_error(
                "The date format of the field " + field.Name +
                " can not hold an apostrophe or a backslash: " + field.DateFormat);
        FFields.push_back(std::move(field));
    }
    // Every field starts undetected again, so a new Prepare detects number forms afresh.
    NumberFormats.assign(FFields.size(), nfUndefined);
}

std::string TSqlCreator::DateExpression(const TField& field, const std::string& placeholder) const {
    // The raw placeholder is used when the dialect does not convert strings to dates, or when the
    // format is not fixed.
    if (!Helper->ConvertsStringToDate() || IsUndetectedFormat(field.DateFormat))
        return placeholder;
    // A field made a date only by its format, with no date type, is treated as ftDateTime.
    const TFieldType type = IsDateTimeFieldType(field.Type) ? field.Type : ftDateTime;
    const std::string format = DateParser->FieldTypeDateFormat(field.DateFormat, type);
    if (format.empty() || SameText(format, TDateFormatParser::AutoDetect))
        return placeholder;
    // A translated format that holds "ParamName" is used as a template: the placeholder replaces
    // those 9 characters, so "X(ParamName)" gives "X(" + placeholder + ")". Otherwise the helper
    // builds the expression.
    const std::size_t at = format.find("ParamName");
    if (at != std::string::npos)
        return format.substr(0, at) + placeholder + format.substr(at + 9);
    return Helper->StringToDateExpression(placeholder, format, type);
}

std::string TSqlCreator::ChoosePlaceholderStem() const {
    // No name, format or table text may hold ":" + stem, so that every occurrence of it in
    // the statement is a placeholder and no name can ever be taken for one.
    std::vector<std::string> texts = {TableStruct->SchemaName, TableName()};
    for (const TField& field : FFields) {
        texts.push_back(field.Name);
        texts.push_back(field.DateFormat);
    }
    std::string stem = "p";
    // The stem grows by one "p" until no text holds ":" + stem. A field named "x:pp1" holds both
    // ":p" and ":pp", so the stem becomes "ppp".
    for (bool clash = true; clash;) {
        clash = false;
        for (const std::string& text : texts)
            if (text.find(":" + stem) != std::string::npos)
                clash = true;
        if (clash)
            stem += "p";
    }
    return stem;
}

std::size_t TSqlCreator::KeyIndex(const std::vector<std::string>& names) const {
    const std::string key(Trim(TableStruct->UpdateKey));
    // This text is only for the message.
    const std::string mode = Mode() == "update" ? "Update" : "Upsert";
    if (key.empty())
        throw std::runtime_error("Mode " + mode +
                                 " needs an update key (DestUpdateKey): one of the destination "
                                 "columns " +
                                 JoinNames(names));
    // An exact match is tried before a case-insensitive one, so the column spelled exactly like
    // the key wins over one that differs only in case.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == key)
            return i;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], key))
            return i;
    throw std::runtime_error("The update key " + key +
                             " is not one of the destination columns: " + JoinNames(names));
}

// No ";" here: Prepare and SplitTemplate add ";" CR LF after whatever statement the mode builds.
std::string TSqlCreator::InsertStatement(const std::vector<std::string>& names) const {
    return "insert into " + Helper->QualifiedName(TableStruct->SchemaName, TableName()) + " (" +
           Helper->JoinQuotedNames(names) + ") \r\n  values (" + Join(ValueExpressions, ",") + ") ";
}

std::string TSqlCreator::UpdateStatement(const std::vector<std::string>& names) const {
    const std::size_t key = KeyIndex(names);
    std::string sets;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Every column equal to the key, ignoring case, is left out of SET; the key's own
        // expression is used in WHERE.
        if (SameText(names[i], names[key]))
            continue;
        if (!sets.empty())
            sets += ",";
        sets += Helper->QuoteName(names[i]) + "=" + ValueExpressions[i];
    }
    if (sets.empty())
        throw std::runtime_error("An update by the key " + names[key] +
                                 " has no other destination column to set");
    return "update " + Helper->QualifiedName(TableStruct->SchemaName, TableName()) + " set " +
           sets + "\r\nwhere " + Helper->QuoteName(names[key]) + "=" + ValueExpressions[key] + " ";
}

std::string TSqlCreator::Statement(const std::vector<std::string>& names) const {
    // "insert" and "replace" both build an INSERT here; upsert is left to the dialect helper,
    // which gets the key's name.
    const std::string mode = Mode();
    if (mode == "update")
        return UpdateStatement(names);
    if (mode == "upsert") {
        const std::size_t key = KeyIndex(names);
        return Helper->UpsertStatement(TableStruct->SchemaName, TableName(), ValueExpressions,
                                       names, names[key]);
    }
    return InsertStatement(names);
}

void TSqlCreator::SplitTemplate(const std::string& statement, const std::string& stem) {
    FParts.clear();
    const std::string mark = ":" + stem;
    std::size_t pos = 0;
    for (std::size_t at = statement.find(mark); at != std::string::npos;
         at = statement.find(mark, pos)) {
        std::size_t digits = at + mark.size();
        std::size_t index = 0;
        // The digits after the mark give the field index. The "_" that ParamNames puts after it
        // stops the reading, so ":p1_A" reads 1 and ":p12_B" reads 12.
        while (digits < statement.size() &&
               std::isdigit(static_cast<unsigned char>(statement[digits])))
            index = index * 10 + static_cast<std::size_t>(statement[digits++] - '0');
        // The field's whole value expression must begin within the text not yet taken, at the
        // placeholder minus its prefix; otherwise the placeholder did not come from
        // ValueExpressions.
        if (index >= FFields.size() || at < FFields[index].Prefix.size() + pos)
            throw std::logic_error("TSqlCreator: placeholder out of place in " + statement);
        const std::size_t start = at - FFields[index].Prefix.size();
        const std::string& expression = ValueExpressions[index];
        if (statement.compare(start, expression.size(), expression) != 0)
            throw std::logic_error("TSqlCreator: placeholder out of place in " + statement);
        // The text before the expression becomes a fixed piece, and the expression becomes a slot
        // for field index. Each occurrence gets its own slot, so an expression used twice is
        // filled twice.
        FParts.push_back({statement.substr(pos, start - pos), -1});
        FParts.push_back({{}, static_cast<int>(index)});
        pos = start + expression.size();
    }
    // The rest of the statement, with ";" CR LF, is the last fixed piece.
    FParts.push_back({statement.substr(pos) + ";\r\n", -1});
}

void TSqlCreator::Prepare(const std::vector<std::string>& fieldNames) {
    FParts.clear();
    if (!TableStruct)
        throw std::runtime_error("The SQL export has no destination structure");
    if (!Helper)
        throw std::runtime_error("The SQL export needs a target database type (DestDBType): one "
                                 "of " +
                                 DialectNameList());
    if (fieldNames.empty())
        throw std::runtime_error("The SQL export has no destination columns");
    if (!IsOneOf(Mode(), KnownModes))
        throw std::runtime_error("Unknown SQL statement mode (DestMode) \"" + TableStruct->Mode +
                                 "\": use Insert, Update or Upsert, or none for Replace");
    // Translations cached by the parser are dropped before the date formats of this run are
    // translated.
    DateParser->ClearTranslationCaches();
    ClassifyFields(fieldNames);
    const std::string stem = ChoosePlaceholderStem();
    ParamNames.clear();
    ValueExpressions.clear();
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        TField& field = FFields[i];
        // Field 3 named "Unit Price" with stem "p" gets "p3_UnitPrice" and placeholder
        // ":p3_UnitPrice".
        ParamNames.push_back(stem + std::to_string(i) + "_" + SafeName(field.Name));
        const std::string placeholder = ":" + ParamNames.back();
        const std::string expression =
            field.Kind == TFieldKind::Date ? DateExpression(field, placeholder) : placeholder;
        const std::size_t at = expression.find(placeholder);
        // Prefix and Suffix are what the expression puts around the placeholder; for a bare
        // placeholder both are empty. RenderValue wraps each literal in them.
        field.Prefix = expression.substr(0, at);
        field.Suffix = expression.substr(at + placeholder.size());
        ValueExpressions.push_back(expression);
    }
    const std::string statement = Statement(fieldNames);
    SplitTemplate(statement, stem);
    // Kept whole for Template; the parts above are what records are written from.
    FTemplate = statement + ";\r\n";
}

void TSqlCreator::RenderNull(std::size_t index, std::string& out) const {
    // at only checks the index, throwing std::out_of_range past the last field; a NULL renders as
    // "null" for every kind.
    FFields.at(index);
    out = "null";
}

std::vector<std::string> TSqlCreator::FractionCutNotes() const {
    std::vector<std::string> notes;
    // Counts come from KnownDateText during this run; Prepare rebuilds the fields with zero
    // counts.
    for (const TField& field : FFields)
        if (field.FractionCuts > 0)
            notes.push_back(std::to_string(field.FractionCuts) + " values of the field " +
                            field.Name + " had more digits of a fraction of a second than " +
                            std::string(Helper->DBType()) + " takes; they were cut to " +
                            std::to_string(Helper->TimeFractionDigits()) + " digits");
    return notes;
}

void TSqlCreator::RenderValue(std::size_t index, std::string_view value, std::string& out) {
    TField& field = FFields.at(index);
    // The null-if text is checked before the kind, ignoring case, so it turns any field's value
    // into null.
    if (field.HasNullIf && SameText(value, field.NullIf)) {
        out = "null";
        return;
    }
    switch (field.Kind) {
    case TFieldKind::Date:
        DateLiteral(field, value, out);
        return;
    case TFieldKind::Numeric:
        NumericLiteral(index, field, value, out);
        return;
    case TFieldKind::Boolean:
        BooleanLiteral(field, value, out);
        return;
    case TFieldKind::Text:
        // Only the exact lower-case word "null" is null for text; an empty value is null only when
        // the typed source says the field is not text.
        if (value == "null" || (value.empty() && field.EmptyIsNull)) {
            out = "null";
            return;
        }
        out = field.Prefix + Helper->TextLiteral(value) + field.Suffix;
        return;
    case TFieldKind::Binary:
        if (value.empty() && field.EmptyIsNull) {
            out = "null";
            return;
        }
        out = field.Prefix + Helper->BinaryLiteral(value) + field.Suffix;
        return;
    }
}

std::string TSqlCreator::KnownDateText(TField& field, const std::string& value) {
    // Without a fraction, the source's text is put in canonical form for its type and then read by
    // the field's format.
    if (!field.Fraction)
        return DateParser->NormalizeDateValue(
            TDateFormatParser::CanonicalDateText(value, field.Type), field.DateFormat);
    // The fraction is kept apart from the regional reading, which knows whole seconds only,
    // and written with the dialect's number of digits so that every value fits the format.
    auto [moment, digits] = TDateFormatParser::SplitFraction(value);
    const auto keep = static_cast<std::size_t>(Helper->TimeFractionDigits());
    // With 3 digits kept, "123456" becomes "123" and is counted, "120000" becomes "120" and is not
    // counted, and "5" is padded to "500". The result matches the ".fff" form built in
    // ClassifyField.
    if (digits.size() > keep) {
        if (digits.find_first_not_of('0', keep) != std::string::npos)
            ++field.FractionCuts;
        digits.resize(keep);
    }
    digits.resize(keep, '0');
    return DateParser->NormalizeDateValue(TDateFormatParser::CanonicalDateText(moment, ftDateTime),
                                          DateParser->KnownDialectDateFormat(ftDateTime)) +
           "." + digits;
}

void TSqlCreator::DateLiteral(TField& field, std::string_view value, std::string& out) {
    // Line breaks become blanks before trimming, and the lower-cased copy is used only to match
    // the null and current-date words.
    const std::string line = OneLine(value);
    const std::string trimmed(Trim(line));
    const std::string word = LowerCase(trimmed);
    std::string date;
    if (field.KnownDate) {
        // A typed date is a real date: only a missing value is null.
        if (word.empty()) {
            out = "null";
            return;
        }
        date = KnownDateText(field, trimmed);
    } else {
        if (IsOneOf(word, NullDateWords)) {
            out = "null";
            return;
        }
        const std::string now = Helper->CurrentDateWord();
        // The dialect's current-date word is written bare and in lower case, unquoted and without
        // Prefix or Suffix.
        if (!now.empty() && word == LowerCase(now)) {
            out = word;
            return;
        }
        // Other texts are read by the field's format, which may be a detection mode.
        date = DateParser->NormalizeDateValue(trimmed, field.DateFormat);
    }
    // Escaped after normalising: the parser refuses apostrophes, which no date holds.
    out = field.Prefix + "'" + Helper->EscapeString(date) + "'" + field.Suffix;
}

void TSqlCreator::NumericLiteral(std::size_t index, const TField& field, std::string_view value,
                                 std::string& out) {
    std::string text = OneLine(value);
    // A value in parentheses is reduced to its inside: "(123.45)" gives "123.45", and with no ")"
    // the whole rest after "(" is kept.
    const std::size_t open = text.find('(');
    if (open != std::string::npos) {
        const std::size_t close = text.find(')', open + 1);
        text = text.substr(open + 1,
                           close == std::string::npos ? std::string::npos : close - open - 1);
    }
    if (IsOneOf(LowerCase(Trim(text)), NullNumberWords)) {
        out = "null";
        return;
    }
    TNumberFormat& format = NumberFormats[index];
    // Once a field's form is known to be plain, simple decimals are written as they are;
    // IsSimpleDecimal refuses blanks, so untrimmed text still goes to the parser.
    if (format == nfNormal && IsSimpleDecimal(text)) {
        out = field.Prefix + text + field.Suffix;
        return;
    }
    const bool detecting = format == nfUndefined;
    // The format is passed by reference: on the first value the parser may fix it for the field,
    // and that detection is logged once.
    std::string number = NumberParser.NormalizeFieldNumber(text, format);
    if (detecting && format != nfUndefined)
        GetLogger().Debug("In TSqlCreator.ParseNumber, " + field.Name + " => " +
                          std::string(NumberFormatName(format)));
    out = field.Prefix + number + field.Suffix;
}

void TSqlCreator::BooleanLiteral(const TField& field, std::string_view value,
                                 std::string& out) const {
    // A blank value is null. Otherwise the value is read as a number in the form detected for that
    // value alone.
    if (Trim(value).empty()) {
        out = "null";
        return;
    }
    // Each value in its own form: "True" and "1" in one field are both true.
    std::string number =
        NumberParser.NormalizeNumber(value, NumberParser.DetectNumberFormat(value), "SQL");
    // For a database type containing "postgres", any non-zero number becomes True and zero becomes
    // False; other dialects get the number.
    if (ContainsText(FDBType, "postgres"))
        number = std::strtod(number.c_str(), nullptr) != 0 ? "True" : "False";
    out = field.Prefix + number + field.Suffix;
}

void TSqlCreator::AppendStatement(const std::vector<std::string>& rendered,
                                  std::string& out) const {
    // rendered is indexed by field number and needs one entry per field; pieces with Field below
    // zero are fixed text.
    for (const TPart& part : FParts)
        out.append(part.Field < 0 ? part.Text : rendered[static_cast<std::size_t>(part.Field)]);
}

} // namespace tabulex
