#include "run/SessionExecutor.h"

#include "log/Log.h"
#include "log/LogFiles.h"
#include "platform/OutputFile.h"
#include "platform/Strings.h"
#include "run/Outputer.h"
#include "session/ConvertSession.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"

#include <filesystem>
#include <stdexcept>

namespace tabulex {

std::string GradeText(TConvertSessionExecutor::TGrade grade) {
    switch (grade) {
    case TConvertSessionExecutor::TGrade::Success:
        return "Success";
    case TConvertSessionExecutor::TGrade::Partly:
        return "Partly";
    default:
        return "Failed";
    }
}

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
    TSessionExecutor::SetSession(session);
    FItem = std::make_unique<TConvertItem>();
    Converter.ConvertItem = FItem.get();
}

void TConvertSessionExecutor::Stop() {
    Stopped = true;
    Converter.Stop();
    if (Outputer)
        Outputer->Output("Stopped");
}

void TConvertSessionExecutor::Output(const std::string& text) {
    Outputer->Output(text);
    TLog::GetLogger().Debug(text);
}

void TConvertSessionExecutor::WriteTemplateCopy() {
    std::string file = ProgramDataFolder("Tabulex") + "recent." + Session->DefaultExt;
    std::string error = TestWrite(file);
    if (!error.empty()) {
        TLog::GetLogger().Debug("Cannot create template session file \"" + file + "\": " + error);
        return;
    }
    try {
        std::filesystem::remove(file);
        Session->SaveModels(file);
        TLog::GetLogger().Debug(ReadFileText(file));
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

bool TConvertSessionExecutor::Execute() {
    if (!FromCommandLine)
        WriteTemplateCopy();
    bool result = false;
    TOutputFile::ForgetClaimedNames();
    try {
        ItemCount = Session->ItemCount();
        if (BatchOutputer) {
            BatchOutputer->Reset();
            BatchOutputer->SetTotal(ItemCount);
        }
        auto* convertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
        if (!convertOutputer)
            throw std::runtime_error("Cast Error: TOutputer to TConvertOutputer, Real type: " +
                                     std::string(Outputer ? Outputer->ClassName() : "nil"));
        convertOutputer->SetStatus(&Converter.Status);
        convertOutputer->Attach();
        RunItems();
        result = true;
    } catch (const std::exception& e) {
        if (Outputer)
            Outputer->Output(e.what());
        TLog::GetLogger().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    }
    if (ShowErrorsIfAny)
        ShowErrorsIfAny("Convert Has Exception.");
    return result;
}

void TConvertSessionExecutor::RunItems() {
    std::string word = TConvertTypeOptions::ItemWord(Session->ConvertTypeOptions().SourceType);
    TotalRecords = 0;
    FGrades.clear();
    std::vector<std::string> failed, done;
    Output("Start Convert");
    int index = 0;
    for (; index < ItemCount && !Stopped; ++index)
        RunItem(index, failed, done);
    if (Stopped && Converter.KeepEarlierFileOnStop)
        FItem->AbandonWriter();
    else
        FinishSharedWriter(failed);
    Stopped = false;
    Output("Total Convert Records: " + std::to_string(TotalRecords));
    Output("End Convert");
    if (ItemCount > 1)
        OutputTotals(index, failed);
    if (BatchOutputer)
        BatchOutputer->ShowTotal(TotalRecords);
}

void TConvertSessionExecutor::RunItem(int index, std::vector<std::string>& failed,
                                      std::vector<std::string>& done) {
    try {
        Session->ConfigOne(index);
        FItem->ConfigFrom(*Session);
    } catch (const std::exception& e) {
        ReportFailure(e, "ConvertSession.ConfigOne(" + std::to_string(index) + ")");
        failed.push_back("Item on index: " + std::to_string(index));
        return;
    }
    std::string name = Session->SourceSet().SourceOptions().SourceDescription();
    try {
        Converter.Execute();
    } catch (const std::exception& e) {
        std::string step = Converter.CurrentStep.empty() ? e.what() : Converter.CurrentStep;
        TLog::GetLogger().Debug("MaybeExceptReason: " + step +
                                " , DataIndex: " + std::to_string(Converter.LoopCount) + ". ");
        ReportFailure(e, "GridDataConverter.Execute");
        failed.push_back(name);
        return;
    }
    try {
        Session->AfterConvertOne(index);
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("ConvertSession.AfterConvertOne(" + std::to_string(index) +
                                "): " + e.what());
    }
    TotalRecords += Converter.Status.ConvertedCount;
    bool partly = Converter.Stopped || Converter.Status.ErrorCount > 0;
    (partly ? failed : done).push_back(name);
    TGrade grade = partly ? TGrade::Partly : TGrade::Success;
    FGrades.push_back(grade);
    UpdateBatch(grade);
}

void TConvertSessionExecutor::FinishSharedWriter(std::vector<std::string>& failed) {
    // Several items into one file: the file is completed once, whatever became of the items,
    // so that what was written survives a failed last item or a Stop (unless the Stop
    // keeps the earlier file, above).
    TConvertItem& item = *FItem;
    if (!item.WriterStarted)
        return;
    try {
        item.FinishWriter();
    } catch (const std::exception& e) {
        ReportFailure(e, "DataWriter.AfterWork");
        failed.push_back(item.DataWriter ? item.DataWriter->Description() : "DataWriter");
    }
}

void TConvertSessionExecutor::OutputTotals(int attempted, const std::vector<std::string>& failed) {
    std::string word =
        " " + TConvertTypeOptions::ItemWord(Session->ConvertTypeOptions().SourceType);
    int failures = static_cast<int>(failed.size());
    Output("Total " + std::to_string(ItemCount) + word);
    Output("Converted " + std::to_string(attempted) + word);
    Output("Succeeded " + std::to_string(attempted - failures) + word);
    Output("Failed (partly) " + std::to_string(failures) + word);
    if (failures > 0) {
        Output("Failed (partly)" + word + ":");
        for (const std::string& name : failed)
            Output(name);
    }
}

void TConvertSessionExecutor::ReportFailure(const std::exception& error, const std::string& place) {
    Output("Convert Failed");
    Output("ConvertSessionExecutor.Convert " + place + " Exception");
    Output(error.what());
    if (Trim(error.what()) == "I/O error 32")
        Output("Please close data file if it is opened in other application.");
    FGrades.push_back(TGrade::Failed);
    UpdateBatch(TGrade::Failed);
    TLog::GetLogger().Error("In " + place + ", " + error.what());
}

void TConvertSessionExecutor::UpdateBatch(TGrade grade) {
    if (!BatchOutputer)
        return;
    BatchOutputer->SetItem(Session->SourceItemName());
    BatchOutputer->SetStatus(GradeText(grade));
    if (grade != TGrade::Failed)
        BatchOutputer->SetCount(Converter.Status.ConvertedCount);
    BatchOutputer->SetDest(Session->DestItemName());
}

} // namespace tabulex
