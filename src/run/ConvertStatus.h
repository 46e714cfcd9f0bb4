#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tabulex {

//! Counters, times and messages of one item's conversion, with the events the outputers
//! listen to. One instance serves every item of a run.
class TConvertStatus {
public:
    using TEvent = std::function<void(TConvertStatus&)>;

    TEvent OnStart;
    TEvent OnEnd;
    TEvent OnError;
    TEvent OnMessage;
    TEvent OnProgress;

    //! Records expected; -1 means unknown.
    int TotalCount = 0;
    int ConvertedCount = 0;
    int ErrorCount = 0;
    double StartTick = 0;
    double EndTick = 0;
    std::string StopMessage;
    std::string ErrorText;
    std::string SourceText;
    std::string DestText;
    //! Characters of this item that the output's code page could not hold.
    std::int64_t UnmappableCount = 0;

    void Start();
    void Finish();
    void SetErrorText(std::string text);
    void SetStopMessage(std::string text);
    void Progress() { Raise(OnProgress); }
    double ElapsedMs() const { return TickCount() - StartTick; }

    //! Milliseconds of a monotonic clock.
    static double TickCount();

private:
    void Raise(const TEvent& event) {
        if (event)
            event(*this);
    }
};

} // namespace tabulex
