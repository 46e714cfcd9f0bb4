#pragma once

#include "platform/Folders.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tabulex {

//! A failed file operation of the log routines; the message is "I/O error " + the system
//! error number, the form the executor recognises.
class EInOutError : public std::runtime_error {
public:
    EInOutError(int errorCode, std::filesystem::path fileName);
    int ErrorCode() const { return FErrorCode; }
    //! The file the operation was on.
    const std::filesystem::path& FileName() const { return FFileName; }

private:
    int FErrorCode;
    std::filesystem::path FFileName;
};

//! The local date and time now as "yyyy-mm-dd hh:mm:ss:zzz".
std::string LogTimeStamp();

//! Appends "[" + LogTimeStamp() + "] " + text + CR LF to the file, creating it when missing;
//! nothing when fileName is empty. Opens and closes the file for every line, under one
//! process-wide lock, so lines never interleave and the log survives a crash. Text is written
//! as UTF-8. Throws EInOutError when the file cannot be opened or written.
void AppendLogLine(const std::filesystem::path& fileName, std::string_view text);

//! Whether the file can be written: a missing file is created holding one empty line, an
//! existing one is opened for writing and left as it is. Empty on success, else the system's
//! error text ("Permission denied"). Never throws.
std::string TestWrite(const std::filesystem::path& fileName);

//! The file's lines (CR LF, LF or CR ends; BOM, UTF-8 or ANSI text), each followed by CR LF.
//! Throws when the file cannot be read.
std::string ReadFileText(const std::filesystem::path& fileName);

//! The folder name under the user's data folder ($XDG_DATA_HOME, default ~/.local/share),
//! created when missing; the result ends with "/". Throws "Cannot create " + the folder in
//! double quotes when it cannot be created.
std::string ProgramDataFolder(std::string_view name);

//! ProgramDataFolder(name) + "exception.log".
std::string ExceptionLogPath(std::string_view name);

// DocumentsFolder() comes from platform/Folders.h.

} // namespace tabulex
