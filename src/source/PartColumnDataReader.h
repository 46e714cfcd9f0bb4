#pragma once

#include "platform/ClassName.h"
#include "source/FilterDataReader.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

//! Shows a chosen subset and order of the inner reader's columns. Each entry of the index
//! list is the decimal text of a 0-based inner column, or "-1" for a column with no source.
class TPartColumnDataReader : public TNamed<TPartColumnDataReader, TFilterDataReader> {
public:
    //! The index list is borrowed from the source options that own it.
    TPartColumnDataReader(TDataReader* inner, const std::vector<std::string>* columnIndexes);

    void Open() override;
    std::string ColumnName(int column) const override;
    std::string_view RawValue(int column) override;
    std::string_view FilteredValue(int column) override;
    bool IsNull(int column) override;
    int ColumnCount() const override;

private:
    //! The inner column of output column, or -1; the list is parsed on every Open.
    int InnerColumn(int column) const;
    void ParseIndexes() const;

    const std::vector<std::string>* FColumnIndexes;
    mutable std::vector<int> FParsed;
    mutable bool FParsedValid = false;
};

//! Keeps the one column wrapper of a source options object.
class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReader* Wrap(TDataReader* inner, const std::vector<std::string>* indexes);

private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};

} // namespace tabulex
