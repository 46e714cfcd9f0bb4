/*
 * Joins a one-file destination's file name and encoding to the export options of its format, and
 * builds the writer from them. Save and Load keep all of it in one INI section, with the column
 * map packed into a Fields string. CreateWriter copies the file name, encoding and column map into
 * the writer and export options, then lets the export options configure it. FreeWriter releases
 * it.
 */
#include "writer/dest/FileDestOptions.h"

#include "model/SessionObjectFactory.h"
#include "platform/IniFile.h"

#include <filesystem>
#include <stdexcept>

namespace tabulex {

TFileDestOptions::TFileDestOptions(const std::string& destType)
    : FDestType(destType),
      FExportOptions(TSessionObjectFactory::Current().NewFileExportOptions(destType)) {}

TFileDestOptions::~TFileDestOptions() = default;

void TFileDestOptions::Save(TIniFile& file, const std::string& section) const {
    FFileOptions.Save(file, section);
    FExportOptions->Save(file, section);
    file.WriteString(section, "Fields", FieldsText());
}

void TFileDestOptions::Load(const TIniFile& file, const std::string& section) {
    FFileOptions.Load(file, section);
    // DestFile is set before the export options load, so their Load already sees the file name.
    FExportOptions->DestFile = FFileOptions.FileName;
    FExportOptions->Load(file, section);
    LoadFields(file.ReadString(section, "Fields"));
}

std::string TFileDestOptions::FieldsText() const {
    std::string text;
    for (std::size_t i = 0; i < DestColumns.size(); ++i) {
        const std::string& name = DestColumns[i];
        if (i > 0)
            text += "|";
        // Each column is written as name##format#nullif, and columns are joined by '|'. Example:
        // column Born with format yyyy-mm-dd and no null text gives "Born##yyyy-mm-dd#".
        // LoadFields reads parts 0, 2 and 3 after splitting on '#'.
        text += name + "##" + DateFormats.Value(name) + "#" + NullIfs.Value(name);
    }
    return text;
}

void TFileDestOptions::LoadFields(const std::string& text) {
    // The previous column map is cleared first, so an empty Fields string leaves no columns.
    ClearItems();
    std::string_view trimmed = Trim(text);
    if (trimmed.empty())
        return;
    for (const std::string& entry : Split(trimmed, "|")) {
        std::vector<std::string> parts = Split(Trim(entry), "#");
        // An entry with fewer than four parts stops the whole load with an exception.
        if (parts.size() < 4)
            throw std::runtime_error("TFileDestOptions.LoadFromFile, Parse Fields Error.");
        // Fields does not hold the numeric flag, so every loaded column starts as non-numeric.
        AddItem({parts[0], parts[2], parts[3], false});
    }
}

bool TFileDestOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TFileDestOptions&>(other);
    // File options, export options and the column map must all match.
    return FFileOptions.Equals(o.FFileOptions) && FExportOptions->Equals(*o.FExportOptions) &&
           TDestOptions::Equals(other);
}

void TFileDestOptions::CreateWriter() {
    // DestFile is refreshed because ConfigItem may have changed the file name since Load.
    FExportOptions->DestFile = FFileOptions.FileName;
    FExportOptions->CreateWriter();
    TFileWriter* writer = FExportOptions->Writer();
    writer->SetFileName(FFileOptions.FileName);
    writer->SetEncoding(FFileOptions.Encoding);
    TTableStruct& dest = FExportOptions->DestTableStruct();
    // The column map is assigned into the destination table structure here. Later changes to the
    // options reach the writer only through another CreateWriter.
    dest.FieldNames = DestColumns;
    dest.DateFormats = DateFormats;
    dest.NullIfTexts = NullIfs;
    dest.NumericFields = NumericColumns;
    // Left unnamed, the writer would name the whole file after the first item only.
    if (!SourceSetName.empty())
        FExportOptions->SetItemNameWhereEmpty(SourceSetName);
    // ConfigWriter runs last, once the file name, encoding, fields and item name are in place.
    FExportOptions->ConfigWriter();
    // FDataWriter points at the writer held by the export options; FreeWriter clears it together
    // with the export options' writer.
    FDataWriter = writer;
}

void TFileDestOptions::FreeWriter() {
    FExportOptions->FreeWriter();
    FDataWriter = nullptr;
}

std::string TFileDestOptions::Description() const {
    return "File: " + FFileOptions.FileName + " " + FExportOptions->ExportDescription();
}

std::string TFileDestOptions::DestItemName() const {
    // Example: a file name of out/sales.csv gives sales.csv.
    return std::filesystem::path(FFileOptions.FileName).filename().string();
}

} // namespace tabulex
