/*
 * Writes a table as one XML document built record by record. BeforeWork fills in default names,
 * opens the file, creates the escaper for the file's encoding and writes the declaration and the
 * root start tag. For each record, BeginRecord starts RecordText, SetValue appends one field, and
 * Write closes the record and writes it out. AfterWork closes the root. FCData holds one flag per
 * source field, and a set flag sends that field's value into a CDATA section.
 */
#include "writer/xml/XmlWriter.h"

#include <set>
#include <stdexcept>

namespace tabulex {

namespace {

//! Attribute names must differ within an element, and two names can become one once made
//! valid ("a b" and "a_b"): later ones get "_2", "_3" and so on.
void MakeUnique(std::vector<std::string>& names) {
    std::set<std::string> used;
    for (std::string& name : names) {
        std::string candidate = name;
        // A candidate already taken tries the next suffix; {"x", "x", "x_2"} gives "x", "x_2" and
        // then "x_2_2", because the third name's own spelling is already used.
        for (int n = 2; !used.insert(candidate).second; ++n)
            candidate = name + "_" + std::to_string(n);
        name = candidate;
    }
}

} // namespace

void TXmlWriter::BeforeWork() {
    if (RootName.empty())
        RootName = "DataSet";
    if (RecordName.empty())
        RecordName = TableName.empty() ? "Record" : TableName;
    if (FieldNodeType.empty())
        FieldNodeType = "Child Element";
    OpenFile();
    // PrepareNames calls FEscaper->Name, so the escaper must be created before it.
    FEscaper = std::make_unique<TMarkupEscaper>(Encoding);
    PrepareNames();
    // The declared encoding comes from the same Encoding the escaper was built with, so references
    // and the file's bytes agree.
    WriteText("<?xml version=\"1.0\" encoding=\"" + XmlEncodingName(Encoding) + "\"?>\r\n");
    WriteText("<" + FRootTag + ">\r\n");
    RecordText.reserve(1024);
}

void TXmlWriter::InitBySourceTableStruct(const TTableStruct& source) {
    TFlatFileWriter::InitBySourceTableStruct(source);
    // This refreshes FCData for the new source fields; PrepareNames runs it again at BeforeWork.
    PrepareLargeObjects();
}

void TXmlWriter::PrepareNames() {
    FRootTag = FEscaper->Name(RootName);
    FRecordTag = FEscaper->Name(RecordName);
    FFieldTags.clear();
    for (const std::string& name : DestFieldNames)
        FFieldTags.push_back(FEscaper->Name(name));
    // Only attributes must be unique; repeated child element names stay as they are.
    if (!ChildElements())
        MakeUnique(FFieldTags);
    PrepareLargeObjects();
}

void TXmlWriter::PrepareLargeObjects() {
    // Every flag starts at zero, so with no type information every field is written as escaped
    // text.
    FCData.assign(SourceFieldNames.size(), 0);
    if (SourceFieldTypes.empty())
        return;
    for (std::size_t i = 0; i < SourceFieldNames.size(); ++i) {
        auto it = SourceFieldTypes.find(SourceFieldNames[i]);
        FCData[i] = it != SourceFieldTypes.end() && IsLargeObjectFieldType(it->second);
    }
}

void TXmlWriter::BeginRecord() {
    RecordText.clear();
    RecordText.append("  <").append(FRecordTag);
    // The attribute form leaves the start tag open with a space, so SetValue can append
    // name="value" pairs.
    RecordText.append(ChildElements() ? ">\r\n" : " ");
}

void TXmlWriter::SetValue(int index, std::string_view value) {
    auto i = static_cast<std::size_t>(index);
    if (i >= FFieldTags.size())
        throw std::runtime_error("No destination field for column " + std::to_string(index));
    const std::string& tag = FFieldTags[i];
    if (!ChildElements()) {
        RecordText.append(tag).append("=\"");
        FEscaper->AppendAttribute(value, RecordText);
        RecordText.append("\" ");
        return;
    }
    RecordText.append("    <").append(tag).push_back('>');
    // The size check keeps a field that has no flag as plain text.
    if (i < FCData.size() && FCData[i]) {
        // An empty large-object value gives an empty element with no CDATA section.
        if (!value.empty()) {
            RecordText.append("\r\n<![CDATA[\r\n");
            FEscaper->AppendCData(value, RecordText);
            RecordText.append("\r\n]]>\r\n    ");
        }
    } else {
        FEscaper->AppendText(value, RecordText);
    }
    RecordText.append("</").append(tag).append(">\r\n");
}

void TXmlWriter::Write() {
    if (ChildElements())
        RecordText.append("  </").append(FRecordTag).append(">\r\n");
    else
        RecordText.append("/>\r\n");
    WriteText(RecordText);
}

void TXmlWriter::AfterWork() {
    // Without an open file, AfterWork writes nothing.
    if (IsOpen()) {
        WriteText("</" + FRootTag + ">");
        CloseFile();
    }
    // Clearing RecordName makes the next BeforeWork derive it from TableName again.
    RecordName.clear();
}

} // namespace tabulex
