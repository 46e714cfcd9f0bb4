/*
 * Helpers for writer tests that export rows held in memory into an Excel file and then inspect the
 * result. ExcelReadBack runs a Python script on the written file and returns its output.
 * TExcelSettings carries the sheet name, save type, record limit and replace flag into
 * TExcelExportOptions. TExcelDest stands in for the file destination so the converter loop can
 * build and configure the Excel writer. TExcelRun joins a memory source to that destination, runs
 * the loop once, and records the failure text and error count.
 */
#pragma once

#include "support/ConvertFixtures.h"
#include "support/TestSupport.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelWriter.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulex::test {

//! Runs tests/writer/ExcelReadBack.py (openpyxl, xlrd, olefile) and gives its output.
inline std::string ExcelReadBack(const std::string& command, const std::filesystem::path& file,
                                 const std::string& extra = {}) {
    // TABULEX_SOURCE_DIR is joined to the neighbouring literals by concatenation, so it must be a
    // string literal; stderr is merged into the captured output.
    std::string line = "/usr/bin/python3 '" TABULEX_SOURCE_DIR "/tests/writer/ExcelReadBack.py' " +
                       command + " '" + file.string() + "'" +
                       (extra.empty() ? std::string() : " '" + extra + "'") + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << line;
        return output;
    }
    char buffer[4096];
    // Reading continues until fread returns 0, at the end of the output.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    int status = ::pclose(pipe);
    // A non-zero exit fails the test, but the output is still returned for the caller to check.
    EXPECT_EQ(status, 0) << output;
    return output;
}

//! The four Excel settings of a session.
struct TExcelSettings {
    std::string Sheet;
    std::string SaveType;
    int Limit = 0;
    bool ReplaceFile = false;

    void ApplyTo(TExcelExportOptions& options) const {
        options.SheetName = Sheet;
        options.SaveType = SaveType;
        options.RecordLimit = Limit;
        options.ReplaceExistFile = ReplaceFile;
    }
};

inline TExcelSettings ExcelOptions(const std::string& sheet, const std::string& saveType,
                                   int limit = 0, bool replaceFile = false) {
    return TExcelSettings{sheet, saveType, limit, replaceFile};
}

//! Destination options that configure the Excel writer the way the session's file
//! destination does: file name, export options' configuration, destination columns.
class TExcelDest : public TDestOptions {
public:
    TExcelDest(std::string fileName, const TExcelSettings& settings)
        : FFileName(std::move(fileName)) {
        settings.ApplyTo(Options);
    }
    // Saving and loading do nothing here, and Equals always reports a match.
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    // Order matters here: the old writer is freed before a new one is created, and ConfigWriter
    // runs last, after the file name and the column names taken from Columns are in place. Columns
    // must therefore be filled before this runs.
    void PrepareConvert() override {
        Options.FreeWriter();
        Options.DestFile = FFileName;
        Options.CreateWriter();
        Options.Writer()->SetFileName(FFileName);
        Options.DestTableStruct().FieldNames = Columns;
        Options.ConfigWriter();
    }
    TDataWriter* DataWriter() override { return Options.Writer(); }

    // Copied into the destination's field names when PrepareConvert runs.
    std::vector<std::string> Columns;
    std::string FFileName;
    TExcelExportOptions Options;
};

//! One run of the record loop from rows in memory into an Excel file.
struct TExcelRun {
    std::vector<std::string> Names;
    std::vector<TFieldType> Types;
    std::vector<TMemoryDataReader::Row> Rows;
    std::string BadFile;
    std::string Failure;
    int ErrorCount = 0;
    //! Which (record index, column) values the source fails to read.
    std::function<bool(int, int)> Fails;

    bool Into(const std::filesystem::path& file, const TExcelSettings& options) {
        TMemorySourceOptions source(Names, Rows, Types);
        if (Fails)
            source.Reader().SetFailure(Fails);
        source.Reader().SetBadFileName(BadFile.empty() ? (file.string() + ".bad.csv") : BadFile);
        TExcelDest dest(file.string(), options);
        dest.Columns = Names;
        TLoopRun run(source, dest);
        bool ok = run.Run();
        Failure = run.Failure;
        ErrorCount = run.Converter.Status.ErrorCount;
        // Success needs both a true result from the loop and empty failure text.
        return ok && Failure.empty();
    }
};

} // namespace tabulex::test
