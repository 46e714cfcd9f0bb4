#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tabulex {

//! A write to an output file failed (a full disk, a closed pipe): the rest of the file
//! cannot be written either, so the caller stops instead of trying each record again.
class EOutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! An output file that replaces its target only when complete. The bytes go to a hidden
//! temporary file beside the target; Commit keeps the earlier target as target + ".bak" and
//! moves the new file into place with the earlier file's mode and owner. A file that is
//! never committed (a failed or killed run) leaves the target and its ".bak" untouched.
//! A target that exists and is no regular file (a device, a named pipe, /dev/stdout) is
//! written in place: it is never replaced. Every output file of the program is committed
//! here, including those written by libraries that want a path (OpenForPath).
class TOutputFile {
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    //! Creates the temporary file for target (or opens a special target); throws when it
    //! cannot be created.
    void Open(const std::filesystem::path& target);
    //! Creates the temporary file for target and gives its path, for a writer that writes a
    //! file by name; Write is not used then. Throws when it cannot be created.
    const std::filesystem::path& OpenForPath(const std::filesystem::path& target);
    bool IsOpen() const { return FFd >= 0; }
    //! Throws EOutputWriteError when the bytes cannot be written.
    void Write(std::string_view bytes);
    //! Buffered bytes are flushed once the buffer holds this many.
    static constexpr std::size_t FlushSize = 64 * 1024;
    //! Moves the finished file into place; with keepBackup an existing target is kept as
    //! target + ".bak" first. After a failed Write (already reported) it only discards.
    void Commit(bool keepBackup = true);
    void Discard();
    const std::filesystem::path& Target() const { return FTarget; }
    //! True when the target is a special file that is written in place.
    bool InPlace() const { return FInPlace; }

    //! The name under which a file of this run is written: name itself, or, when the run
    //! already claimed it, name with "_2", "_3"... before its extension.
    static std::string ClaimName(const std::string& name);
    //! A new run starts: no name is claimed.
    static void ForgetClaimedNames();

    //! A file the run reads (its database, session or script), which no output may replace;
    //! what says which input it is ("the database"). Missing files are not remembered.
    static void ProtectInput(const std::filesystem::path& path, const std::string& what);
    //! The input that path is (the same file by device and inode, also through a link or
    //! another name), as ProtectInput described it; "" when it is none.
    static std::string ProtectedInput(const std::filesystem::path& path);
    static void ForgetProtectedInputs();

private:
    void Prepare(const std::filesystem::path& target, bool byPath);
    void OpenTemp(const std::filesystem::path& folder);
    void OpenInPlace();
    void Flush();
    void CommitInPlace();
    void CommitReplace(bool keepBackup);
    void CopyTempIntoTarget();
    void KeepModeAndOwner();
    void Forget();

    std::filesystem::path FTarget;  // the name as given, for messages
    std::filesystem::path FReplace; // the file replaced on commit (a symlink's target)
    std::filesystem::path FTemp;
    std::string FBuffer;
    int FFd = -1;
    int FSlot = -1;
    bool FInPlace = false;
    bool FByPath = false;
    bool FHadTarget = false;
    bool FWriteFailed = false;
    mode_t FNewMode = 0644;
    uid_t FOwner = 0;
    gid_t FGroup = 0;
};

} // namespace tabulex
