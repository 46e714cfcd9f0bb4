#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace tabulex::ui {

//! One question to the version-check address over HTTPS (certificates checked, a short
//! time-out, a small answer). It never blocks: Finished brings the latest version with the
//! fallbacks applied: the body for status 200, "" for another status, the current version
//! when the request fails. Every failure leaves one line in the log.
class TVersionRequest : public QObject {
    Q_OBJECT
public:
    explicit TVersionRequest(QObject* parent = nullptr);

    //! Asks url; an empty or non-HTTPS url fails at once (with the current version).
    void Start(const QString& url, const QString& currentVersion);

    //! The time-out in milliseconds (10 s by default).
    static void SetTimeout(int milliseconds);
    //! The largest answer read, in bytes.
    static constexpr qint64 kMaxAnswerBytes = 256;

signals:
    void Finished(const QString& latestVersion);

private:
    void Done(QNetworkReply* reply);
    void Fail(const QString& reason);

    QNetworkAccessManager* FNetwork;
    QString FCurrent;
    bool FTooLarge = false;
};

} // namespace tabulex::ui
