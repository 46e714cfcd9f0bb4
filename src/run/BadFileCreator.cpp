/*
 * Copies rejected source records, taking the raw value of every column of the reader's current
 * record, into a comma-separated file with a UTF-8 byte order mark. Init must run before WriteRow
 * to set the file name, the header columns and the column count. The file is opened only when the
 * first row arrives, and Finish closes it and removes it when no row was written. Every error is
 * caught and logged.
 */
#include "run/BadFileCreator.h"

#include "log/Log.h"
#include "platform/Folders.h"
#include "source/DataReader.h"

#include <filesystem>

namespace tabulex {

namespace {
void LogDebug(const std::string& text) {
    TLog::GetLogger().Debug(text);
}
} // namespace

TBadFileCreator::TBadFileCreator() {
    Writer.SetEncoding("UTF-8 + BOM");
}

void TBadFileCreator::Init(TDataReader* reader) {
    Reader = reader;
    FileName = reader->BadFileName();
    Writer.Delimiter = ",";
    Writer.Quote = "\"";
    Writer.Header = reader->HasHeader();
    ColumnCount = reader->ColumnCount();
    Writer.DestFieldNames.clear();
    for (int i = 0; i < ColumnCount; ++i)
        Writer.DestFieldNames.push_back(reader->ColumnName(i));
}

void TBadFileCreator::OpenFile() {
    HasRows = false;
    try {
        Writer.SetFileName(FileName);
        try {
            Writer.BeforeWork();
        } catch (const std::exception&) {
            // The source's own folder is not writable: keep the rows in the documents folder.
            std::filesystem::path fallback = DocumentsFolder() / "Tabulex";
            // When the first attempt throws, the file goes to a subfolder of the documents folder,
            // keeping its original file name.
            EnsureFolder(fallback);
            FileName = (fallback / std::filesystem::path(FileName).filename()).string();
            Writer.SetFileName(FileName);
            Writer.BeforeWork();
        }
        // IsOpen stays false when both attempts fail, so WriteRow tries to open the file again for
        // the next row.
        IsOpen = true;
    } catch (const std::exception& e) {
        LogDebug(std::string("Create bad file error: ") + e.what());
        TLog::GetLogger("cmdline").Warn(std::string("Create bad file error: ") + e.what());
    }
}

void TBadFileCreator::WriteRow() {
    try {
        if (!IsOpen)
            OpenFile();
        // After a failed open the row is dropped, leaving only the log entry.
        if (!IsOpen)
            return;
        Writer.BeginRecord();
        for (int i = 0; i < ColumnCount; ++i)
            Writer.SetValue(i, Reader->RawValue(i));
        Writer.Write();
        // HasRows is set only after a whole row is written, and Finish uses it to decide whether
        // the file is kept.
        HasRows = true;
    } catch (const std::exception& e) {
        LogDebug(std::string("Write bad file error: ") + e.what());
    }
}

void TBadFileCreator::Finish() {
    if (IsOpen) {
        try {
            Writer.AfterWork();
        } catch (const std::exception& e) {
            LogDebug(std::string("Close bad file error: ") + e.what());
        }
        IsOpen = false;
    }
    if (!HasRows && !FileName.empty()) {
        // Errors from the removal are swallowed through the error_code overload.
        std::error_code ignored;
        std::filesystem::remove(FileName, ignored);
    }
}

} // namespace tabulex
