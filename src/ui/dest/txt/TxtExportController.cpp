/*
 * Drives the delimited-text page used for Txt, Csv and Tsv. The format maps to a delimiter, and
 * the delimiter maps to the file kind: "txt", "csv" or "tsv". The view starts from that delimiter
 * and the stored last quote, restores the stored last delimiter only for plain text, and writes
 * both back when it is destroyed. The controller loads and saves TTxtExportOptions, fixes two
 * options the page has no boxes for, and refreshes the file type from the view.
 */
#include "ui/dest/txt/TxtExportController.h"

#include "platform/SettingsStore.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "writer/txt/TxtExportOptions.h"

namespace tabulex::ui {

namespace {

// Setting names read and written under kAppKeyPath.
constexpr std::string_view kLastDelimiter = "Delimiter";
constexpr std::string_view kLastQuote = "QuotedBy";

//! A value the user last chose; a missing value is created empty, as the page always did.
std::string LastUsed(std::string_view name) {
    TSettingsStore& store = TSettingsStore::Instance();
    try {
        // A missing setting is first written as empty, then read back.
        if (!store.ValueExists(kAppKeyPath, name))
            store.WriteString(kAppKeyPath, name, "");
        return store.ReadString(kAppKeyPath, name);
    } catch (const std::exception&) {
        // Settings that cannot be written never keep the page from opening.
        return {};
    }
}

void KeepLastUsed(std::string_view name, const QString& value) {
    // An empty box never overwrites the stored value.
    if (value.isEmpty())
        return;
    // Write errors are swallowed, so the destructor that calls this never throws.
    try {
        TSettingsStore::Instance().WriteString(kAppKeyPath, name, S(value));
    } catch (const std::exception&) {
    }
}

std::string DelimiterOfFormat(const std::string& format) {
    // "Csv" gives ",", "Tsv" gives "TAB", and anything else, "Txt" or an empty format included,
    // gives "|".
    if (format == "Csv")
        return ",";
    if (format == "Tsv")
        return "TAB";
    return "|";
}

std::string KindOfDelimiter(const std::string& delimiter) {
    // "," gives csv and "TAB" gives tsv; any other delimiter, such as "|" or a custom ";", gives
    // txt.
    if (delimiter == ",")
        return "csv";
    if (delimiter == "TAB")
        return "tsv";
    return "txt";
}

} // namespace

void TTxtExportUIPackage::BindControls(QWidget* form) {
    cbbDelimiter = FindControl<QComboBox>(form, "cbbDelimiter");
    btnDelimiterCustom = FindControl<QToolButton>(form, "btnDelimiterCustom");
    cbbQuote = FindControl<QComboBox>(form, "cbbQuote");
    btnQuoteCustom = FindControl<QToolButton>(form, "btnQuoteCustom");
    chkHeader = FindControl<QCheckBox>(form, "chkHeader");
    chkReplaceCRLF = FindControl<QCheckBox>(form, "chkReplaceCRLF");
    // The form's "destFormat" property; if it is absent this is empty, which maps to "|" and txt.
    Format = form->property("destFormat").toString().toStdString();
}

TTxtExportView::TTxtExportView(TTxtExportUIPackage& package) : FPackage(package) {
    const std::string delimiter = DelimiterOfFormat(package.Format);
    SetComboText(package.cbbDelimiter, Q(delimiter));
    FFileKind = KindOfDelimiter(delimiter);
    // Only plain-text pages restore the stored delimiter, so Csv and Tsv pages keep their fixed
    // one.
    if (FFileKind == "txt")
        if (std::string last = LastUsed(kLastDelimiter); !last.empty())
            SetComboText(package.cbbDelimiter, Q(last));
    // The quote starts as "'" and is replaced by the stored quote for every format.
    SetComboText(package.cbbQuote, "'");
    if (std::string last = LastUsed(kLastQuote); !last.empty())
        SetComboText(package.cbbQuote, Q(last));

    for (QComboBox* box : {package.cbbDelimiter, package.cbbQuote}) {
        RegisterEvent(box, "OnChange");
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { DoChange(box); });
    }
    for (QCheckBox* box : {package.chkHeader, package.chkReplaceCRLF}) {
        RegisterEvent(box, "OnClick");
        connect(box, &QCheckBox::toggled, this, [this, box] { DoChange(box); });
    }
    connect(package.btnDelimiterCustom, &QToolButton::clicked, this,
            [this] { AskCustom(FPackage.cbbDelimiter, "Custom Delimiter", "Delimiter"); });
    connect(package.btnQuoteCustom, &QToolButton::clicked, this,
            [this] { AskCustom(FPackage.cbbQuote, "Custom Quote", "Quote"); });
}

TTxtExportView::~TTxtExportView() {
    // Saves whatever the boxes show at teardown, custom entries included.
    KeepLastUsed(kLastDelimiter, FPackage.cbbDelimiter->currentText());
    KeepLastUsed(kLastQuote, FPackage.cbbQuote->currentText());
}

void TTxtExportView::SetFormat(const std::string& format) {
    const std::string delimiter = DelimiterOfFormat(format);
    // The file kind is set before the delimiter, so DoChange below already sees the new kind.
    FFileKind = KindOfDelimiter(delimiter);
    SetComboText(FPackage.cbbDelimiter, Q(delimiter));
    // Called directly because no text-change signal fires when the delimiter already showed.
    DoChange(FPackage.cbbDelimiter);
}

void TTxtExportView::AskCustom(QComboBox* box, const QString& caption, const QString& prompt) {
    std::optional<QString> answer = TUiMessages::Ask(box->window(), caption, prompt);
    // A cancelled or empty answer leaves the box unchanged.
    if (!answer || answer->isEmpty())
        return;
    // The match ignores case: if "x" is listed, the answer "X" is not added and "x" is selected.
    if (box->findText(*answer, Qt::MatchFixedString) < 0)
        box->addItem(*answer);
    SetComboText(box, *answer);
}

void TTxtExportController::ViewMade() {
    // The file type is copied into the options as soon as the view exists, before any load or
    // save.
    Opts().FileType = TypedView().FileKind();
}

void TTxtExportController::LoadOptions() {
    auto& package = Pack();
    View()->DisableEvents();
    // An empty saved delimiter or quote keeps the default set by the view's constructor.
    if (!Opts().DestDelimiter.empty())
        SetComboText(package.cbbDelimiter, Q(Opts().DestDelimiter));
    if (!Opts().DestQuotedBy.empty())
        SetComboText(package.cbbQuote, Q(Opts().DestQuotedBy));
    package.chkHeader->setChecked(Opts().DestHeader);
    package.chkReplaceCRLF->setChecked(Opts().DestReplaceCRLF);
    View()->EnableEvents();
}

void TTxtExportController::SaveOptions() {
    auto& package = Pack();
    Opts().DestDelimiter = S(package.cbbDelimiter->currentText());
    Opts().DestQuotedBy = S(package.cbbQuote->currentText());
    Opts().DestHeader = package.chkHeader->isChecked();
    Opts().DestReplaceCRLF = package.chkReplaceCRLF->isChecked();
    // The page has no boxes for these: quoted numbers and no trailing delimiter.
    Opts().DestQuotedNumber = true;
    Opts().DestTrailing = false;
    // Refreshed on save because SetFormat may have changed the kind since ViewMade.
    Opts().FileType = TxtView().FileKind();
}

void TTxtExportController::SourceItemChanged(TSourceOptions&) {
    // Database sources always name their fields.
    Pack().chkHeader->setChecked(true);
}

std::string TTxtExportController::FileKind() const {
    return TypedView().FileKind();
}

} // namespace tabulex::ui
