#include "run/LogConvertOutputer.h"

#include "run/ConvertStatus.h"

#include <unistd.h>

namespace tabulex {

namespace {
// Redraw the terminal line at most this often; the record loop must not wait for it.
constexpr double kRedrawMs = 200;
} // namespace

TLogConvertOutputer::TLogConvertOutputer() : Terminal(isatty(STDERR_FILENO) ? stderr : nullptr) {}

void TLogConvertOutputer::StatusError(TConvertStatus& status) {
    Output(status.ErrorText);
}

void TLogConvertOutputer::StatusMessage(TConvertStatus& status) {
    Output(status.StopMessage);
}

void TLogConvertOutputer::StatusStart(TConvertStatus& status) {
    FLastShown = 0;
    if (Terminal)
        std::fprintf(Terminal, "%s\n", status.SourceText.c_str());
}

void TLogConvertOutputer::StatusProgress(TConvertStatus& status) {
    if (!Terminal)
        return;
    double now = TConvertStatus::TickCount();
    if (now - FLastShown < kRedrawMs)
        return;
    FLastShown = now;
    ShowProgress(status, false);
}

void TLogConvertOutputer::ShowProgress(const TConvertStatus& status, bool final) {
    double seconds = status.ElapsedMs() / 1000;
    double rate = seconds > 0 ? status.ConvertedCount / seconds : 0;
    std::string total =
        status.TotalCount >= 0 ? std::to_string(status.TotalCount) : std::string("?");
    std::fprintf(Terminal, "\r  %d / %s rows  %.0f rows/s  %s%s", status.ConvertedCount,
                 total.c_str(), rate, Duration(status.ElapsedMs()).c_str(), final ? "\n" : "");
    std::fflush(Terminal);
}

void TLogConvertOutputer::StatusEnd(TConvertStatus& status) {
    std::string text = std::to_string(status.ConvertedCount) + " records" +
                       "    Elapsed: " + Duration(status.ElapsedMs());
    if (status.ErrorCount > 0)
        text += ".  " + std::to_string(status.ErrorCount) + " rows can not convert.";
    if (!status.SourceText.empty() && !status.DestText.empty()) {
        Output(status.SourceText);
        Output(status.DestText);
    }
    Output(text);
    if (Terminal) {
        ShowProgress(status, true);
        std::fprintf(Terminal, "  %s\n", text.c_str());
    }
}

} // namespace tabulex
