#include "run/ConvertItem.h"

#include "log/Log.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "source/PartRowDataReader.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "writer/dest/DestOptions.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {
void LogDebug(const std::string& text) {
    TLog::GetLogger().Debug(text);
}
} // namespace

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}
TConvertItem::~TConvertItem() = default;

void TConvertItem::ConfigFrom(TConvertSession& session) {
    IsMultiItem = session.ItemCount() > 1;
    SourceOptions = &session.SourceSet().SourceOptions();
    DestOptions = &session.DestSet().DestOptions();
    RowsSelectOptions = &session.RowsSelectOptions();
    MiscOptions = &session.MiscOptions();
}

void TConvertItem::Prepare() {
    LogDebug("SourceOptions.PrepareConvert");
    TLog::GetLogger("cmdline").Info("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    MatchColumnsByName();
    LogDebug("SourceOptions.DataReader");
    DataReader = SourceOptions->DataReader();
    // A shared writer is made by the first item, or by the first that gets this far when
    // earlier items failed before it.
    if (!SharesWriter() || DestOptions->IsFirstItem || !DataWriter) {
        LogDebug("DestOptions.PrepareConvert");
        DataWriter = nullptr;
        WriterStarted = false;
        DestOptions->PrepareConvert();
        LogDebug("DestOptions.DataWriter");
        DataWriter = DestOptions->DataWriter();
    }
    LogDebug("ConfigDataReaderWithConvertRowsSelectOptions");
    ConfigDataReaderWithConvertRowsSelectOptions();
    if (DataWriter->NeedInitBySourceTableStruct()) {
        LogDebug("FDataWriter.InitBySourceTableStruct");
        DataWriter->InitBySourceTableStruct(SourceOptions->TableStruct());
    }
    if (IsMultiItem && DataWriter->NeedReadSourceSample()) {
        LogDebug("FDataWriter.ReadSourceSample");
        DataWriter->ReadSourceSample(SourceOptions->SampleRows());
    }
    LogDebug(SourceOptions->Describe());
    LogDebug(DestOptions->Describe());
    LogDebug(DataReader->Describe());
    LogDebug(DataWriter->Describe());
}

void TConvertItem::MatchColumnsByName() {
    // The header is written from the destination's columns; when each of them names a
    // source column, the values are read in that order too, so that a session made against
    // another column order (or edited by hand) cannot put values under another name.
    // Otherwise the columns pair by position.
    if (!DestOptions || DestOptions->DestColumns.empty())
        return;
    if (SourceOptions->SelectColumnsByName(DestOptions->DestColumns))
        LogDebug("Source columns matched to the destination's by name");
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
    FRowWindow.reset();
    if (!RowsSelectOptions || !RowsSelectOptions->IsPart())
        return;
    int total = DataReader->RecordCount();
    // Skipping fewer than no rows skips none: a negative count would move the window before
    // the first row and make it count rows that are never written.
    int skip = std::max(0, RowsSelectOptions->SkipRows);
    if (total > 0 && total <= skip)
        throw std::runtime_error("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                                 std::to_string(total) + ")");
    FRowWindow =
        std::make_unique<TPartRowDataReader>(DataReader, skip + 1, RowsSelectOptions->LoadRows);
    DataReader = FRowWindow.get();
}

bool TConvertItem::SharesWriter() const {
    return DestOptions && DestOptions->SharedWriter;
}

void TConvertItem::StartWriter() {
    DataWriter->BeforeWork();
    WriterStarted = true;
}

void TConvertItem::FinishWriter() {
    WriterStarted = false;
    DataWriter->AfterWork();
}

void TConvertItem::AbandonWriter() {
    WriterStarted = false;
    DataWriter = nullptr;
    if (DestOptions)
        DestOptions->FreeWriter();
}

void TConvertItem::DoAfterDataReaderOpen() {
    FBadFileCreator->Init(DataReader);
    CheckColumnCount();
}

void TConvertItem::CheckColumnCount() const {
    int readCount = DataReader->ColumnCount();
    int writeCount = static_cast<int>(DataWriter->FieldNames().size());
    if (readCount <= writeCount)
        return;
    throw std::runtime_error("ReadColumnCount: " + std::to_string(readCount) +
                             " > WriteColumnCount: " + std::to_string(writeCount) +
                             ", SourceOptions.SelectedColumnCount: " +
                             std::to_string(SourceOptions->SelectedColumnCount()) +
                             ", SourceOptions.OriginColumnCount: " +
                             std::to_string(SourceOptions->OriginColumnCount()) + ". ");
}

} // namespace tabulex
