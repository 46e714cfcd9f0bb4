/*
 * Joins a destination's file part and its format's export part under one controller, and wraps
 * that in the area of a one-file wizard. The options are split between the two parts in
 * SetOptions, and their forms are bound in InitUIForSubControllers. The file name, the file kind
 * and the source item then pass between the parts through OnChange callbacks and SourceChanged.
 */
#include "ui/dest/FileDestController.h"

#include "source/SourceOptions.h"
#include "ui/dest/DestFormatUi.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"

namespace tabulex::ui {

TFileDestController::TFileDestController(const std::string& destType)
    : FFileController(std::make_unique<TDestFileController>(destType)),
      FExportController(DestFormatUi(destType).NewController()) {
    AddSubController(FFileController.get());
    AddSubController(FExportController.get());
    // A change in the file part only tells the export part the new name; it does not call this
    // controller's DoChange.
    FFileController->OnChange = [this](QObject*) {
        FExportController->FileNameChanged(S(FFileController->FileView().FileName()));
    };
    FExportController->OnChange = [this](QObject* sender) { ExportChanged(sender); };
}

TFileDestController::~TFileDestController() = default;

void TFileDestController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& dest = CheckedCast<TFileDestOptions>(options, "TDataConvertModel", "TFileDestOptions");
    FFileController->SetOptions(&dest.FileOptions());
    FExportController->SetOptions(&dest.ExportOptions());
}

void TFileDestController::InitUIForSubControllers() {
    auto& package = CheckedCast<TFileDestUIPackage>(FPackage, "TUIPackage", "TFileDestUIPackage");
    FFileController->Init(&package.DestFile);
    FExportController->Init(package.Export.get());
    // The file kind is set after both parts are bound, and then the export part hears the current
    // file name, so it starts out in step with the file view.
    if (std::string kind = FExportController->FileKind(); !kind.empty())
        FFileController->FileView().SetFileKind(kind);
    FExportController->FileNameChanged(S(FFileController->FileView().FileName()));
}

void TFileDestController::ExportChanged(QObject* sender) {
    if (std::string kind = FExportController->FileKind(); !kind.empty())
        FFileController->FileView().SetFileKind(kind);
    // Options are saved before DoChange, so anyone who hears of the change reads options that
    // match the page.
    SaveOptions();
    DoChange(sender);
}

void TFileDestController::SourceChanged(TSourceOptions* source) {
    if (!source)
        return;
    // The name actually in the view after the proposal is what gets passed on, and the export part
    // hears it before the source item.
    FFileController->FileView().ProposeFileName(SourceItemName(*source));
    FExportController->FileNameChanged(S(FFileController->FileView().FileName()));
    FExportController->SourceItemChanged(*source);
}

T1ItemDestSetController::T1ItemDestSetController(const std::string& destType)
    : FFileDest(std::make_unique<TFileDestController>(destType)) {
    AddSubController(FFileDest.get());
    // Changes from the inner controller are passed straight on to this controller's listeners.
    FFileDest->OnChange = [this](QObject* sender) { DoChange(sender); };
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& set =
        CheckedCast<T1ItemDestSetOptions>(options, "TDataConvertModel", "T1ItemDestSetOptions");
    FFileDest->SetOptions(&set.DestOptions());
}

void T1ItemDestSetController::InitUIForSubControllers() {
    // The one-file controller is bound to this controller's own package.
    FFileDest->Init(FPackage);
}

} // namespace tabulex::ui
