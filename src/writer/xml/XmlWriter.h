#pragma once

#include "writer/FlatFileWriter.h"
#include "writer/xml/XmlText.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

//! Writes a table as one XML document: the declaration, a root element and one element per
//! record, whose fields are child elements or attributes. The document is well-formed
//! whatever the data and the names: values are escaped and names made valid as
//! TMarkupEscaper and XmlName describe.
class TXmlWriter : public TFlatFileWriter {
public:
    std::string_view ClassName() const override { return "TXmlWriter"; }
    //! Applies the default names, opens the file and writes the declaration and root tag.
    void BeforeWork() override;
    //! Also notes which fields hold large objects, written as CDATA sections.
    void InitBySourceTableStruct(const TTableStruct& source) override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view value) override;
    void Write() override;
    //! Writes the closing root tag, closes the file and forgets RecordName.
    void AfterWork() override;

    //! "DataSet" when empty.
    std::string RootName;
    //! TableName, or "Record" when both are empty.
    std::string RecordName;
    //! "Child Element" (the default) or any other text for the attribute form.
    std::string FieldNodeType;

    //! True for the child-element form.
    bool ChildElements() const { return FieldNodeType == "Child Element"; }

private:
    void PrepareNames();
    void PrepareLargeObjects();

    std::unique_ptr<TMarkupEscaper> FEscaper;
    std::string FRootTag;
    std::string FRecordTag;
    //! Element or attribute name of each destination field, valid and, as attributes, unique.
    std::vector<std::string> FFieldTags;
    std::vector<char> FCData;
};

} // namespace tabulex
