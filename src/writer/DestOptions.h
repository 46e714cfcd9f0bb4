#pragma once

#include "session/DataConvertModel.h"
#include "writer/DataWriter.h"

namespace tabulex {

//! Where one item's records go, as the record converter sees it.
class TDestOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TDestOptions"; }
    //! Creates and configures the writer.
    virtual void PrepareConvert() = 0;
    //! The writer made by PrepareConvert; owned by the options.
    virtual TDataWriter* DataWriter() = 0;

    //! Set per item when several items fill one writer (N-to-1).
    bool SharedWriter = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;
};

} // namespace tabulex
