/*
 * Keeps each distinct workbook text once and numbers it. Add hashes the text and probes the
 * open-addressed slot table for an equal item. A new text is copied into owned block storage by
 * Store, and its view and hash are appended. Grow doubles the table once it is more than half
 * full. Views returned by At point into those blocks, so they stay valid until Clear or
 * destruction.
 */
#include "writer/WorkbookStrings.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace tabulex {

namespace {
// Folds the high half of the hash into the low half, so both halves affect the slot that the mask
// picks.
std::uint32_t HashOf(std::string_view text) {
    std::size_t h = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}
} // namespace

// 1024 slots is a power of two, so hash & mask selects a slot; Grow keeps it a power of two by
// doubling.
TWorkbookStrings::TWorkbookStrings() : FSlots(1024, 0) {}
TWorkbookStrings::~TWorkbookStrings() = default;

std::string_view TWorkbookStrings::Store(std::string_view text) {
    if (text.empty())
        return {};
    // Texts longer than a quarter block (262144 bytes) get their own allocation, so one long text
    // never strands most of a shared block.
    if (text.size() > kBlockSize / 4) {
        FLarge.push_back(std::make_unique<char[]>(text.size()));
        std::memcpy(FLarge.back().get(), text.data(), text.size());
        return {FLarge.back().get(), text.size()};
    }
    // FBlockUsed starts at kBlockSize, so the first short text always allocates a block before
    // FBlocks.back() is read.
    if (FBlockUsed + text.size() > kBlockSize) {
        FBlocks.push_back(std::make_unique<char[]>(kBlockSize));
        FBlockUsed = 0;
    }
    char* place = FBlocks.back().get() + FBlockUsed;
    std::memcpy(place, text.data(), text.size());
    FBlockUsed += text.size();
    return {place, text.size()};
}

void TWorkbookStrings::Clear() {
    FBlocks.clear();
    FLarge.clear();
    // Set to full rather than zero, so the next Store allocates a fresh block instead of writing
    // into the freed ones.
    FBlockUsed = kBlockSize;
    FItems.clear();
    FHashes.clear();
    FSlots.assign(1024, 0);
    FReferences = 0;
}

// Rebuilds from the stored hashes without rehashing any text; a slot value stays the item number +
// 1.
void TWorkbookStrings::Grow() {
    std::vector<std::uint32_t> slots(FSlots.size() * 2, 0);
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        std::size_t slot = FHashes[i] & mask;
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
    // Probing stops at the first free slot (0). The stored hash is compared before the text, so
    // most mismatches skip the string comparison.
    while (std::uint32_t entry = FSlots[slot]) {
        std::size_t index = entry - 1;
        if (FHashes[index] == hash && FItems[index] == text)
            return static_cast<std::uint32_t>(index);
        slot = (slot + 1) & mask;
    }
    // Slot values hold item + 1 in 32 bits, so the item count is capped below 2^32.
    if (FItems.size() >= 0xFFFFFFF0u)
        throw std::runtime_error("The workbook holds too many distinct texts");
    FItems.push_back(Store(text));
    FHashes.push_back(hash);
    FSlots[slot] = static_cast<std::uint32_t>(FItems.size());
    // Keeping the load at most one half leaves free slots, so every probe loop ends.
    if (FItems.size() * 2 > FSlots.size())
        Grow();
    return static_cast<std::uint32_t>(FItems.size() - 1);
}

} // namespace tabulex
