#include "run/GridDataConverter.h"

#include "log/Log.h"
#include "platform/OutputFile.h"
#include "platform/Strings.h"
#include "run/ConvertItem.h"
#include "session/ConvertMiscOptions.h"
#include "source/DataReader.h"
#include "writer/DataWriter.h"
#include "writer/dest/DestOptions.h"

#include <stdexcept>

namespace tabulex {

namespace {
// Beyond this many failed writes per item the debug trace stays quiet.
constexpr int kMaxDebuggedWriteErrors = 20;

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}
} // namespace

void TGridDataConverter::Init() {
    // Nothing of the previous item may be finalized again if this one fails early.
    DataReader = nullptr;
    BadFileCreator = nullptr;
    LogDebug("TGridDataConverter.Init ConvertItem.Prepare");
    ConvertItem->Prepare();
    LogDebug("TGridDataConverter.Init DataReader");
    DataReader = ConvertItem->DataReader;
    LogDebug("TGridDataConverter.Init DataWriter");
    DataWriter = ConvertItem->DataWriter;
    LogDebug("TGridDataConverter.Init BadFileCreator");
    BadFileCreator = &ConvertItem->BadFileCreator();
    ErrorsToAllow = ConvertItem->MiscOptions ? ConvertItem->MiscOptions->ErrorsToAllow : 0;
    Status.SourceText = DataReader->SourceDescription();
    Status.DestText = DataWriter->Description();
    SetupNeedDebugOnRecordLevel();
    LogDebug("TGridDataConverter.Init DataReader.Open");
    DataReader->Open();
    LogDebug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    ConvertItem->DoAfterDataReaderOpen();
    LogDebug("TGridDataConverter.Init BadFileCreator.StartCreate");
    BadFileCreator->StartCreate();
    ColumnCount = DataReader->ColumnCount();
}

void TGridDataConverter::SetupNeedDebugOnRecordLevel() {
    NeedDebugOnRecordLevel = true;
    LogDebug("TGridDataConverter.SetupNeedDebugOnRecordLevel: " +
             std::string(NeedDebugOnRecordLevel ? "-1" : "0"));
}

bool TGridDataConverter::WriterStartsHere() const {
    return !ConvertItem->SharesWriter() || !ConvertItem->WriterStarted;
}

bool TGridDataConverter::WriterEndsHere() const {
    return !ConvertItem->SharesWriter() || ConvertItem->DestOptions->IsLastItem;
}

void TGridDataConverter::CalcTotalRows() {
    Status.TotalCount = RecordCountUnknown() ? -1 : DataReader->RecordCount();
    LogDebug("CalcTotalRows: " + std::to_string(Status.TotalCount));
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        FUnmappableAtStart = DataWriter->UnmappableCount();
        if (WriterStartsHere()) {
            LogDebug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            ConvertItem->StartWriter();
            FUnmappableAtStart = 0;
        }
        LogDebug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        if (!DataReader->RecordCountUnknown() && DataReader->RecordCount() > 0)
            DataReader->GotoIndex(1);
        LogDebug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& e) {
        RecordError(e.what());
        throw std::runtime_error(e.what());
    }
}

void TGridDataConverter::EndConvert() {
    try {
        // Left unfinished, the file is dropped by the executor, as an interrupted command-line
        // run's is.
        if (WriterEndsHere() && !(Stopped && KeepEarlierFileOnStop)) {
            LogDebug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            ConvertItem->FinishWriter();
        }
        LogDebug("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& e) {
        // The output was not completed: the item must not count as a success.
        RecordError(e.what());
        throw std::runtime_error(e.what());
    }
    ReportUnmappable();
    if (BadFileCreator->HasRows)
        RecordError("Please see the Bad File: " + BadFileCreator->FileName + ".");
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::ReportUnmappable() {
    Status.UnmappableCount = DataWriter->UnmappableCount() - FUnmappableAtStart;
    if (Status.UnmappableCount <= 0)
        return;
    std::string message = std::to_string(Status.UnmappableCount) +
                          " character(s) cannot be written in code page " +
                          DataWriter->UnmappableCodePage() + " and were written as \"?\".";
    TLog::GetLogger().Warn(message);
    TLog::GetLogger("cmdline").Warn(message);
}

void TGridDataConverter::Finalize() {
    if (BadFileCreator)
        BadFileCreator->Finish();
    if (DataReader)
        DataReader->Close();
}

bool TGridDataConverter::HasNext() {
    return DataReader->HasNext();
}
void TGridDataConverter::Next() {
    DataReader->Next();
}
int TGridDataConverter::RecordIndex() const {
    return DataReader->RecordIndex();
}
bool TGridDataConverter::RecordCountUnknown() const {
    return DataReader->RecordCountUnknown();
}

void TGridDataConverter::ConvertOneRecord() {
    DataWriter->BeginRecord();
    for (int i = 0; i < ColumnCount; ++i) {
        std::string_view value;
        try {
            value = DataReader->FilteredValue(i);
        } catch (const std::exception& e) {
            LogDebug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                     std::to_string(i) + ")");
            ReadDataError(i, e);
            return;
        }
        try {
            if (value.empty() && DataReader->IsNull(i))
                DataWriter->SetNull(i);
            else
                DataWriter->SetValue(i, value);
        } catch (const EOutputWriteError&) {
            throw; // the output cannot take more: the item fails once, not every record
        } catch (const std::exception& e) {
            LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                     std::to_string(i) + ")");
            SetValueError(i, value, e);
            return;
        }
    }
    try {
        DataWriter->Write();
    } catch (const EOutputWriteError&) {
        throw;
    } catch (const std::exception& e) {
        if (Status.ErrorCount < kMaxDebuggedWriteErrors)
            LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                     DataReader->PositionText() + ": " + e.what());
        else if (Status.ErrorCount == kMaxDebuggedWriteErrors)
            LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        WriteDataError(e);
    }
}

void TGridDataConverter::ReadDataError(int column, const std::exception& error) {
    ++Status.ErrorCount;
    ReportRowError("Read Data Error, at: " + DataReader->PositionText(), error.what());
}

void TGridDataConverter::SetValueError(int column, std::string_view value,
                                       const std::exception& error) {
    ++Status.ErrorCount;
    std::string text = "Set Value Error, at " + DataReader->PositionText() +
                       ", Col: " + std::to_string(column) + " [" + DataReader->ColumnName(column) +
                       "]" + ", Value: " + std::string(value);
    BadFileCreator->WriteRow();
    ReportRowError(text, error.what());
}

void TGridDataConverter::WriteDataError(const std::exception& error) {
    ++Status.ErrorCount;
    std::string text = "Write Data Error, at: " + DataReader->PositionText() + "\r\n";
    for (int i = 0; i < ColumnCount; ++i) {
        std::string_view raw;
        try {
            raw = Trim(DataReader->RawValue(i));
        } catch (const std::exception&) {
        }
        text += "Col: " + std::to_string(i) + "  Value: " + std::string(raw) +
                "  Length: " + std::to_string(CharacterCount(raw)) + "\r\n";
    }
    BadFileCreator->WriteRow();
    ReportRowError(text, error.what());
}

} // namespace tabulex
