#include "source/DBLogon.h"

#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/Strings.h"
#include "source/SourceError.h"

#include <stdexcept>

namespace tabulex {

std::string EncodeLogonKey(const std::string& description) {
    return ReplaceAll(description, "\\", "//");
}

std::string DecodeLogonKey(const std::string& keyName) {
    return ReplaceAll(ReplaceAll(keyName, "_$slash$_", "\\"), "//", "\\");
}

TDBLogon::TDBLogon() : FConnection(std::make_unique<TDbConnection>()) {}
TDBLogon::~TDBLogon() = default;

std::string TDBLogon::LogonListKey() {
    return "Software\\Norvane\\AccessList";
}

void TDBLogon::Connect(const std::string& failurePrefix) {
    try {
        FConnection->Close();
        FOption.ApplyTo(*FConnection);
        FConnection->Open();
    } catch (const std::exception& e) {
        throw ESourceLogonFailed(failurePrefix + FOption.Database + ". " + e.what());
    }
    TLog::GetLogger().Debug(FOption.Describe());
}

bool TDBLogon::ConnectFromSessionFile(const std::string& fileName, const std::string& section) {
    FOption.LoadFromIni(TIniFile(fileName), section);
    if (FOption.UseSSH)
        throw ESourceLogonFailed("Can not via ini login database " + FOption.Database +
                                 ". At SSH connect: an Access database is a file and has no "
                                 "port to forward; turn UseSSH off for this logon.");
    Connect("Can not via ini login database ");
    return FConnection->Connected();
}

bool TDBLogon::ConnectFromCommandLine(const TCommandParams& params) {
    FOption.LoadFromCommandLine(params);
    Connect("Can not via cmd login database ");
    return FConnection->Connected();
}

bool TDBLogon::ConnectFromStore(const std::string& description) {
    FOption.LoadFromStore(LogonListKey() + "\\" + EncodeLogonKey(description));
    Connect("Can not login database ");
    return FConnection->Connected();
}

bool TDBLogon::ConnectFromDialog() {
    TAccessCreator::CreateIfMissing(FOption.Database, FOption.Username, FOption.Password);
    try {
        FConnection->Close();
        FOption.ApplyTo(*FConnection);
        FConnection->Open();
    } catch (const std::exception& e) {
        throw ESourceLogonFailed(std::string(e.what()) + "  Please close Access file \"" +
                                 FOption.Database + "\" if it opened in other program.");
    }
    TLog::GetLogger().Debug(FOption.Describe());
    return FConnection->Connected();
}

bool TDBLogon::EnsureConnected() {
    if (FConnection->Connected())
        return true;
    try {
        FConnection->Open();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
    }
    return FConnection->Connected();
}

std::string TDBLogon::LogonDescription() const {
    std::string text;
    if (!FOption.Username.empty())
        text = FOption.Username + "@";
    text += FOption.Database;
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

void TDBLogon::StoreLogon() const {
    std::string description = LogonDescription();
    FOption.SaveToStore(LogonListKey() + "\\" + EncodeLogonKey(description));
    TSettingsStore::Instance().WriteString(LogonListKey(), "LastServer", description);
}

std::vector<std::string> TDBLogon::StoredLogons() {
    std::vector<std::string> names;
    for (const std::string& key : TSettingsStore::Instance().SubKeys(LogonListKey()))
        if (!SameText(key, "LastTime"))
            names.push_back(DecodeLogonKey(key));
    return names;
}

std::string TDBLogon::LastStoredLogon() {
    return TSettingsStore::Instance().ReadString(LogonListKey(), "LastServer");
}

} // namespace tabulex
