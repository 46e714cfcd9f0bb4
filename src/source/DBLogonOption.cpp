#include "source/DBLogonOption.h"

#include "db/DbConnection.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/Strings.h"
#include "source/PasswordCipher.h"

#include <filesystem>

namespace tabulex {

namespace {

std::string ReadPassword(const std::string& text, bool encrypted) {
    return encrypted && !text.empty() ? DecipherPassword(text) : text;
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

bool ParseBool(std::string_view text) {
    return SameText(text, "true") || (!text.empty() && text != "0" && !SameText(text, "false"));
}

} // namespace

TCommandParams::TCommandParams(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
            continue;
        FPairs.emplace_back(argument.substr(0, equals),
                            std::string(Trim(std::string_view(argument).substr(equals + 1))));
    }
}

std::string TCommandParams::Value(std::string_view name) const {
    for (const auto& [n, v] : FPairs)
        if (SameText(n, name))
            return v;
    return {};
}

bool TCommandParams::Has(std::string_view name) const {
    for (const auto& [n, v] : FPairs)
        if (SameText(n, name))
            return true;
    return false;
}

void TAccessDBLogonOption::LoadFromIni(const TIniFile& file, const std::string& section) {
    SavePassword = file.ReadBool(section, "SavePassword", false);
    bool encrypted = file.ReadBool(section, "PasswordEncrypted", false);
    Password = ReadPassword(file.ReadString(section, "Password"), encrypted);
    UseUnicode = file.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = file.ReadBool(section, "UseSSH", false);
    Username = file.ReadString(section, "Username");
    Database = NativePath(file.ReadString(section, "Database"));
    SSH.SSHHost = file.ReadString(section, "SSHHost");
    SSH.SSHPort = static_cast<int>(file.ReadInteger(section, "SSHPort", 22));
    SSH.SSHUserName = file.ReadString(section, "SSHUserName");
    SSH.SSHSavePassword = file.ReadBool(section, "SSHSavePassword", false);
    SSH.SSHPassword = ReadPassword(file.ReadString(section, "SSHPassword"),
                                   file.ReadBool(section, "SSHPasswordEncrypted", false));
}

void TAccessDBLogonOption::SaveToIni(TIniFile& file, const std::string& section) const {
    file.WriteBool(section, "SavePassword", SavePassword);
    file.WriteBool(section, "PasswordEncrypted", true);
    file.WriteString(section, "Password", Password.empty() ? "" : EncipherPassword(Password));
    file.WriteBool(section, "UseUnicode", ParseBool(UseUnicode));
    file.WriteBool(section, "UseSSH", UseSSH);
    file.WriteString(section, "DBType", DBType());
    file.WriteString(section, "Username", Username);
    file.WriteString(section, "Database", Database);
    if (!UseSSH)
        return;
    file.WriteString(section, "SSHHost", SSH.SSHHost);
    file.WriteInteger(section, "SSHPort", SSH.SSHPort);
    file.WriteString(section, "SSHUserName", SSH.SSHUserName);
    file.WriteBool(section, "SSHSavePassword", SSH.SSHSavePassword);
    file.WriteBool(section, "SSHPasswordEncrypted", true);
    file.WriteString(section, "SSHPassword",
                     SSH.SSHPassword.empty() ? "" : EncipherPassword(SSH.SSHPassword));
}

void TAccessDBLogonOption::LoadFromStore(const std::string& keyPath) {
    TSettingsStore& store = TSettingsStore::Instance();
    auto flag = [&](std::string_view name) { return ParseBool(store.ReadString(keyPath, name)); };
    SavePassword = flag("Save Password");
    Password = ReadPassword(store.ReadString(keyPath, "Password"), flag("PasswordEncrypted"));
    UseUnicode = flag("UseUnicode") ? "True" : "False";
    UseSSH = flag("UseSSH");
    Username = store.ReadString(keyPath, "Username");
    Database = store.ReadString(keyPath, "Database");
    SSH.SSHHost = store.ReadString(keyPath, "SSHHost");
    SSH.SSHPort = static_cast<int>(store.ReadInteger(keyPath, "SSHPort", 22));
    SSH.SSHUserName = store.ReadString(keyPath, "SSHUserName");
    SSH.SSHSavePassword = flag("SSHSavePassword");
    SSH.SSHPassword =
        ReadPassword(store.ReadString(keyPath, "SSHPassword"), flag("SSHPasswordEncrypted"));
}

void TAccessDBLogonOption::SaveToStore(const std::string& keyPath) const {
    TSettingsStore& store = TSettingsStore::Instance();
    TSettingsUpdate update(store);
    store.WriteString(keyPath, "Save Password", BoolText(SavePassword));
    store.WriteString(keyPath, "PasswordEncrypted", BoolText(true));
    store.WriteString(keyPath, "Password",
                      SavePassword && !Password.empty() ? EncipherPassword(Password) : "");
    store.WriteString(keyPath, "UseUnicode", BoolText(ParseBool(UseUnicode)));
    store.WriteString(keyPath, "UseSSH", BoolText(UseSSH));
    store.WriteString(keyPath, "Username", Username);
    store.WriteString(keyPath, "Database", Database);
    if (UseSSH) {
        store.WriteString(keyPath, "SSHHost", SSH.SSHHost);
        store.WriteInteger(keyPath, "SSHPort", SSH.SSHPort);
        store.WriteString(keyPath, "SSHUserName", SSH.SSHUserName);
        store.WriteString(keyPath, "SSHSavePassword", BoolText(SSH.SSHSavePassword));
        store.WriteString(keyPath, "SSHPasswordEncrypted", BoolText(true));
        store.WriteString(keyPath, "SSHPassword",
                          SSH.SSHSavePassword && !SSH.SSHPassword.empty()
                              ? EncipherPassword(SSH.SSHPassword)
                              : "");
    }
    update.Commit();
}

void TAccessDBLogonOption::LoadFromCommandLine(const TCommandParams& params) {
    auto value = [&](std::string_view name, std::string_view fallback) {
        std::string v = params.Value(name);
        return v.empty() ? params.Value(fallback) : v;
    };
    Username = value("access_username", "username");
    Password = value("access_password", "password");
    Database = NativePath(value("access_database", "database"));
    UseUnicode = LowerCase(params.Value("access_unicode"));
    if (UseUnicode.empty())
        UseUnicode = "False";
    UseSSH = false;
}

void TAccessDBLogonOption::ApplyTo(TDbConnection& connection) const {
    connection.SetDatabase(Database);
    connection.SetUserName(Username);
    connection.SetPassword(Password);
}

std::string TAccessDBLogonOption::Validate() const {
    if (Database.empty())
        return "Please choose Access file.";
    if (!std::filesystem::exists(Database))
        return "File " + Database + " not exists.";
    return {};
}

std::string TAccessDBLogonOption::Describe() const {
    return "DBType: " + DBType() + ", UseSSH: " + BoolText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

} // namespace tabulex
