#include "source/DefinedValuesParser.h"

#include "format/Regex.h"

#include <optional>

namespace tabulex {

namespace {

//! The definition line's text after the word DEFINE, or nothing when the line is none. Only a
//! line that starts with the word counts, so that a statement holding it in a text does not.
std::optional<std::string> DefinitionText(std::string_view line) {
    const std::string_view text = Trim(line);
    constexpr std::string_view kWord = "DEFINE";
    if (text.size() < kWord.size() || !SameText(text.substr(0, kWord.size()), kWord))
        return std::nullopt;
    if (text.size() > kWord.size() && text[kWord.size()] != ' ' && text[kWord.size()] != '\t')
        return std::nullopt;
    return std::string(text.substr(kWord.size()));
}

//! Blanks separate words; double quotes group blanks into a word and are dropped.
std::vector<std::string> CommandLineWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

template <class TEach>
void ForEachLine(const std::string& text, TEach each) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        each(std::string_view(text).substr(start, end - start), last);
        start = end + 1;
    }
}

} // namespace

void TDefinedValuesParser::Parse() {
    FDefinitions.Clear();
    ForEachLine(FScript, [this](std::string_view line, bool) {
        std::optional<std::string> text = DefinitionText(line);
        if (!text)
            return;
        const std::string joined = ReplaceAll(ReplaceAll(*text, " =", "="), "= ", "=");
        for (const std::string& word : CommandLineWords(joined)) {
            const std::size_t equals = word.find('=');
            if (equals != std::string::npos && equals > 0)
                FDefinitions.Set(word.substr(0, equals), word.substr(equals + 1));
        }
    });
}

std::string TDefinedValuesParser::Substituted() const {
    std::string script;
    ForEachLine(FScript, [&script](std::string_view line, bool last) {
        if (DefinitionText(line))
            return;
        script += line;
        if (!last)
            script += '\n';
    });
    if (FDefinitions.Empty())
        return script;
    static const TRegex kReference("&&([\\d|\\w]+)");
    std::string result;
    std::size_t at = 0;
    while (std::optional<TRegexMatch> match = kReference.Search(script, at)) {
        const std::string name(match->Group(1));
        result += script.substr(at, match->Position() - at);
        result +=
            FDefinitions.Contains(name) ? FDefinitions.Value(name) : std::string(match->Group(0));
        at = match->Position() + match->Length();
    }
    return result + script.substr(at);
}

} // namespace tabulex
