#pragma once

#include "model/DataConvertModel.h"
#include "platform/Strings.h"
#include "writer/DataWriter.h"

#include <string>
#include <vector>

namespace tabulex {

//! One column of a destination's column map.
struct TDestItemInfo {
    std::string Name;
    std::string DateFormat;
    std::string NullIf;
    bool IsNumeric = false;
};

//! Where one item's records go: the destination's column map and the writer made for it.
class TDestOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TDestOptions"; }
    bool Equals(const TDataConvertModel& other) const override;

    //! AfterLoad, then CreateWriter.
    virtual void PrepareConvert();
    //! The writer made by PrepareConvert; owned by the options.
    virtual TDataWriter* DataWriter() { return FDataWriter; }
    virtual void FreeWriter() {}
    virtual void CreateWriter() {}
    //! One-line description of the destination.
    virtual std::string Description() const { return {}; }
    //! Short name of the destination, e.g. the file name without its folder.
    virtual std::string DestItemName() const { return {}; }

    void AddItem(const TDestItemInfo& item);
    void ClearItems();

    std::vector<std::string> DestColumns;
    TNameValueList DateFormats;
    TNameValueList NullIfs;
    std::vector<std::string> NumericColumns;
    //! Set per item when several items fill one writer (N-to-1).
    bool SharedWriter = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;
    //! Set by the N-to-1 item map: the name of the set whose items all fill this destination;
    //! what the session leaves unnamed (a sheet, a root, a table) is named after it.
    std::string SourceSetName;

protected:
    TDataWriter* FDataWriter = nullptr;
};

} // namespace tabulex
