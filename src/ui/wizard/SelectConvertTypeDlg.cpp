#include "ui/wizard/SelectConvertTypeDlg.h"

#include "ui_TSelectDestFileTypeDlg.h"

#include <QRadioButton>
#include <array>

namespace tabulex::ui {

namespace {

struct TChoice {
    const char* Button;
    const char* Format;
};

constexpr std::array<TChoice, 8> kChoices = {{{"rbSQL", "Sql"},
                                              {"rbTXT", "Txt"},
                                              {"rbCSV", "Csv"},
                                              {"rbTSV", "Tsv"},
                                              {"rbExcel", "Excel"},
                                              {"rbXML", "Xml"},
                                              {"rbJSON", "Json"},
                                              {"rbHtml", "Html"}}};

} // namespace

TSelectDestFileTypeDlg::TSelectDestFileTypeDlg(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TSelectDestFileTypeDlg>()) {
    FUi->setupUi(this);
    connect(FUi->btnNext, &QPushButton::clicked, this, &QDialog::accept);
}

TSelectDestFileTypeDlg::~TSelectDestFileTypeDlg() = default;

std::string TSelectDestFileTypeDlg::Format() const {
    for (const TChoice& choice : kChoices)
        if (auto* button = findChild<QRadioButton*>(choice.Button); button && button->isChecked())
            return choice.Format;
    return "Sql";
}

} // namespace tabulex::ui
