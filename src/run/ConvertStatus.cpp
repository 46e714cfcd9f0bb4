#include "run/ConvertStatus.h"

#include <chrono>

namespace tabulex {

double TConvertStatus::TickCount() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::Start() {
    ConvertedCount = 0;
    ErrorCount = 0;
    UnmappableCount = 0;
    StopMessage.clear();
    ErrorText.clear();
    StartTick = TickCount();
    Raise(OnStart);
}

void TConvertStatus::Finish() {
    EndTick = TickCount();
    Raise(OnEnd);
}

void TConvertStatus::SetErrorText(std::string text) {
    ErrorText = std::move(text);
    Raise(OnError);
}

void TConvertStatus::SetStopMessage(std::string text) {
    StopMessage = std::move(text);
    Raise(OnMessage);
}

} // namespace tabulex
