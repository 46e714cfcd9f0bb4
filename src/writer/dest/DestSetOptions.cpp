/*
 * Builds a session's destination side around one TFileDestOptions. The one-item kind forwards
 * saving, loading, comparing and AfterLoad to that object. The N-item kind keeps those settings in
 * a folder container made by the session factory. For each item, the container fills in the file
 * options, and then AfterLoad runs on them.
 */
#include "writer/dest/DestSetOptions.h"

#include "model/SessionObjectFactory.h"
#include "writer/dest/DestSetContainOptions.h"
#include "writer/dest/FileDestOptions.h"

namespace tabulex {

// TFileDestOptions takes its format's export options from the session factory for destType.
TDestSetOptions::TDestSetOptions(const std::string& destType)
    : FDestOptions(std::make_unique<TFileDestOptions>(destType)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::Save(TIniFile& file, const std::string& section) const {
    FDestOptions->Save(file, section);
}

void T1ItemDestSetOptions::Load(const TIniFile& file, const std::string& section) {
    FDestOptions->Load(file, section);
}

bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    // The caller must pass another T1ItemDestSetOptions; both sides' file options are compared.
    return FDestOptions->Equals(*static_cast<const T1ItemDestSetOptions&>(other).FDestOptions);
}

void T1ItemDestSetOptions::AfterLoad() {
    FDestOptions->AfterLoad();
}

std::string T1ItemDestSetOptions::Description() const {
    return FDestOptions->Description();
}

TNItemDestSetOptions::TNItemDestSetOptions(const std::string& destType)
    : TDestSetOptions(destType),
      FContainer(TSessionObjectFactory::Current().NewDestSetContainOptions(destType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

// Only the container is saved. The per-item file options are refilled by ConfigItem, so none of
// them is stored.
void TNItemDestSetOptions::Save(TIniFile& file, const std::string& section) const {
    FContainer->Save(file, section);
}

void TNItemDestSetOptions::Load(const TIniFile& file, const std::string& section) {
    FContainer->Load(file, section);
}

bool TNItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    return FContainer->Equals(*static_cast<const TNItemDestSetOptions&>(other).FContainer);
}

void TNItemDestSetOptions::AfterLoad() {
    FContainer->AfterLoad();
}

void TNItemDestSetOptions::ConfigItem(const std::string& sourceName, const std::string& destName) {
    // AfterLoad runs only after the container has set the file name, encoding and export options
    // for this item.
    FContainer->ConfigItem(sourceName, destName, *FDestOptions);
    FDestOptions->AfterLoad();
}

std::string TNItemDestSetOptions::Description() const {
    return FContainer->Folder();
}

} // namespace tabulex
