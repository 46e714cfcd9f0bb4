/*
 * The folder pages of folder destinations. It has helpers for the folder box (a default folder,
 * validation and a browse button), and a folder view and controller that move "DestFolder" and
 * "Encoding". TFolderContainController owns a folder controller and the format's export
 * controller, gives each its part of the options and of the package, and passes their OnChange on
 * as its own. TNItemDestSetController owns one container, either the format's own folder
 * controller or a TFolderContainController, and wires it the same way.
 */
#include "ui/dest/DestFolderController.h"

#include "platform/Folders.h"
#include "ui/dest/DestFormatUi.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FolderContainOptions.h"

#include <QFileDialog>
#include <filesystem>

namespace tabulex::ui {

// A failure to create the folder is swallowed through error. The path is returned even when it
// does not exist, and ValidateFolder then reports it as missing.
std::string DefaultExportFolder() {
    std::filesystem::path folder = DocumentsFolder() / "export_tables";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

bool ValidateFolder(TDataConvertView& view, QLineEdit* edit) {
    const std::string folder = S(edit->text().trimmed());
    if (folder.empty())
        return view.Reject(edit, "Please choice data file folder.");
    std::error_code error;
    // An error from is_directory counts as "not a directory".
    if (!std::filesystem::is_directory(folder, error))
        return view.Reject(edit, Q("Directory \"" + folder + "\" not exists."));
    return true;
}

// The lambda uses edit as its context object, so the connection ends when the box is destroyed; a
// cancelled dialog leaves the text unchanged.
void BindFolderBrowse(QLineEdit* edit, QToolButton* button) {
    if (!button)
        return;
    QObject::connect(button, &QToolButton::clicked, edit, [edit] {
        QString chosen = QFileDialog::getExistingDirectory(edit->window(), {}, edit->text());
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
}

// The default folder is set after the connection, so it goes through DoChange. Building the view
// also creates that folder on disk.
TDestFolderView::TDestFolderView(TDestFolderUIPackage& package) : FPackage(package) {
    RegisterEvent(package.edtDataFolder, "OnChange");
    connect(package.edtDataFolder, &QLineEdit::textChanged, this,
            [this] { DoChange(FPackage.edtDataFolder); });
    RegisterEvent(package.cbbEncoding, "OnChange");
    connect(package.cbbEncoding, &QComboBox::currentIndexChanged, this,
            [this] { DoChange(FPackage.cbbEncoding); });
    BindFolderBrowse(package.edtDataFolder, package.btnBrowseDataFolder);
    package.edtDataFolder->setText(Q(DefaultExportFolder()));
}

bool TDestFolderView::Validate() {
    return ValidateFolder(*this, FPackage.edtDataFolder);
}

void TDestFolderController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FFolder = &CheckedCast<TDestFolderOptions>(options, "TDataConvertModel", "TDestFolderOptions");
}

void TDestFolderController::InitUI() {
    auto& package =
        CheckedCast<TDestFolderUIPackage>(FPackage, "TUIPackage", "TDestFolderUIPackage");
    SetView(std::make_unique<TDestFolderView>(package));
}

void TDestFolderController::LoadOptions() {
    auto& package = static_cast<TDestFolderUIPackage&>(*FPackage);
    View()->DisableEvents();
    if (!FFolder->DestFolder.empty())
        package.edtDataFolder->setText(Q(FFolder->DestFolder));
    SetComboText(package.cbbEncoding, Q(FFolder->Encoding.empty() ? "ANSI" : FFolder->Encoding));
    View()->EnableEvents();
}

void TDestFolderController::SaveOptions() {
    auto& package = static_cast<TDestFolderUIPackage&>(*FPackage);
    // The text is trimmed here just as ValidateFolder trims it, so the saved folder is the one
    // that was checked.
    FFolder->DestFolder = S(package.edtDataFolder->text().trimmed());
    FFolder->Encoding = S(package.cbbEncoding->currentText());
}

TFolderContainController::TFolderContainController(const std::string& destType)
    : FFolderController(std::make_unique<TDestFolderController>()),
      FExportController(DestFormatUi(destType).NewController()) {
    // The folder part is added before the export part, the same order that the package binds and
    // that InitUIForSubControllers follows.
    AddSubController(FFolderController.get());
    AddSubController(FExportController.get());
    // A change in either part is reported as a change of the container, keeping the original
    // sender.
    FFolderController->OnChange = [this](QObject* sender) { DoChange(sender); };
    FExportController->OnChange = [this](QObject* sender) { DoChange(sender); };
}

TFolderContainController::~TFolderContainController() = default;

void TFolderContainController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& folder =
        CheckedCast<TFolderContainOptions>(options, "TDataConvertModel", "TFolderContainOptions");
    // Both parts edit pieces of the same TFolderContainOptions object.
    FFolderController->SetOptions(&folder.FolderOptions());
    FExportController->SetOptions(&folder.ExportOptions());
}

void TFolderContainController::InitUIForSubControllers() {
    auto& package =
        CheckedCast<TFolderContainUIPackage>(FPackage, "TUIPackage", "TFolderContainUIPackage");
    // Each sub-controller gets its own part of the container package, and both parts are bound to
    // the same form.
    FFolderController->Init(&package.DestFolder);
    FExportController->Init(package.Export.get());
}

TNItemDestSetController::TNItemDestSetController(const std::string& destType) {
    // A format whose folder part holds the folder box itself supplies its own controller;
    // otherwise the plain folder part plus its export part serve. TNItemDestSetUIPackage makes the
    // same choice, so controller and package match.
    if (const TDestFormatUi& formatUi = DestFormatUi(destType); formatUi.NewFolderController)
        FContainer = formatUi.NewFolderController();
    else
        FContainer = std::make_unique<TFolderContainController>(destType);
    AddSubController(FContainer.get());
    FContainer->OnChange = [this](QObject* sender) { DoChange(sender); };
}

TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& set =
        CheckedCast<TNItemDestSetOptions>(options, "TDataConvertModel", "TNItemDestSetOptions");
    FContainer->SetOptions(&set.Container());
}

void TNItemDestSetController::InitUIForSubControllers() {
    auto& package =
        CheckedCast<TNItemDestSetUIPackage>(FPackage, "TUIPackage", "TNItemDestSetUIPackage");
    FContainer->Init(package.Container.get());
}

} // namespace tabulex::ui
