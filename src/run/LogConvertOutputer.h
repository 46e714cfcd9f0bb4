#pragma once

#include "run/Outputer.h"

#include <cstdio>

namespace tabulex {

//! The command line's outputer: lines go to the run's log file. When stderr is a terminal it
//! also shows the item in progress there: rows done of the total, the rate, the result line.
class TLogConvertOutputer : public TConvertOutputer {
public:
    TLogConvertOutputer();
    std::string_view ClassName() const override { return "TLogConvertOutputer"; }

    void StatusError(TConvertStatus& status) override;
    void StatusMessage(TConvertStatus& status) override;
    void StatusStart(TConvertStatus& status) override;
    void StatusEnd(TConvertStatus& status) override;
    void StatusProgress(TConvertStatus& status) override;

    //! Where progress goes; null (the default when stderr is no terminal) shows nothing.
    std::FILE* Terminal = nullptr;

private:
    void ShowProgress(const TConvertStatus& status, bool final);
    double FLastShown = 0;
};

} // namespace tabulex
