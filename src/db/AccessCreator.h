#pragma once

#include <string>

namespace tabulex {

//! Creates empty Access database files: Jet4 (.mdb, the Access 2000-2003 format) for any
//! name but one ending in ".accdb", which gets ACE12 (Access 2007). The file appears only
//! when complete.
class TAccessCreator {
public:
    //! Creates the database; a password is stored as Jet4 stores a database password. The
    //! user name is kept for the caller's records only (there is no workgroup file). A failure
    //! raises EDbError with its message + "  Access file: " + path.
    static void Create(const std::string& path, const std::string& userName,
                       const std::string& password);
    //! What the logon does before connecting: nothing when the file exists; when its folder is
    //! given and missing, EDbError "Directory "<folder>" not exists."; otherwise Create.
    //! Returns true when it created the file.
    static bool CreateIfMissing(const std::string& path, const std::string& userName,
                                const std::string& password);
};

} // namespace tabulex
