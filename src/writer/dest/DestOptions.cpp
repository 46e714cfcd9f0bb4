/*
 * Holds a destination's column map and starts writer setup. PrepareConvert runs AfterLoad and then
 * the subclass's CreateWriter, which reads the columns gathered by AddItem.
 */
#include "writer/dest/DestOptions.h"

namespace tabulex {

bool TDestOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TDestOptions&>(other);
    // NumericColumns and the sharing flags take no part in the comparison.
    return DestColumns == o.DestColumns && DateFormats == o.DateFormats && NullIfs == o.NullIfs;
}

void TDestOptions::PrepareConvert() {
    AfterLoad();
    CreateWriter();
}

void TDestOptions::AddItem(const TDestItemInfo& item) {
    DestColumns.push_back(item.Name);
    // Only non-empty formats and null texts are stored, keyed by column name.
    if (!item.DateFormat.empty())
        DateFormats.Set(item.Name, item.DateFormat);
    if (!item.NullIf.empty())
        NullIfs.Set(item.Name, item.NullIf);
    if (item.IsNumeric)
        NumericColumns.push_back(item.Name);
}

void TDestOptions::ClearItems() {
    DestColumns.clear();
    DateFormats.Clear();
    NullIfs.Clear();
    NumericColumns.clear();
}

} // namespace tabulex
