#include "run/IterativeConverter.h"

#include "log/Log.h"

namespace tabulex {

namespace {
// Only the first row errors of an item reach the error log; the rest are counted.
constexpr int kMaxLoggedRowErrors = 5;
} // namespace

bool TIterativeConverter::Execute() {
    struct TFinalizeGuard {
        TIterativeConverter* Converter;
        ~TFinalizeGuard() { Converter->Finalize(); }
    } guard{this};
    Init();
    StartConvert();
    Loop();
    EndConvert();
    return true;
}

void TIterativeConverter::StartConvert() {
    Stopped = false;
    LoggedErrors = 0;
    CalcTotalRows();
    Status.Start();
}

void TIterativeConverter::EndConvert() {
    if (!Stopped && Status.ConvertedCount != Status.TotalCount && Status.ErrorCount == 0)
        Status.TotalCount = Status.ConvertedCount;
    Status.Finish();
}

void TIterativeConverter::Loop() {
    LoopCount = 0;
    CurrentStep = "HasNext";
    while (HasNext() && !ShouldStop()) {
        CurrentStep = "ConvertOneRecord";
        ConvertOneRecord();
        CurrentStep = "DoAfterConvertOneRecord";
        Status.ConvertedCount = std::max(RecordIndex() - Status.ErrorCount, 0);
        Status.Progress();
        if (ProcessMessages)
            ProcessMessages();
        CurrentStep = "Next";
        Next();
        ++LoopCount;
    }
}

bool TIterativeConverter::ShouldStop() {
    if (Stopped)
        return true;
    if (ErrorsToAllow > 0 && Status.ErrorCount > ErrorsToAllow) {
        std::string message =
            "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
        TLog::GetLogger().Info(message);
        Status.SetStopMessage(message);
        return true;
    }
    if (!RecordCountUnknown()) {
        int index = RecordIndex();
        return index < 1 || index > Status.TotalCount;
    }
    return false;
}

void TIterativeConverter::RecordError(const std::string& message) {
    Status.SetErrorText("On record index " + std::to_string(RecordIndex()) + ", " + message);
    TLog::GetLogger().Error(message);
}

void TIterativeConverter::ReportRowError(const std::string& text, const std::string& message) {
    Status.SetErrorText(text + "\r\n" + message);
    if (LoggedErrors < kMaxLoggedRowErrors) {
        TLog::GetLogger().Error(message);
        ++LoggedErrors;
    }
}

void TIterativeConverter::LogDebug(const std::string& text) const {
    TLog::GetLogger().Debug(text);
}

} // namespace tabulex
