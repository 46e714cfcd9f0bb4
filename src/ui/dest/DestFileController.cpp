/*
 * The file page of a one-file destination: a view over the file name box, its default extension
 * and dialog filter, and the encoding box, plus a controller that moves "FileName" and "Encoding"
 * between the options and that view. The view takes its first extension and filter from the
 * format's file kind named as the destination type. It fills the box with a name in the documents
 * folder and hides the encoding box for formats that are not encoded. SetFileKind and
 * ProposeFileName later rewrite the extension and the name. SetOptions has to run before
 * LoadOptions and SaveOptions, and InitUI before any FileView call, because they dereference FFile
 * and View().
 */
#include "ui/dest/DestFileController.h"

#include "platform/Folders.h"
#include "platform/Strings.h"
#include "ui/dest/DestFormatUi.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/OutputFormat.h"
#include "writer/dest/DestFileOptions.h"

#include <QFileDialog>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tabulex::ui {

namespace {

//! The page's own kind before the export options name one: the kind named as its type.
const TDestFileKind& PageKind(const TDestFormatUi& formatUi, const std::string& destType) {
    // Kinds are compared in lower case, so a type "CSV" matches the kind "csv".
    const std::string kind = LowerCase(destType);
    for (const TDestFileKind& fileKind : formatUi.FileKinds)
        if (fileKind.Kind == kind)
            return fileKind;
    // A type that names none of the format's kinds gets its first kind.
    return formatUi.FileKinds.front();
}

} // namespace

// Each character is handled on its own; for example "My*Orders/2" gives "my_orders_2", and "a\"b"
// gives "ab".
std::string CleanFileBaseName(const std::string& name) {
    std::string clean;
    for (char c : name) {
        if (c == '"')
            continue;
        if (c == '*' || c == '\\' || c == '/' || c == '|')
            c = '_';
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values.
        clean += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return clean;
}

// An existing plain file is accepted as it stands, and a directory gets the EISDIR text; errors
// from the two queries land in error and fall through to the open probe.
std::string CannotCreateReason(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(fileName, error))
        return std::strerror(EISDIR);
    if (fs::exists(fileName, error))
        return {};
    // Made and removed again: only the system can tell whether a file may be created there.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(fileName.c_str());
    return {};
}

TDestFileView::TDestFileView(TDestFileUIPackage& package, const std::string& destType)
    : FPackage(package), FFormatUi(DestFormatUi(destType)) {
    // The view starts with the kind named as the destination type; SetFileKind may replace it
    // later.
    const TDestFileKind& kind = PageKind(FFormatUi, destType);
    FDefaultExt = kind.Ext;
    FFilter = kind.Filter;
    if (QLineEdit* edit = FPackage.edtDataFile) {
        RegisterEvent(edit, "OnChange");
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { DoChange(edit); });
        // The default name, such as "<documents>/query.csv", is set after the connection, so it
        // goes through DoChange like a typed name.
        edit->setText(Q((DocumentsFolder() / ("query." + FDefaultExt)).string()));
    }
    if (FPackage.btnBrowseDataFile)
        connect(FPackage.btnBrowseDataFile, &QToolButton::clicked, this, [this] { Browse(); });
    RegisterEvent(FPackage.cbbEncoding, "OnChange");
    connect(FPackage.cbbEncoding, &QComboBox::currentIndexChanged, this,
            [this] { DoChange(FPackage.cbbEncoding); });
    // FindOutputFormat cannot be null here, because DestFormatUi in the initializer list already
    // threw for an unknown type.
    if (!FindOutputFormat(destType)->Encoded) {
        FPackage.cbbEncoding->hide();
        if (FPackage.lblEncoding)
            FPackage.lblEncoding->hide();
    }
}

QString TDestFileView::FileName() const {
    // A page without a file box gives an empty name.
    return FPackage.edtDataFile ? FPackage.edtDataFile->text().trimmed() : QString();
}

void TDestFileView::SetFileName(const QString& name) {
    if (FPackage.edtDataFile)
        FPackage.edtDataFile->setText(name);
}

// A page without a file box always passes.
bool TDestFileView::Validate() {
    QLineEdit* edit = FPackage.edtDataFile;
    if (!edit)
        return true;
    const std::string name = S(FileName());
    if (name.empty())
        return Reject(edit, "Please input data file name.");
    std::string reason = CannotCreateReason(name);
    if (!reason.empty())
        return Reject(edit, Q("Can not create data file \"" + name + "\" : " + reason));
    return true;
}

// A kind that the format does not list leaves the extension, filter and name unchanged.
void TDestFileView::SetFileKind(const std::string& kind) {
    auto found = std::ranges::find(FFormatUi.FileKinds, kind, &TDestFileKind::Kind);
    if (found == FFormatUi.FileKinds.end())
        return;
    FDefaultExt = found->Ext;
    FFilter = found->Filter;
    std::filesystem::path name(S(FileName()));
    // Only a name that already has an extension is rewritten: "/data/query.csv" with kind "xml"
    // becomes "/data/query.xml", while "/data/query" keeps its form.
    if (!name.empty() && name.has_extension())
        SetFileName(Q(name.replace_extension(FDefaultExt).string()));
}

// The folder of the current name is kept: with "/data/query.csv", item "Orders" and extension
// "csv", the box gets "/data/orders.csv". A bare name has no folder, so the documents folder is
// used.
void TDestFileView::ProposeFileName(const std::string& itemName) {
    std::filesystem::path current(S(FileName()));
    std::filesystem::path folder = current.parent_path();
    if (folder.empty())
        folder = DocumentsFolder();
    SetFileName(Q((folder / (CleanFileBaseName(itemName) + "." + FDefaultExt)).string()));
}

// The dialog opens at the current name. A cancel leaves the box unchanged, and a chosen name
// without a suffix gets the default extension, so "report" becomes "report.csv".
void TDestFileView::Browse() {
    QString chosen = QFileDialog::getSaveFileName(FPackage.edtDataFile->window(), {}, FileName(),
                                                  DialogFilter(FFilter), nullptr,
                                                  QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += Q("." + FDefaultExt);
    SetFileName(chosen);
}

// The base keeps the generic options; FFile keeps the file view of them for LoadOptions and
// SaveOptions.
void TDestFileController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FFile = &CheckedCast<TDestFileOptions>(options, "TDataConvertModel", "TDestFileOptions");
}

void TDestFileController::InitUI() {
    auto& package = CheckedCast<TDestFileUIPackage>(FPackage, "TUIPackage", "TDestFileUIPackage");
    SetView(std::make_unique<TDestFileView>(package, FDestType));
}

void TDestFileController::LoadOptions() {
    auto& package = static_cast<TDestFileUIPackage&>(*FPackage);
    View()->DisableEvents();
    // An empty stored name keeps the box's default or proposed name; an empty stored encoding
    // shows "ANSI".
    if (!FFile->FileName.empty())
        FileView().SetFileName(Q(FFile->FileName));
    SetComboText(package.cbbEncoding, Q(FFile->Encoding.empty() ? "ANSI" : FFile->Encoding));
    View()->EnableEvents();
}

void TDestFileController::SaveOptions() {
    auto& package = static_cast<TDestFileUIPackage&>(*FPackage);
    // Without a file box, the stored file name is left as it was.
    if (package.edtDataFile)
        FFile->FileName = S(FileView().FileName());
    FFile->Encoding = S(package.cbbEncoding->currentText());
}

} // namespace tabulex::ui
