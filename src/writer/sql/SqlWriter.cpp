/*
 * Turns records into SQL statements through a TSqlCreator and writes one statement per record. The
 * destination structure serves as the column map until a sample arrives; ReadSourceSample then
 * builds FSampleMap, which takes its place. PrepareTemplate builds the template from that map and
 * sizes FRendered and FIsSet. BeforeWork calls it before opening the file, and a new source or
 * sample calls it again while the file is open. For each record, BeginRecord clears the marks,
 * SetValue and SetNull render into FRendered, and Write checks the marks before appending the
 * statement.
 */
#include "writer/sql/SqlWriter.h"

#include "log/Log.h"

#include <stdexcept>

namespace tabulex {

// The sample map wins over the destination structure; the result is null when neither is set.
const TTableStruct* TSqlWriter::ColumnMap() const {
    return FSampleMap ? &*FSampleMap : DestTableStruct;
}

void TSqlWriter::SetDestTableStruct(const TTableStruct* dest) {
    TFlatFileWriter::SetDestTableStruct(dest);
    // A new destination drops any sample map built from the old one.
    FSampleMap.reset();
    FCreator.SetTableStruct(dest);
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) {
    TFlatFileWriter::InitBySourceTableStruct(source);
    FCreator.SetSource(source.TableName, SourceFieldNames, SourceFieldTypes);
    // A later item of a shared file gets statements for its own source.
    if (IsOpen())
        PrepareTemplate();
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) {
    if (rows.empty())
        return;
    // The map starts as a copy of the destination structure, or as an empty one, and its field
    // names fall back to the writer's destination names.
    TTableStruct map = DestTableStruct ? *DestTableStruct : TTableStruct();
    if (map.FieldNames.empty())
        map.FieldNames = DestFieldNames;
    // SetTableStruct is relied on to give the creator the date parser that the next line
    // dereferences.
    if (!FCreator.DateParser)
        FCreator.SetTableStruct(DestTableStruct);
    map.ReadSourceSampleForToFile(rows, *FCreator.DateParser);
    FSampleMap = std::move(map);
    // The optional owns the map, so the creator's pointer stays valid until SetDestTableStruct
    // resets it.
    FCreator.SetTableStruct(&*FSampleMap);
    if (IsOpen())
        PrepareTemplate();
}

void TSqlWriter::PrepareTemplate() {
    // A destination column without a source column would fail every record; say so once.
    const std::size_t sources = SourceFieldNames.size();
    // With 3 source and 4 destination columns, the error names DestFieldNames[3]. A source with no
    // columns skips the check.
    if (sources > 0 && DestFieldNames.size() > sources)
        throw std::runtime_error("The destination column " + DestFieldNames[sources] +
                                 " has no source column: the source has " +
                                 std::to_string(sources) + " columns");
    FCreator.SetTableStruct(ColumnMap());
    FCreator.Prepare(DestFieldNames);
    FRendered.assign(DestFieldNames.size(), std::string());
    FIsSet.assign(DestFieldNames.size(), false);
}

void TSqlWriter::BeforeWork() {
    PrepareTemplate();
    OpenFile();
    // The delete statement is written right after the file opens, so it comes before every
    // record's statement.
    if (FCreator.Mode() == "replace")
        WriteText(FCreator.DeleteStatement());
}

void TSqlWriter::BeginRecord() {
    // Only the marks are cleared. FRendered keeps the last record's texts, but Write rejects any
    // column that is not set again.
    FIsSet.assign(FIsSet.size(), false);
}

void TSqlWriter::SetValue(int index, std::string_view value) {
    // An out-of-range index fails here rather than writing past FRendered.
    if (index < 0 || static_cast<std::size_t>(index) >= FRendered.size())
        throw std::runtime_error("No destination column for source column " +
                                 std::to_string(index));
    auto i = static_cast<std::size_t>(index);
    FCreator.RenderValue(i, value, FRendered[i]);
    FIsSet[i] = true;
}

void TSqlWriter::SetNull(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= FRendered.size())
        throw std::runtime_error("No destination column for source column " +
                                 std::to_string(index));
    auto i = static_cast<std::size_t>(index);
    FCreator.RenderNull(i, FRendered[i]);
    FIsSet[i] = true;
}

void TSqlWriter::AfterWork() {
    // Each note goes both to the main log and to the "cmdline" logger, before the base class
    // closes the file.
    for (const std::string& note : FCreator.FractionCutNotes()) {
        GetLogger().Warn(note);
        GetLogger("cmdline").Warn(note);
    }
    TFlatFileWriter::AfterWork();
}

void TSqlWriter::Write() {
    // Every column is checked first, so an incomplete record writes nothing.
    for (std::size_t i = 0; i < FIsSet.size(); ++i)
        if (!FIsSet[i])
            throw std::runtime_error("No value for the destination column " +
                                     FCreator.FieldName(i));
    RecordText.clear();
    FCreator.AppendStatement(FRendered, RecordText);
    WriteText(RecordText);
}

} // namespace tabulex
