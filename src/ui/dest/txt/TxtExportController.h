#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/TypedController.h"
#include "ui/framework/UIPackage.h"
#include "writer/txt/TxtExportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <string>

namespace tabulex::ui {

class TTxtExportUIPackage : public TNamed<TTxtExportUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QComboBox* cbbDelimiter = nullptr;
    QToolButton* btnDelimiterCustom = nullptr;
    QComboBox* cbbQuote = nullptr;
    QToolButton* btnQuoteCustom = nullptr;
    QCheckBox* chkHeader = nullptr;
    QCheckBox* chkReplaceCRLF = nullptr;
    //! The format the page was made for: "Txt", "Csv" or "Tsv".
    std::string Format;
};

//! Delimiter, quote, header and line-break boxes; the last delimiter and quote the user
//! chose are offered again.
class TTxtExportView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TTxtExportView(TTxtExportUIPackage& package);
    //! Writes the delimiter and quote shown back as the ones last used.
    ~TTxtExportView() override;

    //! Tells the page its format: "Txt", "Csv" or "Tsv" (delimiter and file kind).
    void SetFormat(const std::string& format);
    //! "txt", "csv" or "tsv".
    const std::string& FileKind() const { return FFileKind; }

private:
    void AskCustom(QComboBox* box, const QString& caption, const QString& prompt);

    TTxtExportUIPackage& FPackage;
    std::string FFileKind = "txt";
};

class TTxtExportController
    : public TTypedController<TTxtExportController, TExportController, TTxtExportOptions,
                              TTxtExportUIPackage, TTxtExportView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override;

    TTxtExportView& TxtView() { return TypedView(); }

protected:
    void ViewMade() override;
};

} // namespace tabulex::ui
