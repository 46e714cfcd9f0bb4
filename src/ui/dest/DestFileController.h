#pragma once

#include "platform/ClassName.h"
#include "ui/dest/DestPackages.h"
#include "ui/framework/DataConvertController.h"

#include <string>

namespace tabulex {
class TDestFileOptions;
}

namespace tabulex::ui {

struct TDestFormatUi;

//! The file box with its default extension and dialog filter, and the encoding box.
class TDestFileView : public TDataConvertView {
    Q_OBJECT
public:
    TDestFileView(TDestFileUIPackage& package, const std::string& destType);

    //! "Please input data file name." or "Can not create data file "name" : reason".
    bool Validate() override;
    //! Follows a file kind of the export options ("csv", "xml"...) that its format lists:
    //! extension and filter, and the extension of a file name that has one.
    void SetFileKind(const std::string& kind);
    //! Proposes folder + "/" + name + "." + the default extension, the name cleaned.
    void ProposeFileName(const std::string& itemName);

    QString FileName() const;
    void SetFileName(const QString& name);
    const std::string& DefaultExt() const { return FDefaultExt; }
    const std::string& Filter() const { return FFilter; }

private:
    void Browse();

    TDestFileUIPackage& FPackage;
    const TDestFormatUi& FFormatUi;
    std::string FDefaultExt;
    std::string FFilter;
};

//! File name and encoding of a one-file destination ("DestFile", "Encoding").
class TDestFileController : public TNamed<TDestFileController, TDataConvertController> {
public:
    explicit TDestFileController(const std::string& destType) : FDestType(destType) {}
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    TDestFileView& FileView() { return static_cast<TDestFileView&>(*View()); }

private:
    std::string FDestType;
    TDestFileOptions* FFile = nullptr;
};

//! The name a destination file gets after an item: lower case, "*", "\", "/" and "|" as
//! "_", double quotes dropped.
std::string CleanFileBaseName(const std::string& name);

//! Whether the file can be written: empty when it can, else the system's reason.
std::string CannotCreateReason(const std::string& fileName);

} // namespace tabulex::ui
