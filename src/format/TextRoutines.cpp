#include "format/TextRoutines.h"

namespace tabulex::formattext {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::string TrimWhiteSpace(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string ReplaceFirst(std::string_view text, std::string_view part, std::string_view by) {
    size_t at = part.empty() ? std::string_view::npos : text.find(part);
    if (at == std::string_view::npos)
        return std::string(text);
    std::string result(text.substr(0, at));
    result.append(by);
    result.append(text.substr(at + part.size()));
    return result;
}

std::string_view Before(std::string_view text, std::string_view separator) {
    size_t at = text.find(separator);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string_view After(std::string_view text, std::string_view separator) {
    size_t at = text.find(separator);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + separator.size());
}

std::string_view Sub(std::string_view text, size_t from, size_t to) {
    if (from < 1)
        from = 1;
    if (to > text.size())
        to = text.size();
    if (from > to)
        return {};
    return text.substr(from - 1, to - from + 1);
}

bool IsDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

TThreePieces SplitThree(std::string_view text, char separator) {
    TThreePieces pieces;
    size_t first = text.find(separator);
    if (first == std::string_view::npos) {
        pieces.First = std::string(text);
        return pieces;
    }
    pieces.First = std::string(text.substr(0, first));
    size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos) {
        pieces.Second = std::string(text.substr(first + 1));
        return pieces;
    }
    pieces.Second = std::string(text.substr(first + 1, second - first - 1));
    pieces.Third = std::string(text.substr(second + 1));
    return pieces;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::string ReplaceInTurn(std::string_view text, char part, std::initializer_list<const char*> by) {
    std::string result(text);
    size_t from = 0;
    for (const char* replacement : by) {
        size_t at = result.find(part, from);
        if (at == std::string::npos)
            break;
        const std::string r = replacement;
        result = result.substr(0, at) + r + result.substr(at + 1);
        from = at + r.size();
    }
    return result;
}

} // namespace tabulex::formattext
