#include "ui/dest/ExportController.h"

#include "source/SourceOptions.h"

namespace tabulex::ui {

std::string SourceItemName(const TSourceOptions& source) {
    return source.DestName().empty() ? "Data" : source.DestName();
}

} // namespace tabulex::ui
