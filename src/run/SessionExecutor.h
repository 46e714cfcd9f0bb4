#pragma once

#include "platform/Object.h"
#include "run/ConvertItem.h"
#include "run/GridDataConverter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TBatchOutputer;
class TConvertOutputer;
class TConvertSession;
class TOutputer;

//! Runs a session: the base keeps the session, the outputer and where the run came from.
class TSessionExecutor : public TObject {
public:
    std::string_view ClassName() const override { return "TSessionExecutor"; }
    virtual void SetSession(TConvertSession* session) { Session = session; }
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    void SetOutputer(TOutputer* outputer) { Outputer = outputer; }
    void SetFromCommandLine(bool value) { FromCommandLine = value; }

    TConvertSession* Session = nullptr;
    TOutputer* Outputer = nullptr;
    bool FromCommandLine = false;
};

//! Goes through a session's items, converts each with one reused converter, grades it
//! "Success", "Partly" or "Failed", and reports totals.
class TConvertSessionExecutor : public TSessionExecutor {
public:
    //! The item grades a run reports.
    enum class TGrade { Success, Partly, Failed };

    std::string_view ClassName() const override { return "TConvertSessionExecutor"; }
    void SetSession(TConvertSession* session) override;
    bool Execute() override;
    void Stop() override;
    void SetBatchOutputer(TBatchOutputer* outputer) { BatchOutputer = outputer; }

    bool Stopped = false;
    int ItemCount = 0;
    int TotalRecords = 0;
    TGridDataConverter Converter;
    TBatchOutputer* BatchOutputer = nullptr;
    //! Shows the error report when a user-interface run logged errors; empty on the command line.
    std::function<void(const std::string&)> ShowErrorsIfAny;

    //! Grades of the last run, item by item.
    const std::vector<TGrade>& Grades() const { return FGrades; }

protected:
    virtual void RunItems();

private:
    void Output(const std::string& text);
    void WriteTemplateCopy();
    void RunItem(int index, std::vector<std::string>& failed, std::vector<std::string>& done);
    void ReportFailure(const std::exception& error, const std::string& place);
    void UpdateBatch(TGrade grade);
    void FinishSharedWriter(std::vector<std::string>& failed);
    void OutputTotals(int attempted, const std::vector<std::string>& failed);

    std::vector<TGrade> FGrades;
    //! The item being run; a new one for each session, as a shared writer's state is per run.
    std::unique_ptr<TConvertItem> FItem;
};

//! "Success", "Partly" or "Failed".
std::string GradeText(TConvertSessionExecutor::TGrade grade);

} // namespace tabulex
