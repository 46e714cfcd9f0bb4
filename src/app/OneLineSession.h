#pragma once

#include "platform/IniFile.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TCommandParams;

//! The start of a parameter that gives a query's value ("param:Start=2024-01-01").
inline constexpr std::string_view kParameterPrefix = "param:";

//! Whether a parameter is one every run takes: the logon, the log file or a query's value.
bool IsCommonParameter(std::string_view name);

//! A command line that cannot be run as written; the message names the parameter or value.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! What a one-line run asks for: a table, a query or a set of tables exported into a file or
//! a folder, or a listing of the database. The export becomes an ordinary session file, so a
//! one-line run writes exactly what the same session file writes.
class TOneLineSession {
public:
    //! True when the parameters name a one-line run (table=, query=, tables= or list=) and no
    //! session, workspace or SQL file.
    static bool Applies(const TCommandParams& params);

    //! Checks every parameter; throws EUsageError naming the first one that is wrong.
    explicit TOneLineSession(const std::vector<std::string>& arguments);

    bool IsListing() const { return !FList.empty(); }
    //! "tables" or "columns".
    const std::string& List() const { return FList; }
    bool ListAsJson() const { return FFormat == "json"; }
    //! The table of table= (the one to export, or whose columns to list).
    const std::string& Table() const { return FTable; }
    //! True for tables=all: the database's tables are the items.
    bool AllTables() const;
    //! Where savesession= stores the session; empty when it was not given.
    const std::string& SaveSession() const { return FSaveSession; }
    //! The session file's extension (".uld", ".ulq", ".uls" or ".ula").
    std::string Extension() const;

    //! The session file of the export; tables are the items of tables=all.
    TIniFile Build(const std::vector<std::string>& tables) const;

private:
    void CheckNames(const std::vector<std::string>& arguments) const;
    void ReadRun(const TCommandParams& params);
    void ReadFormat(const TCommandParams& params);
    void ReadOptions(const TCommandParams& params);
    void WriteDestination(TIniFile& file, const std::vector<std::string>& tables) const;
    void WriteOptions(TIniFile& file) const;

    std::string FList;
    std::string FTable;
    std::string FQuery;
    std::string FTables;
    std::string FDest;
    std::string FDestFolder;
    std::string FFormat;
    std::string FSaveSession;
    //! Session keys of the format options that were given, in the order given.
    std::vector<std::pair<std::string, std::string>> FOptions;
};

} // namespace tabulex
