#include "run/Outputer.h"

#include "log/LogFiles.h"
#include "run/ConvertStatus.h"

#include <cmath>
#include <cstdio>

namespace tabulex {

void TOutputer::Output(const std::string& text) {
    if (!LogFileName.empty())
        AppendLogLine(LogFileName, text);
}

void TConvertOutputer::Attach() {
    if (!Status)
        return;
    Status->OnError = [this](TConvertStatus& s) { StatusError(s); };
    Status->OnMessage = [this](TConvertStatus& s) { StatusMessage(s); };
    Status->OnStart = [this](TConvertStatus& s) { StatusStart(s); };
    Status->OnEnd = [this](TConvertStatus& s) { StatusEnd(s); };
    Status->OnProgress = [this](TConvertStatus& s) { StatusProgress(s); };
}

std::string Duration(double milliseconds) {
    long long ms = static_cast<long long>(milliseconds);
    long long hours = ms / 3600000;
    ms -= hours * 3600000;
    long long minutes = ms / 60000;
    ms -= minutes * 60000;
    long long seconds = std::llround(ms / 1000.0);
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
    return text;
}

double Remaining(double done, double total, double elapsed) {
    if (done == 0 || total == 0)
        return 0;
    return elapsed / (done / total) - elapsed;
}

int ProgressStep(int total) {
    int step = total < 100 ? 1 : total <= 10000 ? (total + 99) / 100 : 100;
    return step < 1 ? 1 : step;
}

} // namespace tabulex
