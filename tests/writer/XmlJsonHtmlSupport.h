#pragma once

#include "platform/RegionalSettings.h"
#include "support/ConvertFixtures.h"
#include "support/TestSupport.h"
#include "writer/FileExportOptions.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tabulex::test {

//! Destination options around a format's export options, as the file destination drives
//! them: create the writer, give it the file and the encoding, fill the destination
//! structure and let the export options configure the writer.
class TExportDestOptions : public TDestOptions {
public:
    TExportDestOptions(TFileExportOptions& exportOptions, std::string fileName,
                       std::string encoding)
        : FExport(exportOptions), FFileName(std::move(fileName)), FEncoding(std::move(encoding)) {}
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override {
        FExport.DestFile = FFileName;
        FExport.CreateWriter();
        FExport.Writer()->SetFileName(FFileName);
        FExport.Writer()->SetEncoding(FEncoding);
        FExport.ConfigWriter();
    }
    TDataWriter* DataWriter() override { return FExport.Writer(); }

private:
    TFileExportOptions& FExport;
    std::string FFileName;
    std::string FEncoding;
};

//! Memory source options that also hand out sample rows.
class TSampledSourceOptions : public TMemorySourceOptions {
public:
    using TMemorySourceOptions::TMemorySourceOptions;
    const TSampleRows& SampleRows() const override { return Sample; }
    TSampleRows Sample;
};

//! One export of rows held in memory through the record loop into a file of dir.
struct TExportRun {
    TExportRun(std::vector<std::string> names, std::vector<TMemoryDataReader::Row> rows,
               std::vector<TFieldType> types = {})
        : Names(std::move(names)), Rows(std::move(rows)), Types(std::move(types)) {}

    std::vector<std::string> Names;
    std::vector<TMemoryDataReader::Row> Rows;
    std::vector<TFieldType> Types;
    std::string Encoding = "UTF-8";
    //! Which (record index, column) values the source gives as NULL.
    std::function<bool(int, int)> Nulls;

    //! Runs the loop; the destination columns are the source names unless set already.
    std::string Run(TFileExportOptions& options, const std::filesystem::path& file) {
        TMemorySourceOptions source(Names, Rows, Types);
        source.Reader().SetBadFileName((file.parent_path() / "bad.csv").string());
        if (Nulls)
            source.Reader().SetNulls(Nulls);
        if (options.DestTableStruct().FieldNames.empty())
            options.DestTableStruct().FieldNames = Names;
        TExportDestOptions dest(options, file.string(), Encoding);
        TLoopRun run(source, dest);
        ErrorTexts.clear();
        run.Converter.Status.OnError = [this](TConvertStatus& s) {
            ErrorTexts += s.ErrorText + "\n";
        };
        bool ok = run.Run();
        Errors = run.Converter.Status.ErrorCount;
        Failure = run.Failure;
        return ok ? ReadBytes(file) : "<failed: " + run.Failure + ">";
    }

    int Errors = 0;
    //! Every error text the run reported, one a line.
    std::string ErrorTexts;
    std::string Failure;
};

//! Debian's interpreter, which sees Debian's Python modules.
inline const char* Python() {
    return "/usr/bin/python3";
}

//! A format settings object like a German user's: decimal comma, dd.mm.yyyy.
inline TFormatSettings CommaSettings() {
    TFormatSettings settings = TFormatSettings::CLocale();
    settings.DecimalSeparator = ",";
    settings.ThousandSeparator = ".";
    settings.ShortDateFormat = "dd.mm.yyyy";
    return settings;
}

} // namespace tabulex::test
