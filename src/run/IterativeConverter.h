#pragma once

#include "run/ConvertStatus.h"

#include <exception>
#include <functional>
#include <string>

namespace tabulex {

//! The skeleton of a conversion: prepare, start, loop over the records, end, finalize;
//! with the stop and error-limit policy. Descendants supply the steps.
class TIterativeConverter {
public:
    virtual ~TIterativeConverter() = default;

    //! Runs one item; an exception of a step leaves it after Finalize has run.
    bool Execute();
    //! Ends the loop before the next record.
    void Stop() { Stopped = true; }

    bool Stopped = false;
    int ErrorsToAllow = 0;
    TConvertStatus Status;
    int LoggedErrors = 0;
    bool NeedDebugOnRecordLevel = false;
    int LoopCount = 0;
    std::string CurrentStep;
    //! Called once per record, after the progress event, so a window stays responsive.
    std::function<void()> ProcessMessages;

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void Finalize() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool RecordCountUnknown() const { return Status.TotalCount == -1; }
    virtual void CalcTotalRows() = 0;
    virtual int RecordIndex() const = 0;

    void Loop();
    bool ShouldStop();
    //! Records a failure outside a record; ErrorCount is not changed.
    void RecordError(const std::string& message);
    //! Sets ErrorText and logs the first few row errors of an item.
    void ReportRowError(const std::string& text, const std::string& message);
    void LogDebug(const std::string& text) const;
};

} // namespace tabulex
