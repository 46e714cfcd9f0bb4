#pragma once

#include "session/DataConvertModel.h"
#include "source/DataReader.h"
#include "source/TableStruct.h"

namespace tabulex {

//! What a session reads for one item, as the record converter sees it.
class TSourceOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TSourceOptions"; }
    //! Reads the columns, settles the selection and builds the reader's statement.
    virtual void PrepareConvert() = 0;
    //! The reader the converter drives; owned by the options.
    virtual TDataReader* DataReader() = 0;
    virtual const TTableStruct& TableStruct() const = 0;
    virtual const TSampleRows& SampleRows() const = 0;
    virtual int SelectedColumnCount() const = 0;
    virtual int OriginColumnCount() const = 0;
};

} // namespace tabulex
