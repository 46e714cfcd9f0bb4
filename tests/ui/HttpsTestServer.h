/*
 * Runs a TLS server on the loopback address with a one-day self-signed certificate that openssl
 * writes into a temporary directory, and answers each complete HTTP request with the configured
 * Status and Body. The constructor makes and loads the key and certificate and starts listening;
 * if any step fails it returns early and Ready stays false. Each accepted socket collects bytes in
 * its own buffer until the headers and the declared body have arrived. The request is then
 * counted, kept whole in LastRequest and answered, or left unanswered when Silent is set.
 */
#pragma once

// A local HTTPS server for the tests of the update check and the error report: a
// self-signed certificate made for the test (trusted only where a test says so), one canned
// answer, the last request kept.

#include "support/TestSupport.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace tabulex::test::ui {

class THttpsTestServer : public QObject {
public:
    THttpsTestServer() {
        const std::string key = (FDir / "key.pem").string();
        const std::string cert = (FDir / "cert.pem").string();
        const TCommandResult made =
            RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                       "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                       ShellQuote(key) + " -out " + ShellQuote(cert) + " 2>/dev/null");
        if (made.Status != 0)
            return;
        QFile keyFile(QString::fromStdString(key)), certFile(QString::fromStdString(cert));
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return;
        Certificate = QSslCertificate(certFile.readAll());
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(Certificate);
        ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        FServer.setSslConfiguration(ssl);
        connect(&FServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (FServer.hasPendingConnections())
                Serve(FServer.nextPendingConnection());
        });
        // No port is given, so the system picks a free one; Url reads it back through serverPort.
        FReady = FServer.listen(QHostAddress::LocalHost);
    }

    bool Ready() const { return FReady; }
    QString Url(const QString& path) const {
        return QString("https://localhost:%1%2").arg(FServer.serverPort()).arg(path);
    }

    //! The answer's status and body; Silent: no answer at all.
    int Status = 200;
    QByteArray Body;
    bool Silent = false;
    //! Requests received, and the last one in full.
    int Requests = 0;
    QByteArray LastRequest;
    QSslCertificate Certificate;

private:
    void Serve(QTcpSocket* socket) {
        // The two lambdas share this per-socket buffer, and it is deleted when the socket
        // disconnects.
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // The head is lower-cased, so the header name matches in any case; 15 is the length of
            // "content-length:", so for "content-length: 12" the slice up to the line end is "
            // 12", trimmed to 12. Without the header the body length is 0.
            const qsizetype length =
                at < 0
                    ? 0
                    : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // With the blank line at end = 100 and a 12-byte body, the request is complete once
            // 116 bytes have arrived; until then each readyRead only appends.
            if (buffer->size() < end + 4 + length)
                return;
            ++Requests;
            LastRequest = *buffer;
            buffer->clear();
            if (Silent)
                return;
            socket->write("HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Length: " +
                          QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
            socket->disconnectFromHost();
        });
    }

    TTempDir FDir;
    QSslServer FServer;
    bool FReady = false;
};

} // namespace tabulex::test::ui
