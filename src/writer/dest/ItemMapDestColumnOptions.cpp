/*
 * Gives destination names for item-map rows: the row's stored DestName, or, for file destinations,
 * the source set's item name for the row's SourceName.
 */
#include "writer/dest/ItemMapDestColumnOptions.h"

#include "source/SourceSetOptions.h"

namespace tabulex {

void TItemMapDestColumnOptions::SetItems(const TItemMapItems* items, TSourceSetOptions* sourceSet) {
    FItems = items;
    FSourceSet = sourceSet;
}

std::string TItemMapDestColumnOptions::DestName(int index) const {
    // SetItems must run first; at() throws std::out_of_range for an index outside the rows.
    return FItems->at(static_cast<std::size_t>(index)).DestName;
}

std::string TFileItemMapDestColumnOptions::DestName(int index) const {
    return FSourceSet->ItemNameOf(FItems->at(static_cast<std::size_t>(index)).SourceName);
}

} // namespace tabulex
