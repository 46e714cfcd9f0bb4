#include "workbook/WorkbookStrings.h"

#include "workbook/xls/BiffRecord.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tabulex {

namespace {
std::uint32_t HashOf(std::string_view text) {
    std::size_t h = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}
} // namespace

TWorkbookStrings::TWorkbookStrings() : FSlots(1024, 0) {}
TWorkbookStrings::~TWorkbookStrings() = default;

void TWorkbookStrings::Clear() {
    FTexts.reset();
    FCount = 0;
    FReferences = 0;
    FBlocks.clear();
    FBlockUsed = kBlockSize;
    FLarge.clear();
    FRememberedBytes = 0;
    FRemembered.clear();
    FHashes.clear();
    FNumbers.clear();
    FSlots.assign(1024, 0);
}

std::string_view TWorkbookStrings::Remember(std::string_view text) {
    FRememberedBytes += text.size();
    if (text.empty())
        return {};
    if (text.size() > kBlockSize / 4) {
        FLarge.push_back(std::make_unique<char[]>(text.size()));
        std::memcpy(FLarge.back().get(), text.data(), text.size());
        return {FLarge.back().get(), text.size()};
    }
    if (FBlockUsed + text.size() > kBlockSize) {
        FBlocks.push_back(std::make_unique<char[]>(kBlockSize));
        FBlockUsed = 0;
    }
    char* place = FBlocks.back().get() + FBlockUsed;
    std::memcpy(place, text.data(), text.size());
    FBlockUsed += text.size();
    return {place, text.size()};
}

void TWorkbookStrings::Grow() {
    std::vector<std::uint32_t> slots(FSlots.size() * 2, 0);
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < FRemembered.size(); ++i) {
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
    while (std::uint32_t entry = FSlots[slot]) {
        std::size_t k = entry - 1;
        if (FHashes[k] == hash && FRemembered[k] == text)
            return FNumbers[k];
        slot = (slot + 1) & mask;
    }
    if (FCount >= 0xFFFFFFF0u)
        throw std::runtime_error("The workbook holds too many distinct texts");
    auto number = static_cast<std::uint32_t>(FCount++);
    if (!FTexts)
        FTexts = std::make_unique<TWorkbookTempFile>(FFolder);
    std::string length;
    BiffPut32(length, static_cast<std::uint32_t>(text.size()));
    FTexts->Append(length);
    FTexts->Append(text);
    if (FRemembered.size() < MaxRemembered &&
        FRememberedBytes + text.size() <= MaxRememberedBytes) {
        FRemembered.push_back(Remember(text));
        FHashes.push_back(hash);
        FNumbers.push_back(number);
        FSlots[slot] = static_cast<std::uint32_t>(FRemembered.size());
        if (FRemembered.size() * 2 > FSlots.size())
            Grow();
    }
    return number;
}

void TWorkbookStrings::ForEach(const std::function<void(std::string_view)>& sink) const {
    if (!FTexts)
        return;
    // Records are a four-byte length and the text; chunks of the file may part them.
    std::string pending;
    FTexts->ReadRange(0, FTexts->Size(), [&](std::string_view chunk) {
        pending.append(chunk);
        std::size_t at = 0;
        while (pending.size() - at >= 4) {
            std::size_t length = BiffGet32(pending.data() + at);
            if (pending.size() - at - 4 < length)
                break;
            sink(std::string_view(pending).substr(at + 4, length));
            at += 4 + length;
        }
        pending.erase(0, at);
    });
}

} // namespace tabulex
