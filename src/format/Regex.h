#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pcre2_real_code_8;

namespace tabulex {

//! The spans of one match: group 0 is the whole match; an unset group has no value.
class TRegexMatch {
public:
    TRegexMatch(std::string_view subject,
                std::vector<std::optional<std::pair<size_t, size_t>>> spans)
        : FSubject(subject), FSpans(std::move(spans)) {}

    //! Number of groups, the whole match included.
    size_t Count() const { return FSpans.size(); }
    bool IsSet(size_t group) const { return group < FSpans.size() && FSpans[group].has_value(); }
    //! The captured text; empty for an unset or missing group.
    std::string_view Group(size_t group) const;
    size_t Position(size_t group = 0) const { return IsSet(group) ? FSpans[group]->first : 0; }
    size_t Length(size_t group = 0) const { return IsSet(group) ? FSpans[group]->second : 0; }

private:
    std::string_view FSubject;
    std::vector<std::optional<std::pair<size_t, size_t>>> FSpans;
};

//! A PCRE2 pattern compiled once (with JIT where available) and matched byte-wise.
//! Every match runs under fixed match, depth and heap limits; a search that hits a limit
//! counts as no match, so hostile input can never make a match run away.
class TRegex {
public:
    //! Compiles the pattern; a bad pattern throws std::runtime_error naming it.
    explicit TRegex(std::string_view pattern, std::uint32_t options = 0);
    ~TRegex();
    TRegex(TRegex&& other) noexcept;
    TRegex& operator=(TRegex&& other) noexcept;
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    //! Whether the pattern matches anywhere in the text (anchors apply as written).
    bool Matches(std::string_view text) const;
    //! The first match that starts at or after the offset.
    std::optional<TRegexMatch> Search(std::string_view text, size_t offset = 0) const;
    //! Every non-empty, non-overlapping match replaced by the literal replacement.
    std::string ReplaceAll(std::string_view text, std::string_view replacement) const;

    const std::string& Pattern() const { return FPattern; }
    //! Number of capturing groups of the pattern.
    size_t CaptureCount() const { return FCaptureCount; }

private:
    std::optional<TRegexMatch> Run(std::string_view text, size_t offset,
                                   std::uint32_t options) const;

    std::string FPattern;
    pcre2_real_code_8* FCode = nullptr;
    size_t FCaptureCount = 0;
};

} // namespace tabulex
