#include "ui/dest/ExportController.h"

#include "source/SourceOptions.h"

namespace tabulex::ui {

std::string SourceItemName(const TSourceOptions& source) {
    return source.ItemName.empty() ? "Data" : source.ItemName;
}

} // namespace tabulex::ui
