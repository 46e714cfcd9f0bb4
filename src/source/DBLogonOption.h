#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

class TIniFile;
class TDbConnection;

//! The name=value parameters of a command line.
class TCommandParams {
public:
    //! Keeps every "name=value" argument; others are ignored.
    explicit TCommandParams(const std::vector<std::string>& arguments);
    //! The trimmed value of the first argument of that name (letter case ignored), or "".
    std::string Value(std::string_view name) const;
    bool Has(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return FPairs; }

private:
    std::vector<std::pair<std::string, std::string>> FPairs;
};

//! The SSH tunnel settings a logon may carry. Access files have no port to forward, so they
//! are only kept so that session files and the settings store round-trip them.
struct TSSHConnectionOption {
    std::string SSHHost;
    int SSHPort = 22;
    std::string SSHUserName;
    bool SSHSavePassword = false;
    std::string SSHPassword;
};

//! What a logon to one Access database needs: the file, user, password and options.
class TAccessDBLogonOption : public TNamed<TAccessDBLogonOption, TObject> {
public:
    std::string DBType() const { return "Access"; }

    //! Reads a logon section of a session file ("SourceDB").
    void LoadFromIni(const TIniFile& file, const std::string& section);
    //! Writes a logon section; the password is enciphered whenever it is not empty.
    void SaveToIni(TIniFile& file, const std::string& section) const;
    //! Reads a stored logon from the settings store.
    void LoadFromStore(const std::string& keyPath);
    //! Stores a logon; the password is kept (enciphered) only when SavePassword is on.
    void SaveToStore(const std::string& keyPath) const;
    void LoadFromCommandLine(const TCommandParams& params);
    //! Applies the options to a connection.
    void ApplyTo(TDbConnection& connection) const;
    //! The reason the options cannot be used, or "" when they can.
    std::string Validate() const;
    //! "DBType: %s, UseSSH: %s, UseUnicode: %s"; never the password.
    std::string Describe() const;

    std::string Password;
    bool SavePassword = false;
    std::string UseUnicode = "False";
    bool UseSSH = false;
    TSSHConnectionOption SSH;
    std::string Username;
    std::string Database;
};

} // namespace tabulex
