/*
 * Runs the update check behind the notice dialog. AskLatest creates a TVersionRequest parented to
 * the window, and its Finished handler passes the latest and current version text to a closure on
 * the window's thread. NotifyUpdate first requires a check address and a due notice, and opens the
 * dialog only for a newer version. CheckUpdate always opens it, with either the newer or the
 * latest texts. ShowAndRemember shows the dialog without blocking and records the day of the check
 * when it closes, which the daily gate reads.
 */
#include "ui/update/NotifyUpdateDlg.h"

#include "log/Log.h"
#include "ui/framework/Controls.h"
#include "ui/update/VersionRequest.h"
#include "ui_TNotifyUpdateDlg.h"
#include "update/UpdateNotice.h"

#include <QDesktopServices>
#include <QUrl>

namespace tabulex::ui {

namespace {

//! Asks for the latest version and calls done with it on the window's thread.
void AskLatest(QWidget* parent, std::function<void(const QString&, const QString&)> done) {
    // The current version is captured once, and a failed request answers with this same text, so
    // after a failure latest equals current.
    const QString current = Q(CurrentVersion(ProgramVersionText()));
    auto* request = new TVersionRequest(parent);
    QObject::connect(request, &TVersionRequest::Finished, request,
                     [request, current, done](const QString& latest) {
                         // The request deletes itself after its single answer; deleteLater lets
                         // the signal emission finish before the object is freed.
                         request->deleteLater();
                         // Only an answer that is non-empty, differs from the current version and
                         // still doesn't compare as newer is logged, and only its first 40
                         // characters.
                         if (!latest.isEmpty() && latest != current &&
                             !IsNewerVersion(S(latest), S(current)))
                             TLog::GetLogger().Warn("Update check: no newer version in the "
                                                    "answer \"" +
                                                    S(latest.left(40)) + "\"");
                         // done runs for every answer, including the empty text from a non-200
                         // status and the current version from a failure.
                         done(latest, current);
                     });
    request->Start(Q(VersionRequestUrl(UpdateCheckAddress(), ProgramVersionText())), current);
}

//! Shows the dialog without blocking; the day of the check is written when it closes.
void ShowAndRemember(TNotifyUpdateDlg* dialog) {
    // The dialog frees itself on close, because no caller keeps the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The day is taken when the dialog opens, so a dialog left open past midnight still records
    // the day of the check.
    const std::string today = TUpdateNoticeState::Today();
    QObject::connect(dialog, &QDialog::finished, [today] { TUpdateNoticeState::CheckedOn(today); });
    dialog->show();
}

} // namespace

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TNotifyUpdateDlg>()) {
    FUi->setupUi(this);
    setWindowTitle("Upgrade Notify");
    // The box mirrors the stored setting and writes it on every click, whichever way the dialog is
    // then closed.
    FUi->chkNotShow->setChecked(TUpdateNoticeState::DoNotRemind());
    connect(FUi->chkNotShow, &QCheckBox::clicked, this,
            [](bool checked) { TUpdateNoticeState::SetDoNotRemind(checked); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->lblLink, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
}

TNotifyUpdateDlg::~TNotifyUpdateDlg() = default;

void TNotifyUpdateDlg::SetLink(const std::string& address) {
    // The address is HTML-escaped because it goes into both the href and the visible text of a
    // rich-text label; an empty address clears the label.
    const QString link = Q(address).toHtmlEscaped();
    FUi->lblLink->setText(address.empty() ? QString()
                                          : "<a href=\"" + link + "\">" + link + "</a>");
}

void TNotifyUpdateDlg::SetNewer(const QString& latestVersion) {
    FUi->lblHeader->setText("Updates are available for Tabulex, version " + latestVersion);
    FUi->lblNotify->setText("Please download and install latest version from ");
    SetLink(ProductPageAddress());
}

void TNotifyUpdateDlg::SetLatest(const QString& currentVersion) {
    FUi->lblHeader->setText("This is the latest version (" + currentVersion + ") of Tabulex");
    FUi->lblNotify->setText("You can see update news on this page: ");
    const std::string news = UpdateNewsAddress();
    // The product parameter is joined with '?' or '&' depending on whether the address already has
    // a query: "x/news" becomes "x/news?product=…" and "x/news?a=1" becomes
    // "x/news?a=1&product=…".
    SetLink(news.empty()
                ? news
                : news + (news.find('?') == std::string::npos ? "?" : "&") + "product=Tabulex");
}

void TNotifyUpdateDlg::NotifyUpdate(QWidget* parent) {
    // Without a check address the daily notice does nothing, and it doesn't record the day either.
    if (UpdateCheckAddress().empty())
        return;
    // The date is captured here because the answer arrives later, and the same day must be both
    // tested and recorded.
    const std::string today = TUpdateNoticeState::Today();
    if (!TUpdateNoticeState::NotifyDue(today))
        return;
    AskLatest(parent, [parent, today](const QString& latest, const QString& current) {
        // When there is no newer version, the day is still recorded so the check isn't repeated
        // today, and no dialog appears.
        if (!IsNewerVersion(S(latest), S(current))) {
            TUpdateNoticeState::CheckedOn(today);
            return;
        }
        auto* dialog = new TNotifyUpdateDlg(parent);
        dialog->SetNewer(latest);
        ShowAndRemember(dialog);
    });
}

void TNotifyUpdateDlg::CheckUpdate(QWidget* parent) {
    // Unlike NotifyUpdate, there is no address or due-day gate; with no address the request fails
    // at once and answers the current version.
    AskLatest(parent, [parent](const QString& latest, const QString& current) {
        auto* dialog = new TNotifyUpdateDlg(parent);
        dialog->setWindowTitle("Check Update");
        if (IsNewerVersion(S(latest), S(current)))
            dialog->SetNewer(latest);
        else
            dialog->SetLatest(current);
        ShowAndRemember(dialog);
    });
}

} // namespace tabulex::ui
