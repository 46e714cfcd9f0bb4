// Posting an error report: a multipart form to the report address, the answer shown in a
// small browser window. Nothing is sent until the user clicks "Send Report".

#include "log/Log.h"
#include "platform/SettingsStore.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Https.h"
#include "ui/framework/UiMessages.h"
#include "ui/report/ErrorReporting.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tabulex::ui {

namespace {

// Handed to HttpsRequest with the address as the post's timeout.
constexpr int kSendTimeout = 30000;

// Read anew on every post, so a changed setting applies to the next send.
std::string ReportAddress() {
    return TSettingsStore::Instance().ReadString(std::string(kAppKeyPath) + "\\Report", "Address");
}

// The type is chosen by substring of the lower-cased path, checked in the order jpg, gif, png. For
// example, "Shot.PNG" becomes "shot.png" and matches png. A path with "jpg" anywhere in it wins
// over the later checks.
QString ImageType(const QString& file) {
    const QString lower = file.toLower();
    if (lower.contains("jpg"))
        return "mime/jpeg";
    if (lower.contains("gif"))
        return "mime/gif";
    if (lower.contains("png"))
        return "mime/png";
    return "application/octet-stream";
}

void AddFilePart(QHttpMultiPart& form, const std::string& name, const QString& path) {
    // The file is parented to the form, so it stays open while the upload reads it and goes with
    // the form; a file that cannot be opened is left out of the form.
    auto* file = new QFile(path, &form);
    if (!file->open(QIODevice::ReadOnly))
        return;
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, ImageType(path));
    // Only the path's last component is sent as the file name.
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"" + Q(name) + "\"; filename=\"" + QFileInfo(path).fileName() +
                       "\"");
    part.setBodyDevice(file);
    form.append(part);
}

void AddTextPart(QHttpMultiPart& form, const std::string& name, const std::string& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=UTF-8");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"" + Q(name) + "\"");
    part.setRawHeader("Content-Transfer-Encoding", "8bit");
    // The string's bytes are sent unchanged, with no re-encoding.
    part.setBody(QByteArray::fromStdString(value));
    form.append(part);
}

//! The endpoint's answer as a page, in a window of its own ("Web Browser").
void ShowAnswer(const QString& answer) {
    // Parented to the active window and deleted on close, so each answer gets a window of its own.
    auto* browser = new QDialog(QApplication::activeWindow());
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setObjectName("TWebBrowserForm");
    browser->setWindowTitle("Web Browser");
    auto* page = new QTextBrowser(browser);
    // Nothing the answer names is fetched: it is shown as it came.
    page->setOpenLinks(false);
    page->setHtml(answer);
    (new QVBoxLayout(browser))->addWidget(page);
    browser->resize(720, 480);
    browser->show();
}

} // namespace

void PostErrorReport(const TReportFields& fields) {
    const QUrl address(Q(ReportAddress()));
    // Anything but an https address stops here with a message, and nothing is posted.
    if (!IsHttpsAddress(address)) {
        TUiMessages::Show(QApplication::activeWindow(),
                          "The report cannot be sent: no https address is set for it (setting "
                          "\"Address\" under Software\\Norvane\\Tabulex\\Report).");
        return;
    }
    // A new manager for each send, parented to the application. It owns the form and its files,
    // and is freed when the reply finishes.
    auto* network = new QNetworkAccessManager(qApp);
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType, network);
    for (const auto& [name, value] : fields.Items()) {
        // A field whose name contains "screenshot" in any case is read as a file path and its file
        // is uploaded; every other field goes as text.
        if (QString::fromStdString(name).toLower().contains("screenshot"))
            AddFilePart(*form, name, Q(value));
        else
            AddTextPart(*form, name, value);
    }
    QNetworkReply* reply = network->post(HttpsRequest(address, kSendTimeout), form);
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply] {
        // deleteLater waits for the event loop, so the reply, a child of the manager, can still be
        // read below.
        network->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            TLog::GetLogger().Warn("The error report was not sent: " + S(reply->errorString()));
            TUiMessages::Show(QApplication::activeWindow(), reply->errorString());
            return;
        }
        const QString answer = QString::fromUtf8(reply->readAll());
        // A blank or whitespace-only answer opens no window.
        if (!answer.trimmed().isEmpty())
            ShowAnswer(answer);
    });
}

} // namespace tabulex::ui
