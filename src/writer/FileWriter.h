#pragma once

#include "writer/DataWriter.h"

#include <ctime>
#include <string>
#include <vector>

namespace tabulex {

//! A writer bound to one output file: the name with its date macros, the output folder,
//! the field-name lists and the source field types.
class TFileWriter : public TDataWriter {
public:
    std::string_view ClassName() const override { return "TFileWriter"; }
    const std::vector<std::string>& FieldNames() const override { return DestFieldNames; }
    void InitBySourceTableStruct(const TTableStruct& source) override;
    std::string Description() const override { return "To File: " + ExpandedFileName; }

    virtual void SetDestTableStruct(const TTableStruct* dest);
    //! Stores the name and expands its date macros with the current local time.
    void SetFileName(const std::string& name);
    void SetEncoding(const std::string& name) { Encoding = name; }
    //! Creates every missing folder on the way to ExpandedFileName.
    void ForceFileFolder() const;
    //! True when source field index holds numbers, by its type in SourceFieldTypes.
    bool IsNumericSourceField(std::size_t index) const;

    std::string TableName;
    TFieldTypeMap SourceFieldTypes;
    std::string Encoding;
    std::string FileName;
    std::string ExpandedFileName;
    std::vector<std::string> DestFieldNames;
    std::vector<std::string> SourceFieldNames;
    const TTableStruct* DestTableStruct = nullptr;
    std::string RecordText;
};

//! Replaces #yyyy#, #mm#, #dd#, #hh#, #mi# and #ss# (any letter case) by parts of moment.
std::string ExpandDateMacros(const std::string& name, const std::tm& moment);

} // namespace tabulex
