/*
 * Numbers distinct texts through an open-addressing hash table whose entries point into an
 * append-only scratch file of length-prefixed records. Add probes the slots and asks Matches to
 * confirm a candidate: short texts by their inline key, long ones by the recent-text cache or by
 * reading the record back. ForEach replays the file, whose record order is the numbering.
 */
#include "workbook/WorkbookStrings.h"

#include "workbook/WorkbookError.h"
#include "workbook/xls/BiffRecord.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tabulex {

namespace {
// Folds the upper half of the library hash into the lower, as entries keep 32 bits.
std::uint32_t HashOf(std::string_view text) {
    std::size_t h = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}
} // namespace

// A power of two, so hash & (size - 1) picks a slot.
TWorkbookStrings::TWorkbookStrings() : FSlots(1024, 0) {}
TWorkbookStrings::~TWorkbookStrings() = default;

void TWorkbookStrings::Clear() {
    FTexts.reset();
    FCount = 0;
    FReferences = 0;
    FRememberedBytes = 0;
    FEntries.clear();
    FSlots.assign(1024, 0);
    FRecent.clear();
}

// For texts under 8 bytes: kInline in the top bit, the length from bit 56 and the text in the low
// bytes, so equal short texts give equal keys with no file read.
std::uint64_t TWorkbookStrings::InlineKey(std::string_view text) {
    std::uint64_t key = kInline | (std::uint64_t(text.size()) << 56);
    if (!text.empty())                               // an empty view may have no data at all
        std::memcpy(&key, text.data(), text.size()); // the low bytes on this little-endian machine
    return key;
}

// Only texts of 8 to 64 bytes are cached, as shorter ones are compared by key; each hash bucket
// keeps the latest entry only.
void TWorkbookStrings::Recall(std::size_t entry, std::string_view text) {
    if (text.size() < 8 || text.size() > kMaxRecentText)
        return;
    if (FRecent.empty())
        FRecent.resize(kRecent);
    TRecent& recent = FRecent[FEntries[entry].Hash % kRecent];
    recent.Entry = static_cast<std::uint32_t>(entry + 1);
    recent.Text.assign(text);
}

bool TWorkbookStrings::Matches(std::size_t entry, std::string_view text) {
    const std::uint64_t key = FEntries[entry].Key;
    if (text.size() < 8)
        return key == InlineKey(text);
    if (key & kInline)
        return false;
    if (!FRecent.empty()) {
        const TRecent& recent = FRecent[FEntries[entry].Hash % kRecent];
        if (recent.Entry == entry + 1)
            return recent.Text == text;
    }
    // The record is a four-byte length and the text.
    if (key + 4 + text.size() > FTexts->Size())
        return false;
    FReadBack.resize(4 + text.size());
    FTexts->ReadAt(key, FReadBack.size(), FReadBack.data());
    if (LoadLe32(FReadBack.data()) != text.size() ||
        std::memcmp(FReadBack.data() + 4, text.data(), text.size()) != 0)
        return false;
    // A match found by reading back is cached, so the next repeat is compared in memory.
    Recall(entry, text);
    return true;
}

// Linear probing puts each entry at the first free slot from its hash in a table twice as large.
void TWorkbookStrings::Grow() {
    std::vector<std::uint32_t> slots(FSlots.size() * 2, 0);
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        std::size_t slot = FEntries[i].Hash & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
    FSlots.swap(slots);
}

std::uint32_t TWorkbookStrings::Add(std::string_view text) {
    ++FReferences;
    std::uint32_t hash = HashOf(text);
    std::size_t mask = FSlots.size() - 1;
    std::size_t slot = hash & mask;
    // Probing ends at the first free slot, which is where a new entry goes; the 3/4 load limit
    // keeps one reachable.
    while (std::uint32_t entry = FSlots[slot]) {
        std::size_t k = entry - 1;
        if (FEntries[k].Hash == hash && Matches(k, text))
            return FEntries[k].Number;
        slot = (slot + 1) & mask;
    }
    if (FCount >= 0xFFFFFFF0u)
        throw EWorkbookTooLarge("The workbook holds too many distinct texts");
    auto number = static_cast<std::uint32_t>(FCount++);
    if (!FTexts)
        FTexts = std::make_unique<TWorkbookTempFile>(FFolder);
    const std::uint64_t at = FTexts->Size();
    std::string length;
    AppendLe32(length, static_cast<std::uint32_t>(text.size()));
    FTexts->Append(length);
    FTexts->Append(text);
    // Past either bound the text is still stored and numbered but gets no entry, so a later equal
    // text is not found and gets a new number.
    if (FEntries.size() < MaxRemembered && FRememberedBytes + text.size() <= MaxRememberedBytes) {
        FRememberedBytes += text.size();
        // Reserved whole once: pages are taken only as entries come, and the entries are
        // never copied to a larger array, which would need both at once.
        if (FEntries.capacity() < MaxRemembered)
            FEntries.reserve(MaxRemembered);
        FEntries.push_back({text.size() < 8 ? InlineKey(text) : at, hash, number});
        FSlots[slot] = static_cast<std::uint32_t>(FEntries.size());
        // E.g. with 1024 slots the 769th entry passes 3/4 and doubles the table to 2048.
        if (FEntries.size() * 4 > FSlots.size() * 3)
            Grow();
    }
    return number;
}

void TWorkbookStrings::ForEach(const std::function<void(std::string_view)>& sink) const {
    if (!FTexts)
        return;
    // Records are a four-byte length and the text; chunks of the file may part them.
    std::string pending;
    // A record split across chunks waits in pending for the rest; consumed records are erased
    // after each chunk.
    FTexts->ReadRange(0, FTexts->Size(), [&](std::string_view chunk) {
        pending.append(chunk);
        std::size_t at = 0;
        while (pending.size() - at >= 4) {
            std::size_t length = LoadLe32(pending.data() + at);
            if (pending.size() - at - 4 < length)
                break;
            sink(std::string_view(pending).substr(at + 4, length));
            at += 4 + length;
        }
        pending.erase(0, at);
    });
}

} // namespace tabulex
