#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

//! The settings of the JSON format in a session: session keys "JsonFormat" (the layout,
//! "Array With Name" when missing) and "ArrayName" (empty when missing: the table name).
class TJsonExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "TJsonExportOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    //! Compares the layout and the array name.
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TFileExportOptions& other) override;
    //! Makes a TJsonWriter.
    void CreateWriter() override;
    //! Hands the layout, the array name, the session's source type and the destination
    //! structure to the writer.
    void ConfigWriter() override;
    //! The array is named after the table.
    void SetItemName(const std::string& name) override { ArrayName = name; }
    void SetItemNameWhereEmpty(const std::string& name) override {
        if (ArrayName.empty())
            ArrayName = name;
    }
    //! One object per line is a JSON Lines file, not a JSON text: it gets their extension.
    std::string DefaultExtension() const override {
        return JsonFormat == "JSON Lines" ? "jsonl" : "json";
    }

    //! The source type of the session that will run ("Table", "Query", "TableSet"); not
    //! saved. Set by whoever builds or runs the session, before the writer is configured.

    std::string JsonFormat = "Array With Name";
    std::string ArrayName;

private:
};

} // namespace tabulex
