#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! An INI document: sections of key=value lines, as session files, config.ini and the
//! settings store use them. Section and key names match without regard to letter case;
//! a rewritten key keeps its place and a new key is appended to its section.
class TIniFile {
public:
    //! Longest value a read gives back; longer values are cut to this length.
    static constexpr std::size_t MaxValueLength = 614401;

    TIniFile() = default;
    //! Reads the file when it exists; a missing file gives an empty document.
    explicit TIniFile(std::filesystem::path path);

    //! Parses raw file bytes: BOM (UTF-8, UTF-16 LE/BE) first, then UTF-8, else the ANSI code page.
    static TIniFile FromBytes(std::string_view bytes);

    const std::filesystem::path& Path() const { return FPath; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    //! Decimal integer; the default when the key is missing or not a number.
    std::int64_t ReadInteger(std::string_view section, std::string_view key,
                             std::int64_t defaultValue = 0) const;
    //! Any non-zero integer is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue = false) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
    //! Writes "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;
    //! Adds an empty section unless one of that name exists.
    void AddSection(std::string_view section);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    //! The document as written: UTF-8 without BOM, CR LF line ends.
    std::string Text() const;
    //! Writes Text() to Path() (or to the given path) through a temporary file and a rename.
    //! A new file gets mode (less the umask); a file being replaced keeps its own mode, narrowed
    //! to mode when mode is private (no group or other bits).
    void Save() const;
    void SaveAs(const std::filesystem::path& path, unsigned mode = 0644) const;

private:
    struct TLine {
        std::string Text; //!< the line as read; empty once the key is rewritten
        std::string Key;  //!< empty for comments, blank and unknown lines
        std::string Value;
        bool Rewritten = false;
    };
    struct TSection {
        std::string Name;
        std::string Header; //!< the header line as read; empty for a new section
        bool HasHeader = false;
        std::vector<TLine> Lines;
    };

    void Parse(std::string_view text);
    const TSection* FindSection(std::string_view name) const;
    TSection* FindSection(std::string_view name);
    static const TLine* FindKey(const TSection& section, std::string_view key);

    std::filesystem::path FPath;
    //! The first entry holds the lines before the first section header.
    std::vector<TSection> FSections{TSection{}};
};

//! Replaces the file with the bytes through a temporary file in the same folder, synced and
//! renamed, so a crash leaves either the old or the new file. A new file gets mode (less the
//! umask); a file being replaced keeps its own mode, narrowed to a private mode (no group or
//! other bits).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         unsigned mode = 0644);

} // namespace tabulex
