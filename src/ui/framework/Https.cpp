/*
 * Builds network requests that verify the peer, refuse redirects that leave https, and stop after
 * a stalled transfer. The certificates kept by SetExtraCaCertificates are added to every request
 * built after the call.
 */
#include "ui/framework/Https.h"

#include <QSslConfiguration>

namespace tabulex::ui {

namespace {
QList<QSslCertificate> gExtraCertificates;
}

QNetworkRequest HttpsRequest(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Starts from the default configuration and adds certificates only to this request's copy.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!gExtraCertificates.isEmpty())
        ssl.addCaCertificates(gExtraCertificates);
    request.setSslConfiguration(ssl);
    return request;
}

bool IsHttpsAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == "https" && !url.host().isEmpty();
}

void SetExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    gExtraCertificates = certificates;
}

} // namespace tabulex::ui
