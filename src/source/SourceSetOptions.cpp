#include "source/SourceSetOptions.h"

#include "log/Log.h"
#include "model/SessionObjectFactory.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"
#include "source/SourceOptions.h"
#include "source/SourceSetChoiceOptions.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

char32_t FoldAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

//! Bytes of first that start every item, ending on a whole character.
std::size_t SharedStart(const std::vector<std::string>& items) {
    const std::string& first = items.front();
    std::size_t shared = first.size();
    for (const std::string& item : items) {
        std::size_t i = 0, j = 0, end = 0;
        while (i < shared && j < item.size()) {
            if (FoldAscii(NextCodePoint(first, i)) != FoldAscii(NextCodePoint(item, j)))
                break;
            end = i;
        }
        shared = std::min(shared, end);
    }
    return shared;
}

bool IsCutMark(char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '.';
}

} // namespace

std::string SimilarItemsName(const std::vector<std::string>& items) {
    if (items.empty())
        return "Tables";
    std::string name = items.front().substr(0, SharedStart(items));
    const bool cut =
        std::ranges::any_of(items, [&](const auto& i) { return i.size() > name.size(); });
    // A cut inside a number or before a separator says nothing about the set.
    while (cut && !name.empty() && IsCutMark(name.back()))
        name.pop_back();
    return name.empty() ? "Tables" : name;
}

T1ItemSourceSetOptions::T1ItemSourceSetOptions(const std::string& sourceType)
    : FSource(TSessionObjectFactory::Current().NewSourceOptions(sourceType)) {}

T1ItemSourceSetOptions::~T1ItemSourceSetOptions() = default;

void T1ItemSourceSetOptions::Save(TIniFile& file, const std::string& section) const {
    FSource->Save(file, section);
}

void T1ItemSourceSetOptions::Load(const TIniFile& file, const std::string& section) {
    FSource->Load(file, section);
}

bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    return FSource->Equals(*static_cast<const T1ItemSourceSetOptions&>(other).FSource);
}

void T1ItemSourceSetOptions::AfterLoad() {
    FSource->AfterLoad();
}

std::string T1ItemSourceSetOptions::ItemNameOf(const std::string&) const {
    return FSource->ItemName;
}

std::string T1ItemSourceSetOptions::Description() const {
    return FSource->SourceDescription();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(const std::string& sourceType,
                                               const std::string& setType)
    : FSetType(setType),
      FChoice(TSessionObjectFactory::Current().NewSourceSetChoiceOptions(sourceType)),
      FSource(TSessionObjectFactory::Current().NewSourceOptions(sourceType)) {
    FSource->SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::Save(TIniFile& file, const std::string& section) const {
    FChoice->Save(file, section);
    FSource->Save(file, section);
}

void TNItemSourceSetOptions::Load(const TIniFile& file, const std::string& section) {
    FChoice->Load(file, section);
    // Similar tables share one column choice only when the file says how to map them.
    if (FSetType != "SetTypeNTo1" || file.ValueExists(section, "MapColumns"))
        FSource->Load(file, section);
    FLoadedIndexes = FSource->SelectedColumnIndexes;
    FLoadedNames = FSource->SelectedColumnNames;
    NameTheSet();
    if (FChoice->Items().empty())
        return;
    FSource->SetSourceItem(FChoice->Schema(), FChoice->Items().front());
    try {
        FSource->AfterLoad();
    } catch (const std::exception& e) {
        // The first table alone must not sink the whole set: each item is opened again when
        // its turn comes, and fails on its own then.
        TLog::GetLogger().Warn("Cannot read the columns of " + FChoice->Items().front() + ": " +
                               e.what());
    }
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TNItemSourceSetOptions&>(other);
    return FChoice->Equals(*o.FChoice) && FSource->Equals(*o.FSource);
}

int TNItemSourceSetOptions::ItemCount() const {
    return static_cast<int>(FChoice->Items().size());
}

void TNItemSourceSetOptions::ConfigItem(int index) {
    const std::vector<std::string>& items = FChoice->Items();
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw std::out_of_range("No source item at index " + std::to_string(index));
    ConfigItemByName(items[index]);
}

void TNItemSourceSetOptions::ConfigItemByName(const std::string& sourceName) {
    NameTheSet();
    FSource->SetSourceItem(FChoice->Schema(), sourceName);
    // Each table of a folder export takes all its own columns unless the choice is mapped.
    if (FSetType == "SetTypeNToN" && !FSource->MapColumns) {
        FSource->SelectedColumnIndexes.clear();
        FSource->SelectedColumnNames.clear();
    } else {
        FSource->SelectedColumnIndexes = FLoadedIndexes;
        FSource->SelectedColumnNames = FLoadedNames;
    }
    FSource->AfterLoad();
}

void TNItemSourceSetOptions::NameTheSet() {
    // Only a set written into one destination is named as a whole; a folder names each file
    // after its own item.
    FSource->SetName = FSetType == "SetTypeNTo1" ? SimilarItemsName(FChoice->Items()) : "";
}

std::string TNItemSourceSetOptions::Description() const {
    return Join(FChoice->Items(), ",");
}

} // namespace tabulex
