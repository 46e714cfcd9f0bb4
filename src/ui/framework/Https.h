#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QUrl>

namespace tabulex::ui {

//! A request to an https address: the server's certificate is checked (against the system's
//! authorities and any extra ones), redirects may only stay on https, and the transfer
//! ends after timeoutMs without progress.
QNetworkRequest HttpsRequest(const QUrl& url, int timeoutMs);
//! Whether the address is a valid https address.
bool IsHttpsAddress(const QUrl& url);
//! Authorities trusted beside the system's; tests trust their own server's certificate.
void SetExtraCaCertificates(const QList<QSslCertificate>& certificates);

} // namespace tabulex::ui
