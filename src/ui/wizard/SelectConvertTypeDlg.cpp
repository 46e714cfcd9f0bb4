/*
 * Fills the Select Convert Type dialog with one radio button for each destination choice the
 * registered formats offer, with formats ordered by ChoiceRank. It reads back the destination type
 * of the chosen button, which each button carries in its "destType" property. Next only accepts
 * the dialog; the caller then asks Format.
 */
#include "ui/wizard/SelectConvertTypeDlg.h"

#include "ui/dest/DestFormatUi.h"
#include "ui_TSelectDestFileTypeDlg.h"

#include <QRadioButton>
#include <algorithm>
#include <vector>

namespace tabulex::ui {

namespace {

//! Every format's buttons, in the order the formats rank them.
std::vector<const TDestChoice*> Choices() {
    std::vector<const TDestFormatUi*> formats(DestFormatUis().begin(), DestFormatUis().end());
    // stable_sort keeps the registry order among formats of equal rank, and each format's own
    // choices stay in their listed order.
    std::ranges::stable_sort(formats, {}, &TDestFormatUi::ChoiceRank);
    std::vector<const TDestChoice*> choices;
    for (const TDestFormatUi* format : formats)
        for (const TDestChoice& choice : format->Choices)
            choices.push_back(&choice);
    return choices;
}

} // namespace

TSelectDestFileTypeDlg::TSelectDestFileTypeDlg(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TSelectDestFileTypeDlg>()) {
    FUi->setupUi(this);
    for (const TDestChoice* choice : Choices()) {
        auto* button = new QRadioButton(Q(std::string(choice->Text)), FUi->rgTargetFormat);
        button->setObjectName(Q(std::string(choice->Button)));
        button->setProperty("destType", Q(std::string(choice->DestType)));
        // Checked only while the group's layout is still empty, so of the buttons added here only
        // the first starts checked.
        button->setChecked(FUi->rgTargetFormat->layout()->count() == 0);
        FUi->rgTargetFormat->layout()->addWidget(button);
    }
    connect(FUi->btnNext, &QPushButton::clicked, this, &QDialog::accept);
}

TSelectDestFileTypeDlg::~TSelectDestFileTypeDlg() = default;

std::string TSelectDestFileTypeDlg::Format() const {
    for (auto* button : FUi->rgTargetFormat->findChildren<QRadioButton*>())
        if (button->isChecked())
            return S(button->property("destType").toString());
    // Reached only when no button is checked; front() needs at least one choice to exist.
    return std::string(Choices().front()->DestType);
}

} // namespace tabulex::ui
