#pragma once

#include "run/IterativeConverter.h"

#include <cstdint>

namespace tabulex {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

//! The record loop: moves the records of an item's reader into its writer as text,
//! sending rejected records to the bad file.
class TGridDataConverter : public TIterativeConverter {
public:
    //! The session's item object; set by the executor, not owned.
    TConvertItem* ConvertItem = nullptr;
    int ColumnCount = 0;
    TDataReader* DataReader = nullptr;
    TDataWriter* DataWriter = nullptr;
    TBadFileCreator* BadFileCreator = nullptr;
    //! A Stop leaves the file being written unfinished, so that the earlier file stays in
    //! place (the window's runs); otherwise what was written before the Stop is completed.
    bool KeepEarlierFileOnStop = false;

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void Finalize() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool RecordCountUnknown() const override;
    void CalcTotalRows() override;
    int RecordIndex() const override;

private:
    void SetupNeedDebugOnRecordLevel();
    bool WriterStartsHere() const;
    bool WriterEndsHere() const;
    void ReportUnmappable();
    void ReadDataError(int column, const std::exception& error);
    void SetValueError(int column, std::string_view value, const std::exception& error);
    void WriteDataError(const std::exception& error);

    std::int64_t FUnmappableAtStart = 0;
};

} // namespace tabulex
