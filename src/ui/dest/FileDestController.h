#pragma once

#include "platform/ClassName.h"
#include "ui/dest/DestFileController.h"
#include "ui/dest/ExportController.h"

#include <memory>
#include <string>

namespace tabulex::ui {

//! A one-file destination: the file controller, then the format's export controller. The
//! file name travels to the export part only; an export change names the file kind.
class TFileDestController : public TNamed<TFileDestController, TDataConvertController> {
public:
    explicit TFileDestController(const std::string& destType);
    ~TFileDestController() override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    //! Proposes the file name after the item and hands the source to the export part.
    void SourceChanged(TSourceOptions* source) override;

    TDestFileController& FileController() { return *FFileController; }
    TExportController& ExportController() { return *FExportController; }

private:
    void ExportChanged(QObject* sender);

    std::unique_ptr<TDestFileController> FFileController;
    std::unique_ptr<TExportController> FExportController;
};

//! The destination area of the one-file wizards.
class T1ItemDestSetController : public TNamed<T1ItemDestSetController, TDataConvertController> {
public:
    explicit T1ItemDestSetController(const std::string& destType);
    ~T1ItemDestSetController() override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    void SourceChanged(TSourceOptions* source) override { FFileDest->SourceChanged(source); }

    TFileDestController& FileDest() { return *FFileDest; }

private:
    std::unique_ptr<TFileDestController> FFileDest;
};

} // namespace tabulex::ui
