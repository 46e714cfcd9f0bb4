#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tabulex {

//! An output file that replaces its target only when complete. The bytes go to a hidden
//! temporary file beside the target; Commit keeps the earlier target as target + ".bak" and
//! moves the new file into place. A file that is never committed (a failed or killed run)
//! leaves the target and its ".bak" untouched. Every output file of the program is committed
//! here, including those written by libraries that want a path (OpenForPath).
class TOutputFile {
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    //! Creates the temporary file for target; throws when it cannot be created.
    void Open(const std::filesystem::path& target);
    //! Creates the temporary file for target and gives its path, for a writer that writes a
    //! file by name; Write is not used then. Throws when it cannot be created.
    const std::filesystem::path& OpenForPath(const std::filesystem::path& target);
    bool IsOpen() const { return FFd >= 0; }
    void Write(std::string_view bytes);
    //! Buffered bytes are flushed once the buffer holds this many.
    static constexpr std::size_t FlushSize = 64 * 1024;
    //! Moves the finished file into place; with keepBackup an existing target is kept as
    //! target + ".bak" first.
    void Commit(bool keepBackup = true);
    void Discard();
    const std::filesystem::path& Target() const { return FTarget; }

private:
    void Flush();

    std::filesystem::path FTarget;
    std::filesystem::path FTemp;
    std::string FBuffer;
    int FFd = -1;
};

} // namespace tabulex
