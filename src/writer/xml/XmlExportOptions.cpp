/*
 * Keeps the XML settings of a session (root name, record name and field form), and saves, loads,
 * copies and compares them. ConfigWriter copies them to a TXmlWriter. SetItemName derives the root
 * and record names from a table name by simple English plural rules. SetItemNameWhereEmpty applies
 * those derived names only to settings that are still empty.
 */
#include "writer/xml/XmlExportOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "writer/xml/XmlWriter.h"

namespace tabulex {

namespace {

bool EndsWithText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameText(text.substr(text.size() - suffix.size()), suffix);
}

//! Written entirely in capitals: at least one letter and no lower-case one.
bool AllCapitals(std::string_view text) {
    // "ITEM" passes. "Item" fails the upper-case test, and "123" fails because it has no letter.
    return UpperCase(text) == text && LowerCase(text) != text;
}

} // namespace

void TXmlExportOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "RootName", RootName);
    file.WriteString(section, "RecordName", RecordName);
    file.WriteString(section, "FieldNodeType", FieldNodeType);
}

void TXmlExportOptions::Load(const TIniFile& file, const std::string& section) {
    RootName = file.ReadString(section, "RootName");
    RecordName = file.ReadString(section, "RecordName");
    FieldNodeType = file.ReadString(section, "FieldNodeType");
}

bool TXmlExportOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TXmlExportOptions&>(other);
    return RootName == o.RootName && RecordName == o.RecordName && FieldNodeType == o.FieldNodeType;
}

void TXmlExportOptions::Assign(const TFileExportOptions& other) {
    const auto& o = static_cast<const TXmlExportOptions&>(other);
    RootName = o.RootName;
    RecordName = o.RecordName;
    FieldNodeType = o.FieldNodeType;
}

void TXmlExportOptions::CreateWriter() {
    SetWriter(std::make_unique<TXmlWriter>());
}

void TXmlExportOptions::ConfigWriter() {
    auto& writer = static_cast<TXmlWriter&>(*Writer());
    writer.RootName = RootName;
    writer.RecordName = RecordName;
    writer.FieldNodeType = FieldNodeType;
    writer.SetDestTableStruct(&DestTableStruct());
}

void TXmlExportOptions::SetItemName(const std::string& name) {
    // An empty table name would give the root "s"; the writer's defaults serve better.
    if (name.empty())
        return;
    // "Categories" keeps its name as the root. The record is the stem lowered plus "y", so
    // "category"; "CATEGORIES" gives the same record.
    if (EndsWithText(name, "ies")) {
        RootName = name;
        RecordName = LowerCase(name.substr(0, name.size() - 3)) + "y";
    } else if (EndsWithText(name, "s")) {
        RootName = name;
        // "Orders" gives the record "Order", with its case kept.
        RecordName = name.substr(0, name.size() - 1);
    } else {
        // "Company" becomes "Companies". "ITEM" becomes "ITEMs", then "ITEMS" because the name is
        // all capitals; "CITY" ends as "CITIES".
        RootName = EndsWithText(name, "y") ? name.substr(0, name.size() - 1) + "ies" : name + "s";
        if (AllCapitals(name))
            RootName = UpperCase(RootName);
        RecordName = name;
    }
}

void TXmlExportOptions::SetItemNameWhereEmpty(const std::string& name) {
    // A scratch object derives both names, so each field that is already set is kept on its own.
    // An empty name derives nothing and changes nothing.
    TXmlExportOptions derived;
    derived.SetItemName(name);
    if (RootName.empty())
        RootName = derived.RootName;
    if (RecordName.empty())
        RecordName = derived.RecordName;
}

} // namespace tabulex
