/*
 * Holds the JSON layout and array name of a session. Save and Load move them to and from an ini
 * section. Equals and Assign compare and copy them. ConfigWriter passes them, along with the
 * session's source type and destination structure, to the writer that CreateWriter made.
 * CreateWriter must run first, because ConfigWriter casts the current writer to a TJsonWriter.
 */
#include "writer/json/JsonExportOptions.h"

#include "platform/IniFile.h"
#include "writer/json/JsonWriter.h"

namespace tabulex {

void TJsonExportOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "JsonFormat", JsonFormat);
    file.WriteString(section, "ArrayName", ArrayName);
}

void TJsonExportOptions::Load(const TIniFile& file, const std::string& section) {
    // A missing key gives the named-array layout and an empty array name, which the writer later
    // fills in.
    JsonFormat = file.ReadString(section, "JsonFormat", "Array With Name");
    ArrayName = file.ReadString(section, "ArrayName");
}

bool TJsonExportOptions::Equals(const TDataConvertModel& other) const {
    // The array name counts too: an edited name is a change worth saving.
    const auto& o = static_cast<const TJsonExportOptions&>(other);
    return JsonFormat == o.JsonFormat && ArrayName == o.ArrayName;
}

void TJsonExportOptions::Assign(const TFileExportOptions& other) {
    // The unchecked cast requires the other options to be JSON options, as in Equals.
    const auto& o = static_cast<const TJsonExportOptions&>(other);
    JsonFormat = o.JsonFormat;
    ArrayName = o.ArrayName;
}

void TJsonExportOptions::CreateWriter() {
    SetWriter(std::make_unique<TJsonWriter>());
}

void TJsonExportOptions::ConfigWriter() {
    // The cast assumes the writer is the TJsonWriter made by CreateWriter.
    auto& writer = static_cast<TJsonWriter&>(*Writer());
    writer.JsonFormat = JsonFormat;
    writer.ArrayName = ArrayName;
    writer.SetSessionSourceType(SessionSourceType());
    writer.SetDestTableStruct(&DestTableStruct());
}

} // namespace tabulex
