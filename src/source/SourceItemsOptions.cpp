#include "source/SourceItemsOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"

namespace tabulex {

namespace {

//! "1#Orders|0#Sales": the names whose flag is true.
std::vector<std::string> ParseTableMaps(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty())
        return names;
    for (const std::string& entry : Split(text, "|")) {
        std::size_t hash = entry.find('#');
        if (hash == std::string::npos)
            continue;
        std::string flag(Trim(entry.substr(0, hash)));
        if (SameText(flag, "true") || (flag != "0" && !flag.empty() && !SameText(flag, "false")))
            names.push_back(entry.substr(hash + 1));
    }
    return names;
}

} // namespace

void TSourceItemsOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "SelectedItems", JoinCommaText(SelectedItems));
}

std::vector<std::string> TSourceItemsOptions::ReadItems(const TIniFile& file,
                                                        const std::string& section) {
    for (const char* key : {"SelectedItems", "SelectedTables", "Tables", "Collections"}) {
        std::string text = file.ReadString(section, key);
        if (!text.empty())
            return SplitCommaText(text);
    }
    return ParseTableMaps(file.ReadString(section, "TableMaps"));
}

void TSourceItemsOptions::Load(const TIniFile& file, const std::string& section) {
    SelectedItems = ReadItems(file, section);
}

bool TSourceItemsOptions::Equals(const TDataConvertModel& other) const {
    return SelectedItems == static_cast<const TSourceItemsOptions&>(other).SelectedItems;
}

} // namespace tabulex
