#pragma once

#include "platform/ClassName.h"
#include "ui/dest/DestPackages.h"
#include "ui/dest/ExportController.h"

#include <memory>
#include <string>

namespace tabulex {
class TDestFolderOptions;
class TFolderContainOptions;
class TNItemDestSetOptions;
} // namespace tabulex

namespace tabulex::ui {

//! The documents folder + "/export_tables", made when missing.
std::string DefaultExportFolder();
//! "Please choice data file folder." or "Directory "folder" not exists.".
bool ValidateFolder(TDataConvertView& view, QLineEdit* edit);
//! Lets the button choose a folder for the box.
void BindFolderBrowse(QLineEdit* edit, QToolButton* button);

//! Folder box and encoding of a folder of text files.
class TDestFolderView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TDestFolderView(TDestFolderUIPackage& package);
    bool Validate() override;

private:
    TDestFolderUIPackage& FPackage;
};

//! "DestFolder" and "Encoding".
class TDestFolderController : public TNamed<TDestFolderController, TDataConvertController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

private:
    TDestFolderOptions* FFolder = nullptr;
};

//! A folder of text-format files: the folder part, then the format's export part.
class TFolderContainController : public TNamed<TFolderContainController, TDataConvertController> {
public:
    explicit TFolderContainController(const std::string& destType);
    ~TFolderContainController() override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;

    TDestFolderController& FolderController() { return *FFolderController; }
    TExportController& ExportController() { return *FExportController; }

private:
    std::unique_ptr<TDestFolderController> FFolderController;
    std::unique_ptr<TExportController> FExportController;
};

//! The destination area of a many-to-many wizard: one folder controller of the format.
class TNItemDestSetController : public TNamed<TNItemDestSetController, TDataConvertController> {
public:
    explicit TNItemDestSetController(const std::string& destType);
    ~TNItemDestSetController() override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;

    TDataConvertController& Container() { return *FContainer; }

private:
    std::unique_ptr<TDataConvertController> FContainer;
};

} // namespace tabulex::ui
