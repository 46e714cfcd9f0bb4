#include "ui/logon/SavedPasswords.h"

#include "log/Log.h"

#include <libsecret/secret.h>

namespace tabulex::ui {

namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.tabulex.AccessLogon",
        SECRET_SCHEMA_NONE,
        {{"logon", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

//! Logs and frees a secret store error; true when there was one.
bool Failed(GError* error, const char* what) {
    if (error == nullptr)
        return false;
    TLog::GetLogger().Info(std::string("Secret store, ") + what + ": " + error->message);
    g_error_free(error);
    return true;
}

} // namespace

bool TSavedPasswords::Available() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (Failed(error, "connect") || service == nullptr)
        return false;
    g_object_unref(service);
    return true;
}

bool TSavedPasswords::Store(const std::string& logonDescription, const std::string& password) {
    GError* error = nullptr;
    const std::string label = "Tabulex logon " + logonDescription;
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error,
        "logon", logonDescription.c_str(), nullptr);
    return !Failed(error, "store") && stored;
}

std::optional<std::string> TSavedPasswords::Load(const std::string& logonDescription) {
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(Schema(), nullptr, &error, "logon",
                                                  logonDescription.c_str(), nullptr);
    if (Failed(error, "lookup") || password == nullptr)
        return std::nullopt;
    std::string text = password;
    secret_password_free(password);
    return text;
}

void TSavedPasswords::Erase(const std::string& logonDescription) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "logon", logonDescription.c_str(),
                               nullptr);
    Failed(error, "clear");
}

} // namespace tabulex::ui
