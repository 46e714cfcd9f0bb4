#include "schedule/BatchFile.h"

#include "platform/IniFile.h"
#include "source/DBLogonOption.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace tabulex {

namespace {

std::string WithExtension(const std::string& file, const char* extension) {
    return fs::path(file).replace_extension(extension).string();
}

std::string Absolute(const std::string& file) {
    return fs::absolute(fs::path(file)).lexically_normal().string();
}

std::string LogonText(const TAccessDBLogonOption& logon, const std::string& password) {
    auto parameter = [](const char* name, const std::string& value) {
        return std::string(" ") + name + "=\"" + value + "\"";
    };
    return parameter("access_username", logon.Username) + parameter("access_password", password) +
           parameter("access_database", logon.Database) +
           parameter("access_unicode", logon.UseUnicode);
}

} // namespace

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool TBatchOptions::Validate() {
    ErrorText.clear();
    if (SessionFile.empty())
        ErrorText = "Please enter sessoin file name.";
    else if (LogFile.empty())
        ErrorText = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorText = "Please enter batch file name.";
    else if (!fs::is_regular_file(SessionFile))
        // The logon would otherwise go into a new file that holds no session.
        ErrorText = "File " + SessionFile + " not exists.";
    return ErrorText.empty();
}

std::string TBatchOptions::ScriptText() const {
    const std::string program = ProgramPath.empty() ? CommandLineProgram() : ProgramPath;
    // Two blanks before the first parameter, as the Windows batch line had.
    return "#!/bin/sh\nexec " + ShellQuote(program) + "  " + KindWord + "=" +
           ShellQuote(Absolute(SessionFile)) + " logfile=" + ShellQuote(Absolute(LogFile)) + "\n";
}

void TBatchOptions::WriteBatchFile() const {
    WriteFileAtomically(BatchFile, ScriptText(), 0755);
    // A script that replaced a file of another mode must still run.
    fs::permissions(BatchFile, fs::perms::owner_exec | fs::perms::owner_read,
                    fs::perm_options::add);
}

bool TLogonBatchOptions::Validate() {
    ErrorText.clear();
    for (const TAccessDBLogonOption* logon : {SourceLogon, TargetLogon})
        if (logon && !(ErrorText = logon->Validate()).empty())
            return false;
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile() const {
    TIniFile session(SessionFile);
    if (SourceLogon)
        SourceLogon->SaveToIni(session, "SourceDB");
    if (TargetLogon)
        TargetLogon->SaveToIni(session, "TargetDB");
    // The enciphered password is only as safe as the file: readable by its owner alone.
    session.SaveAs(SessionFile, 0600);
    TBatchOptions::WriteBatchFile();
}

std::string LogFileFor(const std::string& sessionFile) {
    return WithExtension(sessionFile, ".log");
}

std::string BatchFileFor(const std::string& sessionFile) {
    return WithExtension(sessionFile, ".sh");
}

std::string LogonCommandLineText(const TAccessDBLogonOption& logon) {
    return LogonText(logon, logon.Password);
}

std::string MaskPassword(std::string_view text) {
    constexpr std::string_view kMark = "password=\"";
    const std::size_t at = text.find(kMark);
    if (at == std::string_view::npos)
        return std::string(text);
    const std::size_t value = at + kMark.size();
    const std::size_t close = text.find('"', value);
    const std::string rest =
        close == std::string_view::npos ? std::string() : std::string(text.substr(close + 1));
    return std::string(text.substr(0, value)) + "******\"" + rest;
}

std::string ShownLogonText(const TAccessDBLogonOption& logon) {
    // Built with the asterisks in place, so that a quote inside the password cannot show
    // the part of it after the quote.
    return LogonText(logon, "******");
}

std::string CommandLineProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return "tabulex";
    const fs::path beside = self.parent_path() / "tabulex";
    return fs::exists(beside, error) ? beside.string() : self.string();
}

} // namespace tabulex
