#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"
#include "source/DBLogonOption.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TDbConnection;
class TIniFile;

//! The one connection to the Access database, with the options it was opened with. A logon
//! comes from a session file's logon section, from command-line parameters, or from a logon
//! stored in the settings store after an earlier successful logon.
class TDBLogon : public TNamed<TDBLogon, TObject> {
public:
    TDBLogon();
    ~TDBLogon() override;

    bool ConnectFromSessionFile(const std::string& fileName, const std::string& section);
    bool ConnectFromCommandLine(const TCommandParams& params);
    //! Opens the logon stored under a connection description (see StoredLogons).
    bool ConnectFromStore(const std::string& description);
    //! The logon dialog's connect, with Option() as the dialog filled it: a database file
    //! that does not exist is first created empty (TAccessCreator::CreateIfMissing; a missing
    //! folder raises "Directory "<folder>" not exists."); a failure to connect raises its
    //! message + "  Please close Access file "<file>" if it opened in other program.".
    //! Session files and command lines never create a file: a mistyped name there must fail
    //! the run rather than export an empty new database.
    bool ConnectFromDialog();
    //! Reopens the connection when it was closed.
    bool EnsureConnected();
    //! User + "@" + database, as the stored logons are named.
    std::string LogonDescription() const;

    //! Remembers the current logon in the settings store and makes it the last one.
    void StoreLogon() const;
    //! Descriptions of the stored logons, as listed under the logon list key.
    static std::vector<std::string> StoredLogons();
    static std::string LastStoredLogon();
    //! "Software\Norvane\AccessList".
    static std::string LogonListKey();

    TDbConnection& Connection() { return *FConnection; }
    TAccessDBLogonOption& Option() { return FOption; }

private:
    void Connect(const std::string& failurePrefix);

    std::unique_ptr<TDbConnection> FConnection;
    TAccessDBLogonOption FOption;
};

//! A stored logon's subkey name: every "\" written "//".
std::string EncodeLogonKey(const std::string& description);
//! The description back from a subkey name ("//" and "_$slash$_" stand for "\").
std::string DecodeLogonKey(const std::string& keyName);

} // namespace tabulex
