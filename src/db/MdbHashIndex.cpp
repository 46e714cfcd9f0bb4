#include "db/MdbHashIndex.h"

#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbGeneralSort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace tabulex {

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * kFnvPrime;
    return hash;
}

std::uint64_t HashNumber(double value) {
    // Integral values hash as integers so that 3, 3.0 and '3' meet.
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
        const auto integer = static_cast<std::int64_t>(value);
        return Mix(kFnvOffset ^ 'i', &integer, sizeof integer);
    }
    return Mix(kFnvOffset ^ 'r', &value, sizeof value);
}

bool ParseNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

std::uint64_t HashText(std::string_view text) {
    double number = 0;
    if (ParseNumber(text, number))
        return HashNumber(number);
    // Texts equal in the General sort order have equal keys; trailing blanks are left out
    // so that a comparison that ignores them finds the row too (SQLite checks every row).
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    thread_local std::string key;
    GeneralOrderKey(text, key);
    return Mix(kFnvOffset ^ 't', key.data(), key.size());
}

std::uint64_t HashBlob(std::string_view bytes) {
    return Mix(kFnvOffset ^ 'b', bytes.data(), bytes.size());
}

} // namespace

TMdbHashIndex::TMdbHashIndex(const std::shared_ptr<TMdbFile>& file,
                             const std::shared_ptr<const TMdbTable>& table, int column) {
    TMdbCursor cursor(file, table);
    while (cursor.Next()) {
        const TMdbValue value = cursor.Value(column);
        std::uint64_t hash = 0;
        switch (value.Kind) {
        case TMdbValue::Null:
            continue; // "= value" is never true for NULL
        case TMdbValue::Integer:
            hash = HashNumber(static_cast<double>(value.Int));
            if (std::fabs(static_cast<double>(value.Int)) >= 9.2e18)
                hash = Mix(kFnvOffset ^ 'i', &value.Int, sizeof value.Int);
            break;
        case TMdbValue::Real:
            hash = HashNumber(value.Double);
            break;
        case TMdbValue::Text:
            hash = HashText(value.Bytes);
            break;
        case TMdbValue::Blob:
            hash = HashBlob(value.Bytes);
            break;
        }
        FEntries.emplace_back(hash, cursor.RowId());
    }
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::uint64_t TMdbHashIndex::HashOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 integer = sqlite3_value_int64(value);
        if (std::fabs(static_cast<double>(integer)) >= 9.2e18)
            return Mix(kFnvOffset ^ 'i', &integer, sizeof integer);
        return HashNumber(static_cast<double>(integer));
    }
    case SQLITE_FLOAT:
        return HashNumber(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return HashText(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                         static_cast<std::size_t>(sqlite3_value_bytes(value))));
    default:
        return HashBlob(std::string_view(static_cast<const char*>(sqlite3_value_blob(value)),
                                         static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
}

void TMdbHashIndex::Lookup(sqlite3_value* value, std::vector<std::uint32_t>& rowIds) const {
    rowIds.clear();
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return;
    const std::uint64_t hash = HashOf(value);
    auto range =
        std::equal_range(FEntries.begin(), FEntries.end(), std::make_pair(hash, std::uint32_t{0}),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it)
        rowIds.push_back(it->second);
}

} // namespace tabulex
