#include "ui/dest/DestFormatUi.h"
#include "ui/dest/txt/TxtExportController.h"
#include "ui_TxtExportPart.h"

namespace tabulex::ui {

const TDestFormatUi& TxtFormatUi() {
    static const TDestFormatUi format{
        .Name = "Txt",
        .NewPart = &NewFormatPart<Ui::TxtExportPart>,
        .NewController = &MakeUnique<TTxtExportController, TExportController>,
        .NewPackage = &MakeUnique<TTxtExportUIPackage, TUIPackage>,
        .FileKinds = {{"txt", "txt", "Text file (*.txt)|*.txt"},
                      {"csv", "csv", "CSV file (*.csv)|*.csv"},
                      {"tsv", "tsv", "TSV file (*.tsv)|*.tsv"}},
        .Choices = {{"rbTXT", "TXT", "Txt"}, {"rbCSV", "CSV", "Csv"}, {"rbTSV", "TSV", "Tsv"}},
        .ChoiceRank = 1,
    };
    return format;
}

} // namespace tabulex::ui
