#pragma once

#include "platform/Object.h"
#include "source/TableStruct.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! The sink of a conversion: the record converter drives it one record at a time,
//! with every value already turned into text.
class TDataWriter : public TObject {
public:
    std::string_view ClassName() const override { return "TDataWriter"; }
    //! Destination field names; index i belongs to reader column i.
    virtual const std::vector<std::string>& FieldNames() const = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int index, std::string_view value) {}
    //! A missing value (a database NULL); writers that cannot tell it from an empty text
    //! take it as one.
    virtual void SetNull(int index) { SetValue(index, {}); }
    virtual void Write() {}
    virtual std::string Description() const { return {}; }
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    virtual void InitBySourceTableStruct(const TTableStruct& source) {}
    virtual bool NeedReadSourceSample() const { return false; }
    virtual void ReadSourceSample(const TSampleRows& rows) {}
    //! Characters written as "?" because the output's code page cannot hold them.
    virtual std::int64_t UnmappableCount() const { return 0; }
    //! The code page those characters were missing from.
    virtual std::string UnmappableCodePage() const { return {}; }

    //! "DataWriter class " + class name + CR LF + " Desc: " + Description.
    std::string Describe() const;
};

} // namespace tabulex
