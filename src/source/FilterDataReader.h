#pragma once

#include "platform/ClassName.h"
#include "source/DataReader.h"

namespace tabulex {

//! Forwards everything to an inner reader it does not own; the base of the wrappers
//! that change what a reader shows without touching the source.
class TFilterDataReader : public TNamed<TFilterDataReader, TDataReader> {
public:
    explicit TFilterDataReader(TDataReader* inner) : FInner(inner) {}

    TDataReader* Inner() const { return FInner; }

    int RecordIndex() const override { return FInner->RecordIndex(); }
    std::string PositionText() const override { return FInner->PositionText(); }
    bool HasHeader() const override { return FInner->HasHeader(); }
    std::string Describe() const override;
    void Open() override { FInner->Open(); }
    void Close() override { FInner->Close(); }
    void GotoIndex(int index) override { FInner->GotoIndex(index); }
    bool HasNext() override { return FInner->HasNext(); }
    void Next() override { FInner->Next(); }
    std::string ColumnName(int column) const override { return FInner->ColumnName(column); }
    std::string_view RawValue(int column) override { return FInner->RawValue(column); }
    std::string_view FilteredValue(int column) override { return FInner->FilteredValue(column); }
    bool IsNull(int column) override { return FInner->IsNull(column); }
    int RecordCount() const override { return FInner->RecordCount(); }
    int ColumnCount() const override { return FInner->ColumnCount(); }
    std::string SourceDescription() const override { return FInner->SourceDescription(); }
    std::string BadFileName() const override { return FInner->BadFileName(); }

private:
    TDataReader* FInner;
};

} // namespace tabulex
