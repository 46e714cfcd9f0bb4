/*
 * Stores, reads and erases logon passwords in the freedesktop Secret Service over the session bus.
 * Each public call opens its own TSecretSession, which checks that the service is registered or
 * activatable and opens a "plain" session. With an invalid session, Available and Store give
 * false, Load gives nothing, and Erase does nothing. Items are found by one attribute that holds
 * the logon description, and new items go into the default collection. Failures are logged at Info
 * level, not thrown.
 */
#include "ui/logon/SavedPasswords.h"

#include "log/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMap>

// The freedesktop.org Secret Service, spoken directly over the session bus.

namespace {

//! A secret as the service passes it: session, parameters, value, content type.
struct TDBusSecret {
    // The field order is the wire order of the service's secret structure.
    QDBusObjectPath Session;
    QByteArray Parameters;
    QByteArray Value;
    QString ContentType;
};

using TDBusAttributes = QMap<QString, QString>;
using TDBusSecrets = QMap<QDBusObjectPath, TDBusSecret>;

// Marshals the secret as one D-Bus structure: object path, two byte arrays, string, in the order
// the service expects.
QDBusArgument& operator<<(QDBusArgument& argument, const TDBusSecret& secret) {
    argument.beginStructure();
    argument << secret.Session << secret.Parameters << secret.Value << secret.ContentType;
    argument.endStructure();
    return argument;
}

// Reads the fields back in the same order as they were written.
const QDBusArgument& operator>>(const QDBusArgument& argument, TDBusSecret& secret) {
    argument.beginStructure();
    argument >> secret.Session >> secret.Parameters >> secret.Value >> secret.ContentType;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets the secret and the map of secrets travel inside QVariant, which the D-Bus calls below need.
Q_DECLARE_METATYPE(TDBusSecret)
Q_DECLARE_METATYPE(TDBusSecrets)

namespace tabulex::ui {

namespace {

constexpr const char* kService = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
// The attribute key every item carries; its value is the logon description.
constexpr const char* kAttribute = "tabulex-logon";

void RegisterTypes() {
    // A function-local static runs the registrations once per process, even when sessions open on
    // several threads.
    static const bool registered = [] {
        qDBusRegisterMetaType<TDBusSecret>();
        qDBusRegisterMetaType<TDBusSecrets>();
        qDBusRegisterMetaType<TDBusAttributes>();
        return true;
    }();
    (void)registered;
}

void LogFailure(const char* what, const QString& reason) {
    TLog::GetLogger().Info(std::string("Secret store, ") + what + ": " + reason.toStdString());
}

//! A session with the secret service; invalid when no service answers.
class TSecretSession {
public:
    TSecretSession() : FService(kService, kServicePath, kServiceInterface, Bus()) {
        RegisterTypes();
        // A service counts as present when it is either running already or startable by the bus on
        // demand.
        if (!Bus().isConnected() ||
            !(Bus().interface()->isServiceRegistered(kService) ||
              Bus().interface()->activatableServiceNames().value().contains(kService))) {
            LogFailure("connect", "no secret service on the session bus");
            return;
        }
        QDBusMessage reply =
            FService.call("OpenSession", "plain", QVariant::fromValue(QDBusVariant(QString())));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
            LogFailure("open session", reply.errorMessage());
            return;
        }
        FSession = qvariant_cast<QDBusObjectPath>(reply.arguments()[1]);
    }
    // A session is valid only once OpenSession has returned a path.
    bool Valid() const { return !FSession.path().isEmpty(); }

    //! Items holding a logon's password, unlocked ones only.
    QList<QDBusObjectPath> Find(const std::string& logon) {
        TDBusAttributes attributes{{kAttribute, QString::fromStdString(logon)}};
        // SearchItems answers an unlocked list and a locked list; only the first, the unlocked
        // one, is used.
        QDBusMessage reply = FService.call("SearchItems", QVariant::fromValue(attributes));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments()[0]);
    }

    std::optional<std::string> Read(const QList<QDBusObjectPath>& items) {
        QDBusMessage reply =
            FService.call("GetSecrets", QVariant::fromValue(items), QVariant::fromValue(FSession));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const auto secrets = qdbus_cast<TDBusSecrets>(reply.arguments()[0]);
        if (secrets.isEmpty())
            return std::nullopt;
        // When several items match, the first in the map's key order supplies the password.
        return secrets.first().Value.toStdString();
    }

    bool Write(const std::string& logon, const std::string& password) {
        // The path "/" means that no collection carries the default alias.
        QDBusReply<QDBusObjectPath> alias = FService.call("ReadAlias", "default");
        if (!alias.isValid() || alias.value().path() == "/") {
            LogFailure("store", "no default collection");
            return false;
        }
        QDBusInterface collection(kService, alias.value().path(),
                                  "org.freedesktop.Secret.Collection", Bus());
        QVariantMap properties;
        properties["org.freedesktop.Secret.Item.Label"] =
            QString::fromStdString("Tabulex logon " + logon);
        properties["org.freedesktop.Secret.Item.Attributes"] =
            QVariant::fromValue(TDBusAttributes{{kAttribute, QString::fromStdString(logon)}});
        const TDBusSecret secret{
            FSession, {}, QByteArray::fromStdString(password), "text/plain; charset=utf8"};
        QDBusMessage reply =
            collection.call("CreateItem", properties, QVariant::fromValue(secret), true);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
            LogFailure("store", reply.errorMessage());
            return false;
        }
        // A locked collection answers with a prompt instead of an item: nothing was stored.
        return qvariant_cast<QDBusObjectPath>(reply.arguments()[0]).path() != "/";
    }

    void Delete(const QList<QDBusObjectPath>& items) {
        // Each item is deleted with its own call, and the replies are not read.
        for (const QDBusObjectPath& item : items)
            QDBusInterface(kService, item.path(), "org.freedesktop.Secret.Item", Bus())
                .call("Delete");
    }

private:
    // Every call goes over the process's shared session-bus connection.
    static QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

    QDBusInterface FService;
    QDBusObjectPath FSession;
};

} // namespace

bool TSavedPasswords::Available() {
    // Availability is tested by opening a full session, not only by a lookup.
    return TSecretSession().Valid();
}

bool TSavedPasswords::Store(const std::string& logonDescription, const std::string& password) {
    TSecretSession session;
    // With no session, nothing is written and false is returned.
    return session.Valid() && session.Write(logonDescription, password);
}

std::optional<std::string> TSavedPasswords::Load(const std::string& logonDescription) {
    TSecretSession session;
    if (!session.Valid())
        return std::nullopt;
    const QList<QDBusObjectPath> items = session.Find(logonDescription);
    // When no unlocked item matches, nothing is returned and GetSecrets is never called.
    return items.isEmpty() ? std::nullopt : session.Read(items);
}

void TSavedPasswords::Erase(const std::string& logonDescription) {
    TSecretSession session;
    // Erasing a logon that has no items does nothing.
    if (session.Valid())
        session.Delete(session.Find(logonDescription));
}

} // namespace tabulex::ui
