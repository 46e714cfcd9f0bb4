#pragma once

#include "platform/ClassName.h"
#include "source/FilterDataReader.h"

namespace tabulex {

//! A window of the inner reader's rows: at most windowSize rows from inner index firstIndex.
//! The window's end is enforced by the caller comparing RecordIndex with RecordCount.
class TPartRowDataReader : public TNamed<TPartRowDataReader, TFilterDataReader> {
public:
    TPartRowDataReader(TDataReader* inner, int firstIndex, int windowSize)
        : TNamed(inner), FFirstIndex(firstIndex), FWindowSize(windowSize) {}

    void GotoIndex(int index) override { Inner()->GotoIndex(index + FFirstIndex - 1); }
    int RecordIndex() const override { return Inner()->RecordIndex() - FFirstIndex + 1; }
    int RecordCount() const override;
    //! An inner reader of unknown length still ends where the window ends.
    bool RecordCountUnknown() const override { return false; }

    int FirstIndex() const { return FFirstIndex; }
    int WindowSize() const { return FWindowSize; }

private:
    int FFirstIndex;
    int FWindowSize;
};

} // namespace tabulex
