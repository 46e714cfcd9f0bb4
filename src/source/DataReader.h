#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"

#include <string>
#include <string_view>

namespace tabulex {

//! A forward-only source of records whose values are handed out as text.
//! Value views stay valid until the reader moves (Next, GotoIndex, Close).
class TDataReader : public TNamed<TDataReader, TObject> {
public:
    //! 1-based index of the current record; 1 right after Open, 0 while closed.
    virtual int RecordIndex() const { return FRecordIndex; }
    //! " Row " and the record index, leading blank included.
    virtual std::string PositionText() const;
    virtual bool HasHeader() const { return FHasHeader; }
    //! Multi-line text for the debug log.
    virtual std::string Describe() const;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenAll() { Open(); }
    //! Opens for a quick look at no more than the first rowCount rows.
    virtual void OpenFirst(int rowCount) { Open(); }
    //! Moves forward until RecordIndex reaches index; never moves backwards.
    virtual void GotoIndex(int index) = 0;
    virtual bool HasNext() = 0;
    virtual void Next() = 0;

    virtual std::string ColumnName(int column) const = 0;
    virtual std::string_view RawValue(int column) = 0;
    //! Whether the current record's value is missing (a database NULL), which RawValue
    //! cannot tell from an empty text.
    virtual bool IsNull(int column) { return false; }
    //! The value as the export receives it.
    virtual std::string_view FilteredValue(int column) { return RawValue(column); }
    virtual int RecordCount() const = 0;
    virtual int ColumnCount() const = 0;
    //! True when RecordCount cannot be trusted: read until HasNext turns false.
    virtual bool RecordCountUnknown() const { return false; }
    virtual std::string SourceDescription() const = 0;
    //! Where this source's rejected rows go.
    virtual std::string BadFileName() const = 0;

protected:
    bool FHasHeader = false;
    int FRecordIndex = 0;
};

} // namespace tabulex
