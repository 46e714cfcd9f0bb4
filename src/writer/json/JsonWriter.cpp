/*
 * Writes records as JSON in one of four layouts. BeforeWork fixes the layout, opens the file,
 * makes the escaper, plans how each destination field is written, and writes the opening text. For
 * each record, BeginRecord, then SetValue per column, then Write build and flush RecordText.
 * AfterWork warns about unread dates, closes the array and closes the file. A field is written as
 * a date stamp, number, Boolean or string, decided by the column map's date formats, the source's
 * field types for database sources, or the map's numeric marks. Setters called once the escaper
 * exists plan the fields again.
 */
#include "writer/json/JsonWriter.h"

#include "log/Log.h"
#include "platform/RegionalSettings.h"
#include "platform/Strings.h"

#include <filesystem>
#include <stdexcept>

namespace tabulex {

namespace {

//! The texts that frame records and members in each layout. A separator is written before
//! a record or member that follows another rather than after each one, so the file never
//! has to be cut back and no field count can leave a dangling comma.
struct TLayoutTexts {
    // Opens one object, indented for its depth in the layout.
    std::string_view RecordOpen;
    std::string_view MemberLead;
    std::string_view RecordClose;
    std::string_view RecordSeparator;
};

const TLayoutTexts& TextsOf(TJsonWriter::TLayout layout) {
    // Indexed by the layout's value, so the rows must follow TLayout's order; the last row puts
    // each object on one line with no separator.
    static const TLayoutTexts texts[] = {
        {"\t\t{", "\r\n\t\t\t", "\r\n\t\t}", ",\r\n"},
        {"\t{", "\r\n\t\t", "\r\n\t}", ",\r\n"},
        {"{", "\r\n\t", "\r\n}", ",\r\n"},
        {"{", "", "}\r\n", ""},
    };
    return texts[static_cast<int>(layout)];
}

bool IsDatabaseSourceType(std::string_view type) {
    // An empty source type is treated as a database source.
    return type.empty() || type == "Table" || type == "Query" || type == "TableSet";
}

} // namespace

void ReadSampleIntoStruct(TTableStruct& dest, const TSampleRows& rows, TDateFormatParser& parser) {
    dest.ReadSourceSampleForToFile(rows, parser);
}

TJsonWriter::TLayout TJsonWriter::Layout() const {
    if (JsonFormat == "Array With Name")
        return TLayout::ArrayWithName;
    if (JsonFormat == "Array Without Name")
        return TLayout::ArrayWithoutName;
    if (JsonFormat == "One By One")
        return TLayout::OneByOne;
    // Any other text, "JSON Lines" included, gives the one-object-per-line layout.
    return TLayout::Lines;
}

void TJsonWriter::SetSessionSourceType(const std::string& sourceType) {
    FSessionSourceType = sourceType;
    // Fields are planned again only once the escaper exists, because PlanField writes each key
    // through it.
    if (FEscaper)
        PrepareFields();
}

const TTableStruct* TJsonWriter::ColumnMap() const {
    // A map read from sample rows wins; otherwise the destination structure is used, which may be
    // null.
    return FSampleMap ? &*FSampleMap : DestTableStruct;
}

bool TJsonWriter::TypedBySource() const {
    return !SourceFieldTypes.empty() && IsDatabaseSourceType(FSessionSourceType);
}

void TJsonWriter::BeforeWork() {
    // Read once per run and used for every number value.
    LocaleDecimalSeparator = FormatSettings().DecimalSeparator;
    FieldCount = static_cast<int>(DestFieldNames.size());
    FLayout = Layout();
    OpenFile();
    FEscaper = std::make_unique<TJsonEscaper>(Encoding);
    PrepareFields();
    // The fallback is the table name, then the file name's stem: "out/orders.json" gives "orders".
    if (ArrayName.empty())
        ArrayName = !TableName.empty() ? TableName
                                       : std::filesystem::path(ExpandedFileName).stem().string();
    RecordText.clear();
    if (FLayout == TLayout::ArrayWithName) {
        RecordText.append("{\r\n\t");
        FEscaper->AppendString(ArrayName, RecordText);
        RecordText.append(":\r\n\t[\r\n");
    } else if (FLayout == TLayout::ArrayWithoutName) {
        RecordText.append("[\r\n");
    }
    WriteText(RecordText);
    // The record count drives the separators and the unread count drives the closing warning, so
    // both restart with each run.
    FRecordsWritten = 0;
    FUnreadDates = 0;
}

void TJsonWriter::InitBySourceTableStruct(const TTableStruct& source) {
    TFlatFileWriter::InitBySourceTableStruct(source);
    if (FEscaper)
        PrepareFields();
}

void TJsonWriter::ReadSourceSample(const TSampleRows& rows) {
    // An empty sample keeps any earlier map.
    if (rows.empty())
        return;
    if (!FDates)
        FDates = std::make_unique<TJsonDateReader>();
    // The destination structure is copied so that reading the sample leaves it unchanged; without
    // one, a bare map gets the destination names.
    TTableStruct map = DestTableStruct ? *DestTableStruct : TTableStruct();
    if (!DestTableStruct)
        map.FieldNames = DestFieldNames;
    map.ReadSourceSampleForToFile(rows, FDates->Parser());
    FSampleMap = std::move(map);
    if (FEscaper)
        PrepareFields();
}

void TJsonWriter::PrepareFields() {
    if (!FDates)
        FDates = std::make_unique<TJsonDateReader>();
    FFields.clear();
    for (std::size_t i = 0; i < DestFieldNames.size(); ++i)
        FFields.push_back(PlanField(i));
}

TJsonWriter::TField TJsonWriter::PlanField(std::size_t index) {
    TField field;
    const std::string& destName = DestFieldNames[index];
    // When there are fewer source names than destination names, the destination name stands for
    // the source name.
    const std::string& sourceName =
        index < SourceFieldNames.size() ? SourceFieldNames[index] : destName;
    FEscaper->AppendString(destName, field.Lead);
    field.Lead.push_back(':');
    const TTableStruct* map = ColumnMap();
    // The column map keeps its formats and marks under the destination names; the source
    // name is asked too, for maps built under the source names.
    if (map) {
        const TNameValueList& formats = map->DateFormats;
        const std::string& format =
            formats.Contains(destName) ? formats.Value(destName) : formats.Value(sourceName);
        field.DateFormat = FDates->Resolve(format);
        if (field.DateFormat.IsDate()) {
            field.Kind = TKind::Date;
            // A date the database gives as a date is a date whatever the format describes:
            // the format reads texts only.
            if (TypedBySource()) {
                auto it = SourceFieldTypes.find(sourceName);
                // Only a date-time type sets KnownDate; otherwise the resolved format parses the
                // text.
                if (it != SourceFieldTypes.end() && IsDateTimeFieldType(it->second))
                    field.KnownDate = it->second;
            }
            return field;
        }
    }
    // For a database source the types decide: numeric and Boolean types as such, and anything
    // else, including a name with no type, as text; only other sources use the map's numeric
    // marks.
    if (TypedBySource()) {
        auto it = SourceFieldTypes.find(sourceName);
        TFieldType type = it == SourceFieldTypes.end() ? ftUnknown : it->second;
        field.Kind = IsNumericFieldType(type) ? TKind::Number
                     : type == ftBoolean      ? TKind::Boolean
                                              : TKind::Text;
    } else if (map && (map->IsNumericField(destName) || map->IsNumericField(sourceName))) {
        field.Kind = TKind::Number;
    }
    return field;
}

void TJsonWriter::BeginRecord() {
    RecordText.clear();
    // A separator goes before every record after the first, so no trailing comma is ever written.
    if (FRecordsWritten > 0)
        RecordText.append(TextsOf(FLayout).RecordSeparator);
    RecordText.append(TextsOf(FLayout).RecordOpen);
    FFirstMember = true;
}

void TJsonWriter::SetValue(int index, std::string_view value) {
    auto i = static_cast<std::size_t>(index);
    // A column with no planned field throws rather than write a member without a key.
    if (i >= FFields.size())
        throw std::runtime_error("No destination field for column " + std::to_string(index));
    // A comma goes before each member but the first.
    if (!FFirstMember)
        RecordText.push_back(',');
    FFirstMember = false;
    RecordText.append(TextsOf(FLayout).MemberLead);
    RecordText.append(FFields[i].Lead);
    AppendValue(FFields[i], value);
}

void TJsonWriter::AppendValue(const TField& field, std::string_view value) {
    switch (field.Kind) {
    case TKind::Text:
        FEscaper->AppendString(value, RecordText);
        return;
    case TKind::Date: {
        const std::optional<std::string> stamp = field.KnownDate != ftUnknown
                                                     ? FDates->KnownIsoText(value, field.KnownDate)
                                                     : FDates->IsoText(value, field.DateFormat);
        if (stamp) {
            RecordText.append("\"").append(*stamp).append("\"");
            return;
        }
        // A date field holds dates or null; a text its format does not read is counted, so
        // that the loss is said.
        if (!Trim(value).empty())
            ++FUnreadDates;
        RecordText.append("null");
        return;
    }
    case TKind::Number:
        // An empty value is null; "1,5" with "," becomes 1.5; text that is no number, such as
        // "N/A", stays a string.
        if (value.empty())
            RecordText.append("null");
        else if (auto number = JsonNumberText(value, LocaleDecimalSeparator))
            RecordText.append(*number);
        else
            FEscaper->AppendString(value, RecordText);
        return;
    case TKind::Boolean:
        // "Yes" becomes true; any other word, such as "maybe", stays a string.
        if (value.empty())
            RecordText.append("null");
        else if (auto word = JsonBooleanText(value))
            RecordText.append(*word);
        else
            FEscaper->AppendString(value, RecordText);
        return;
    }
}

void TJsonWriter::Write() {
    RecordText.append(TextsOf(FLayout).RecordClose);
    WriteText(RecordText);
    // Counted after the write, so the next BeginRecord adds a separator.
    ++FRecordsWritten;
}

void TJsonWriter::AfterWork() {
    // With no file open, nothing is written or logged.
    if (!IsOpen())
        return;
    if (FUnreadDates > 0) {
        const std::string message =
            std::to_string(FUnreadDates) + " values of date fields in \"" + ExpandedFileName +
            "\" could not be read by their date format and were written as null";
        // The same warning goes to the default logger and to the "cmdline" logger.
        GetLogger().Warn(message);
        GetLogger("cmdline").Warn(message);
    }
    switch (FLayout) {
    case TLayout::ArrayWithName:
        WriteText("\r\n\t]\r\n}");
        break;
    case TLayout::ArrayWithoutName:
        WriteText("\r\n]");
        break;
    case TLayout::OneByOne:
        // The one-by-one layout ends with a line break; the line layout already ended each object
        // with one.
        WriteText("\r\n");
        break;
    case TLayout::Lines:
        break;
    }
    CloseFile();
}

} // namespace tabulex
