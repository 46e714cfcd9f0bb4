#pragma once

#include <string>
#include <string_view>

namespace tabulex {

class TAccessDBLogonOption;

//! One word for a POSIX shell: the text in single quotes, each ' written '\''. Nothing in
//! it (blanks, $, backquotes, quotes, newlines) is then read by the shell.
std::string ShellQuote(std::string_view text);

//! The values of one batch file: a shell script that runs this program on a session file.
class TBatchOptions {
public:
    virtual ~TBatchOptions() = default;

    //! "session", or "task" for a task file.
    std::string KindWord = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    //! The message of the last failed validation.
    std::string ErrorText;
    //! The program the script starts; CommandLineProgram() by default.
    std::string ProgramPath;

    //! False with ErrorText set when a value is missing or unusable.
    virtual bool Validate();
    //! Writes the script (mode 0755, LF line ends), replacing any earlier file.
    virtual void WriteBatchFile() const;
    //! "#!/bin/sh" and one exec line; every path single-quoted and made absolute.
    std::string ScriptText() const;
};

//! A batch file whose session file is first given the logon, so that the unattended run can
//! connect by itself.
class TLogonBatchOptions : public TBatchOptions {
public:
    //! The source logon (not owned); the target logon is absent in this program.
    TAccessDBLogonOption* SourceLogon = nullptr;
    TAccessDBLogonOption* TargetLogon = nullptr;

    bool Validate() override;
    //! Stores the logons as "SourceDB" / "TargetDB" (password enciphered, the session file
    //! made mode 0600), then writes the script, which holds no secret.
    void WriteBatchFile() const override;
};

//! The session file's path with its extension replaced by ".log".
std::string LogFileFor(const std::string& sessionFile);
//! The session file's path with its extension replaced by ".sh".
std::string BatchFileFor(const std::string& sessionFile);

//! The logon's command-line parameters: ` access_username="..." access_password="..."
//! access_database="..." access_unicode="..."`, the password in plain text.
std::string LogonCommandLineText(const TAccessDBLogonOption& logon);
//! The text with the value after the first `password="` replaced by six asterisks.
std::string MaskPassword(std::string_view text);
//! The parameters as shown: the password always six asterisks, whatever it holds.
std::string ShownLogonText(const TAccessDBLogonOption& logon);

//! The command-line program: "tabulex" beside the running program (the window program lives
//! there too), else the running program itself.
std::string CommandLineProgram();

} // namespace tabulex
