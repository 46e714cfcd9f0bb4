#include "format/Regex.h"

#include <memory>
#include <pcre2.h>
#include <stdexcept>

namespace tabulex {

namespace {

// Generous for every pattern of the date catalogue, small enough that a crafted subject
// fails fast instead of backtracking for minutes.
constexpr std::uint32_t MatchLimit = 200000;
constexpr std::uint32_t DepthLimit = 5000;
constexpr std::uint32_t HeapLimitKiB = 8192;
constexpr std::uint32_t SharedMatchPairs = 64;

pcre2_match_context* SharedMatchContext() {
    static pcre2_match_context* context = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(c, MatchLimit);
        pcre2_set_depth_limit(c, DepthLimit);
        pcre2_set_heap_limit(c, HeapLimitKiB);
        return c;
    }();
    return context;
}

struct TMatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using TMatchData = std::unique_ptr<pcre2_match_data, TMatchDataDeleter>;

// One match block per thread serves every pattern with up to 63 groups.
pcre2_match_data* SharedMatchData() {
    thread_local TMatchData data(pcre2_match_data_create(SharedMatchPairs, nullptr));
    return data.get();
}

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

bool IsLimitError(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
           rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
           rc == PCRE2_ERROR_NOMEMORY;
}

} // namespace

std::string_view TRegexMatch::Group(size_t group) const {
    if (!IsSet(group))
        return {};
    return FSubject.substr(FSpans[group]->first, FSpans[group]->second);
}

TRegex::TRegex(std::string_view pattern, std::uint32_t options) : FPattern(pattern) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(FPattern.data()), FPattern.size(), options,
                          &errorCode, &errorOffset, nullptr);
    if (!FCode)
        throw std::runtime_error("Invalid regular expression \"" + FPattern +
                                 "\": " + ErrorText(errorCode) + " at offset " +
                                 std::to_string(errorOffset));
    pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE); // the interpreter serves when JIT is absent
    std::uint32_t count = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &count);
    FCaptureCount = count;
}

TRegex::~TRegex() {
    pcre2_code_free(FCode);
}

TRegex::TRegex(TRegex&& other) noexcept
    : FPattern(std::move(other.FPattern)), FCode(other.FCode), FCaptureCount(other.FCaptureCount) {
    other.FCode = nullptr;
}

TRegex& TRegex::operator=(TRegex&& other) noexcept {
    if (this != &other) {
        pcre2_code_free(FCode);
        FPattern = std::move(other.FPattern);
        FCode = other.FCode;
        FCaptureCount = other.FCaptureCount;
        other.FCode = nullptr;
    }
    return *this;
}

std::optional<TRegexMatch> TRegex::Run(std::string_view text, size_t offset,
                                       std::uint32_t options) const {
    if (offset > text.size())
        return std::nullopt;
    TMatchData own;
    pcre2_match_data* data = SharedMatchData();
    if (FCaptureCount + 1 > SharedMatchPairs) {
        own.reset(pcre2_match_data_create_from_pattern(FCode, nullptr));
        data = own.get();
    }
    // A null pointer with length 0 is valid for PCRE2, but keep the pointer non-null.
    const char* subject = text.data() ? text.data() : "";
    int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), offset, options,
                         data, SharedMatchContext());
    if (rc == PCRE2_ERROR_NOMATCH || IsLimitError(rc))
        return std::nullopt;
    if (rc < 0)
        throw std::runtime_error("Regular expression \"" + FPattern +
                                 "\" failed: " + ErrorText(rc));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    std::vector<std::optional<std::pair<size_t, size_t>>> spans(FCaptureCount + 1);
    // rc is the number of groups set up to the highest one that matched.
    const size_t filled = rc == 0 ? spans.size() : static_cast<size_t>(rc);
    for (size_t i = 0; i < spans.size() && i < filled; ++i) {
        if (ovector[2 * i] != PCRE2_UNSET)
            spans[i] = std::make_pair(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
    }
    return TRegexMatch(std::string_view(subject, text.size()), std::move(spans));
}

bool TRegex::Matches(std::string_view text) const {
    return Run(text, 0, 0).has_value();
}

std::optional<TRegexMatch> TRegex::Search(std::string_view text, size_t offset) const {
    return Run(text, offset, 0);
}

std::string TRegex::ReplaceAll(std::string_view text, std::string_view replacement) const {
    std::string result;
    size_t from = 0;
    while (from <= text.size()) {
        std::optional<TRegexMatch> match = Run(text, from, PCRE2_NOTEMPTY);
        if (!match)
            break;
        result.append(text.substr(from, match->Position() - from));
        result.append(replacement);
        from = match->Position() + match->Length();
    }
    if (from < text.size())
        result.append(text.substr(from));
    return result;
}

} // namespace tabulex
