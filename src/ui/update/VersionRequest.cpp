/*
 * Sends one GET to the version-check address and turns every outcome into a single Finished signal
 * carrying the latest-version text. Start validates the address and either queues Fail or issues
 * the request, while a progress handler aborts an oversized answer. Done sorts the finished reply
 * into four cases: too large, network failure, non-200 status, or the trimmed body. Fail logs the
 * reason and answers with the current version that Start saved.
 */
#include "ui/update/VersionRequest.h"

#include "log/Log.h"
#include "ui/framework/Https.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace tabulex::ui {

namespace {
// All requests share this value; SetTimeout affects only requests started after it.
int gTimeout = 10000;
}

TVersionRequest::TVersionRequest(QObject* parent)
    : QObject(parent), FNetwork(new QNetworkAccessManager(this)) {}

void TVersionRequest::SetTimeout(int milliseconds) {
    gTimeout = milliseconds;
}

void TVersionRequest::Start(const QString& url, const QString& currentVersion) {
    FCurrent = currentVersion;
    const QUrl address(url);
    if (!IsHttpsAddress(address)) {
        // Queued, so that a caller connects Finished after Start all the same.
        QTimer::singleShot(0, this, [this, url] {
            Fail(url.isEmpty() ? "no address is set" : "the address " + url + " is not https");
        });
        return;
    }
    QNetworkReply* reply = FNetwork->get(HttpsRequest(address, gTimeout));
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 all) {
        // Both the received bytes and the announced total are checked, so an answer that declares
        // a large size is aborted before its body arrives.
        if (got > kMaxAnswerBytes || all > kMaxAnswerBytes) {
            // The flag lets Done tell this abort apart from a network error.
            FTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Done(reply); });
}

void TVersionRequest::Done(QNetworkReply* reply) {
    reply->deleteLater();
    if (FTooLarge)
        return Fail("the answer is larger than " + QString::number(kMaxAnswerBytes) + " bytes");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply that carries an HTTP status is judged by that status even when Qt also reports an
    // error, so a 404 takes the status branch rather than Fail.
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        return Fail(reply->errorString());
    if (status.toInt() != 200) {
        TLog::GetLogger().Warn("Update check: status " + status.toString().toStdString());
        emit Finished({});
        return;
    }
    // At most kMaxAnswerBytes are read, and surrounding whitespace such as a trailing newline is
    // dropped.
    const QString answer = QString::fromUtf8(reply->read(kMaxAnswerBytes)).trimmed();
    emit Finished(answer);
}

void TVersionRequest::Fail(const QString& reason) {
    TLog::GetLogger().Warn("Update check failed: " + reason.toStdString());
    emit Finished(FCurrent);
}

} // namespace tabulex::ui
