#include "source/SourceSetOptions.h"

#include "log/Log.h"
#include "model/SessionObjectFactory.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/SourceOptions.h"
#include "source/SourceSetChoiceOptions.h"

#include <stdexcept>

namespace tabulex {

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

std::string TNItemSourceSetOptions::Description() const {
    return Join(FChoice->Items(), ",");
}

} // namespace tabulex
