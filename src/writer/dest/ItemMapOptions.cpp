/*
 * Walks the items of a session from the source set to the destination set, one index at a time.
 * The N-to-1 map makes the source item current and marks the shared writer's first and last item.
 * The N-to-N map keeps rows with a selected flag, counts only selected rows, and turns an index
 * among them back into a row position before configuring both sides by name. SetSourceSet and
 * SetDestSet must run before ConfigOne.
 */
#include "writer/dest/ItemMapOptions.h"

#include "log/Log.h"
#include "model/ConvertTypeOptions.h"
#include "model/SessionObjectFactory.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/ItemMapSourceColumnOptions.h"
#include "source/SourceItemsOptions.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"

#include <stdexcept>

namespace tabulex {

int TItemMapOptions::ItemCount() const {
    // Without a source set the count is 0, so a loop over the items runs no times.
    return FSourceSet ? FSourceSet->ItemCount() : 0;
}

void TNTo1ItemMapOptions::ConfigOne(int index) {
    FSourceSet->ConfigItem(index);
    TDestOptions& dest = FDestSet->DestOptions();
    dest.SharedWriter = true;
    // With 3 items, index 0 is the first item and index 2 the last, since 2 + 1 == 3; all of them
    // write through the same writer.
    dest.IsFirstItem = index == 0;
    dest.IsLastItem = index + 1 == ItemCount();
    dest.SourceSetName = FSourceSet->SourceOptions().SetName;
}

TNToNItemMapOptions::TNToNItemMapOptions(const TConvertTypeOptions& typeOptions)
    : FSourceColumn(
          TSessionObjectFactory::Current().NewItemMapSourceColumnOptions(typeOptions.SourceType)),
      FDestColumn(
          TSessionObjectFactory::Current().NewItemMapDestColumnOptions(typeOptions.DestType)) {}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    FDestColumn->SetItems(&FItems, sourceSet);
}

void TNToNItemMapOptions::Load(const TIniFile& file, const std::string& section) {
    // The same keys as the source set's, so that the items the source knows are exported.
    FItems.clear();
    // The rows are rebuilt from scratch: each name read becomes a selected row with an empty
    // destination name.
    for (const std::string& name : TSourceItemsOptions::ReadItems(file, section))
        FItems.push_back({true, name, {}});
}

bool TNToNItemMapOptions::Equals(const TDataConvertModel& other) const {
    // Assumes other is a TNToNItemMapOptions; the destination columns are compared too.
    const auto& o = static_cast<const TNToNItemMapOptions&>(other);
    return FItems == o.FItems && FDestColumn->Equals(*o.FDestColumn);
}

int TNToNItemMapOptions::ItemCount() const {
    int count = 0;
    for (const TItemMapItem& item : FItems)
        count += item.Selected;
    return count;
}

std::size_t TNToNItemMapOptions::OriginIndex(int index) const {
    int seen = -1;
    // With rows selected as [yes, no, yes], index 1 gives position 2, because seen reaches 1 only
    // at the third row.
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Selected && ++seen == index)
            return i;
    throw std::runtime_error("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
}

void TNToNItemMapOptions::ConfigOne(int index) {
    std::size_t origin = OriginIndex(index);
    const std::string& sourceName = FItems[origin].SourceName;
    std::string destName = FDestColumn->DestName(static_cast<int>(origin));
    FSourceSet->ConfigItemByName(sourceName);
    // The placeholder "To Be Created", in any letter case, gives way to the source set's item
    // name.
    if (SameText(destName, "To Be Created"))
        destName = FSourceSet->ItemNameOf(sourceName);
    try {
        // When the check throws, the error is logged and the name as it stood is used.
        destName = FDestColumn->CheckDestName(destName);
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
    }
    FDestSet->ConfigItem(sourceName, destName);
}

} // namespace tabulex
