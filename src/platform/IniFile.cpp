#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace tabulex {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// A value longer than the limit is cut at a character boundary, as a reader of that many
// characters would see it.
std::string CutToMaxLength(std::string_view value) {
    if (value.size() <= TIniFile::MaxValueLength)
        return std::string(value);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80)
            continue;
        if (chars++ == TIniFile::MaxValueLength)
            return std::string(value.substr(0, i));
    }
    return std::string(value);
}

std::string Describe(std::string_view section, std::string_view key) {
    return "key \"" + std::string(key) + "\" of section [" + std::string(section) + "]";
}

void CheckNames(std::string_view section, std::string_view key) {
    if (section.empty() || section.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("Invalid INI section name [" + std::string(section) + "]");
    if (key.empty() || key.find_first_of("\r\n=") != std::string_view::npos || key.front() == ';' ||
        key.front() == '[')
        throw std::invalid_argument("Invalid INI " + Describe(section, key));
}

std::string SystemError(const std::string& what, const fs::path& path, int error) {
    return what + " \"" + path.string() + "\": " + std::strerror(error);
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

// Creates a fresh temporary file beside the target; the kernel applies the umask to mode.
int CreateTempFile(const fs::path& target, unsigned mode, fs::path& tempPath) {
    auto seed = static_cast<unsigned long long>(
                    std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(::getpid()) << 20);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        tempPath = target;
        tempPath += ".tmp" + std::to_string(seed % 1000000000ULL);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

void WriteFileAtomically(const fs::path& path, std::string_view bytes, unsigned mode) {
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        target = fs::weakly_canonical(path, ec);
    if (ec)
        target = path;
    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    fs::path tempPath;
    TFileDescriptor fd(CreateTempFile(target, mode, tempPath));
    if (fd.Get() < 0)
        throw std::runtime_error(SystemError("Cannot write", target, errno));
    try {
        // A replaced file keeps its mode, except that a private file (a mode without group
        // or other bits) is narrowed to that mode when someone had widened it.
        unsigned keep = existing.st_mode & 07777;
        if ((mode & 077) == 0)
            keep &= mode;
        if (exists && ::fchmod(fd.Get(), keep) != 0)
            throw errno;
        WriteAll(fd.Get(), bytes);
        if (::fsync(fd.Get()) != 0)
            throw errno;
        if (::close(fd.Release()) != 0)
            throw errno;
        if (::rename(tempPath.c_str(), target.c_str()) != 0)
            throw errno;
    } catch (int error) {
        ::unlink(tempPath.c_str());
        throw std::runtime_error(SystemError("Cannot write", target, error));
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    if (int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

TIniFile::TIniFile(fs::path path) : FPath(std::move(path)) {
    std::ifstream in(FPath, std::ios::binary);
    if (!in) {
        int error = errno;
        std::error_code ec;
        if (!fs::exists(FPath, ec))
            return;
        throw std::runtime_error(SystemError("Cannot read", FPath, error));
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error(SystemError("Cannot read", FPath, errno));
    Parse(DecodeTextBytes(bytes));
}

TIniFile TIniFile::FromBytes(std::string_view bytes) {
    TIniFile ini;
    ini.Parse(DecodeTextBytes(bytes));
    return ini;
}

void TIniFile::Parse(std::string_view text) {
    FSections.assign(1, TSection{});
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

        std::string_view line = TrimBlanks(raw);
        if (!line.empty() && line.front() == '[') {
            std::size_t close = line.rfind(']');
            std::string_view name = close == line.npos ? line.substr(1) : line.substr(1, close - 1);
            FSections.push_back(
                TSection{std::string(TrimBlanks(name)), std::string(raw), true, {}});
            continue;
        }
        TLine entry{std::string(raw), {}, {}, false};
        std::size_t eq = line.find('=');
        if (!line.empty() && line.front() != ';' && eq != std::string_view::npos) {
            entry.Key = TrimBlanks(line.substr(0, eq));
            entry.Value = TrimBlanks(line.substr(eq + 1));
        }
        FSections.back().Lines.push_back(std::move(entry));
    }
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    name = TrimBlanks(name);
    for (const TSection& section : FSections)
        if (section.HasHeader && SameText(section.Name, name))
            return &section;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine* TIniFile::FindKey(const TSection& section, std::string_view key) {
    key = TrimBlanks(key);
    for (const TLine& line : section.Lines)
        if (!line.Key.empty() && SameText(line.Key, key))
            return &line;
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const TSection* found = FindSection(section);
    const TLine* line = found ? FindKey(*found, key) : nullptr;
    return CutToMaxLength(line ? std::string_view(line->Value) : defaultValue);
}

std::int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int64_t defaultValue) const {
    const TSection* found = FindSection(section);
    const TLine* line = found ? FindKey(*found, key) : nullptr;
    if (!line)
        return defaultValue;
    std::string_view text = line->Value;
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return defaultValue;
    return value;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    CheckNames(section, key);
    // A line break would end the value early and turn its rest into lines of their own.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("The value of INI " + Describe(section, key) +
                                    " holds a line break");
    TSection* found = FindSection(section);
    if (!found) {
        FSections.push_back(TSection{std::string(section), {}, true, {}});
        found = &FSections.back();
    }
    if (auto* line = const_cast<TLine*>(FindKey(*found, key))) {
        // An unchanged value keeps its line exactly as the user wrote it.
        if (line->Value != TrimBlanks(value)) {
            line->Value = TrimBlanks(value);
            line->Text.clear();
            line->Rewritten = true;
        }
        return;
    }
    // After the section's last key, so comments and blank lines before the next section stay
    // with it.
    auto& lines = found->Lines;
    auto lastKey = std::find_if(lines.rbegin(), lines.rend(),
                                [](const TLine& line) { return !line.Key.empty(); });
    if (lastKey == lines.rend())
        lastKey = std::find_if(lines.rbegin(), lines.rend(),
                               [](const TLine& line) { return !TrimBlanks(line.Text).empty(); });
    lines.insert(lastKey.base(), TLine{{}, std::string(key), std::string(TrimBlanks(value)), true});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TSection* found = FindSection(section);
    return found && FindKey(*found, key);
}

std::vector<std::string> TIniFile::Sections() const {
    std::vector<std::string> names;
    for (const TSection& section : FSections)
        if (section.HasHeader && FindSection(section.Name) == &section)
            names.push_back(section.Name);
    return names;
}

std::vector<std::string> TIniFile::Keys(std::string_view section) const {
    std::vector<std::string> names;
    const TSection* found = FindSection(section);
    if (!found)
        return names;
    for (const TLine& line : found->Lines)
        if (!line.Key.empty() && FindKey(*found, line.Key) == &line)
            names.push_back(line.Key);
    return names;
}

void TIniFile::AddSection(std::string_view section) {
    section = TrimBlanks(section);
    CheckNames(section, "-");
    if (!FindSection(section))
        FSections.push_back(TSection{std::string(section), {}, true, {}});
}

void TIniFile::EraseSection(std::string_view section) {
    section = TrimBlanks(section);
    std::erase_if(FSections, [section](const TSection& s) {
        return s.HasHeader && SameText(s.Name, section);
    });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    TSection* found = FindSection(section);
    if (!found)
        return;
    key = TrimBlanks(key);
    std::erase_if(found->Lines, [key](const TLine& line) {
        return !line.Key.empty() && SameText(line.Key, key);
    });
}

std::string TIniFile::Text() const {
    std::string text;
    auto append = [&text](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        text.append(a).append(b).append(c).append("\r\n");
    };
    for (const TSection& section : FSections) {
        if (section.HasHeader) {
            if (section.Header.empty())
                append("[", section.Name, "]");
            else
                append(section.Header);
        }
        for (const TLine& line : section.Lines) {
            if (line.Rewritten)
                append(line.Key, "=", line.Value);
            else
                append(line.Text);
        }
    }
    return text;
}

void TIniFile::Save() const {
    if (FPath.empty())
        throw std::runtime_error("Cannot save an INI file that has no file name");
    SaveAs(FPath);
}

void TIniFile::SaveAs(const fs::path& path, unsigned mode) const {
    WriteFileAtomically(path, Text(), mode);
}

} // namespace tabulex
