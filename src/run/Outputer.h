#pragma once

#include "platform/Object.h"

#include <string>

namespace tabulex {

class TConvertStatus;

//! Receives the messages of a run; the base appends each to an optional log file.
class TOutputer : public TObject {
public:
    std::string_view ClassName() const override { return "TOutputer"; }
    virtual void Attach() {}
    virtual void Clear() {}
    virtual void Output(const std::string& text);

    std::string LogFileName;
};

//! An outputer that also receives the record converter's status events.
class TConvertOutputer : public TOutputer {
public:
    std::string_view ClassName() const override { return "TConvertOutputer"; }
    //! Binds the status's five events to the Status operations.
    void Attach() override;
    void SetStatus(TConvertStatus* status) { Status = status; }

    virtual void StatusError(TConvertStatus& status) {}
    virtual void StatusMessage(TConvertStatus& status) {}
    virtual void StatusStart(TConvertStatus& status) {}
    virtual void StatusEnd(TConvertStatus& status) {}
    virtual void StatusProgress(TConvertStatus& status) {}

    TConvertStatus* Status = nullptr;
};

//! The per-item display of a many-item run.
class TBatchOutputer : public TObject {
public:
    std::string_view ClassName() const override { return "TBatchOutputer"; }
    virtual void SetItem(const std::string& name) {}
    virtual void SetStatus(const std::string& grade) {}
    virtual void SetCount(int count) {}
    virtual void SetDest(const std::string& text) {}
    virtual void Reset() {}
    virtual void SetTotal(int total) {}
    virtual void ShowTotal(int records) {}
    virtual void ShowMessage(const std::string& text) {}
};

//! "hh:mm:ss" of a number of milliseconds, seconds rounded to the nearest whole one.
std::string Duration(double milliseconds);
//! The time still to go after done of total items took elapsed milliseconds.
double Remaining(double done, double total, double elapsed);
//! Records between two redraws of a progress display of total records.
int ProgressStep(int total);

} // namespace tabulex
