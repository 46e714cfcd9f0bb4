/*
 * Implements a page-stack wizard. AddPage records each page's caption, comment and forward check,
 * stacks its widget and lists its caption as a step. ShowPage switches the stack, and UpdateSteps
 * restyles the step list, caption, title and buttons from the current index. Next and Finish run
 * the current page's check before moving on or accepting, Finish then also asks OnFinish, and
 * reject sends every other close through OnCloseQuery. FPages, the stacked widget and the step
 * list are filled in the same order, so one index names the same page in all three.
 */
#include "ui/wizard/WizardDlg.h"

#include "ui_TWizardDlg.h"

#include <QFont>

namespace tabulex::ui {

TWizardDlg::TWizardDlg(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::TWizardDlg>()) {
    FUi->setupUi(this);
    QFont captionFont = FUi->lblStepCaption->font();
    captionFont.setBold(true);
    // Scales the step caption to 125% of its designed point size, so an 8 pt font becomes 10 pt.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.25);
    FUi->lblStepCaption->setFont(captionFont);
    connect(FUi->btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(FUi->btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(FUi->btnFinish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TWizardDlg::~TWizardDlg() = default;

int TWizardDlg::AddPage(QWidget* page, const QString& caption, const QString& comment,
                        TCheck check) {
    FPages.push_back({page, caption, comment, std::move(check)});
    FUi->stkPages->addWidget(page);
    auto* item = new QListWidgetItem(caption, FUi->wimg1);
    item->setToolTip(comment);
    // The first page is shown at once, so the dialog never opens without a current page. Later
    // pages only refresh the steps and buttons, because whether Next or Finish shows depends on
    // the page count.
    if (FPages.size() == 1)
        ShowPage(0);
    else
        UpdateSteps();
    return PageCount() - 1;
}

QWidget* TWizardDlg::Page(int index) const {
    return FPages.at(static_cast<std::size_t>(index)).Widget;
}

int TWizardDlg::CurrentIndex() const {
    return FUi->stkPages->currentIndex();
}

void TWizardDlg::ShowPage(int index) {
    if (index < 0 || index >= PageCount())
        return;
    FUi->stkPages->setCurrentIndex(index);
    UpdateSteps();
    // The widget after the page in tab order gets focus only when it lies inside the page, so
    // focus does not land on a bottom button.
    if (QWidget* first = Page(index)->nextInFocusChain(); first && Page(index)->isAncestorOf(first))
        first->setFocus(Qt::TabFocusReason);
    if (OnPageShown)
        OnPageShown(index);
}

void TWizardDlg::UpdateSteps() {
    const int current = CurrentIndex();
    for (int i = 0; i < FUi->wimg1->count(); ++i) {
        QListWidgetItem* item = FUi->wimg1->item(i);
        QFont font = item->font();
        font.setBold(i == current);
        item->setFont(font);
    }
    if (current >= 0) {
        const TPage& page = FPages[static_cast<std::size_t>(current)];
        FUi->lblStepCaption->setText(page.Caption);
        FUi->lblStepComment->setText(page.Comment);
        FUi->lblStepComment->setVisible(!page.Comment.isEmpty());
        setWindowTitle(page.Caption);
    }
    // With a single page, index 0 is also the last: Back and Next hide and Finish shows.
    const bool last = current == PageCount() - 1;
    // The first page has no way back.
    FUi->btnBack->setVisible(current > 0);
    FUi->btnNext->setVisible(!last);
    FUi->btnFinish->setVisible(last);
    (last ? FUi->btnFinish : FUi->btnNext)->setDefault(true);
}

bool TWizardDlg::Next() {
    const int current = CurrentIndex();
    // An empty wizard (-1) or the last page does not move forward. False means the page did not
    // change, which is also the result when the check fails.
    if (current < 0 || current >= PageCount() - 1)
        return false;
    const TCheck& check = FPages[static_cast<std::size_t>(current)].Check;
    if (check && !check())
        return false;
    ShowPage(current + 1);
    return true;
}

void TWizardDlg::Back() {
    // From page 0 this asks for -1, which ShowPage ignores.
    ShowPage(CurrentIndex() - 1);
}

bool TWizardDlg::Finish() {
    const int current = CurrentIndex();
    // Finish checks whichever page is current, not necessarily the last one.
    if (current < 0)
        return false;
    const TCheck& check = FPages[static_cast<std::size_t>(current)].Check;
    if (check && !check())
        return false;
    if (OnFinish && !OnFinish())
        return false;
    accept();
    return true;
}

} // namespace tabulex::ui

namespace tabulex::ui {

void TWizardDlg::reject() {
    // Cancel, Escape and the title bar's close all end in reject, so one query covers them;
    // closing through Finish calls accept and skips it.
    if (OnCloseQuery && !OnCloseQuery())
        return;
    QDialog::reject();
}

QPushButton* TWizardDlg::BackButton() const {
    return FUi->btnBack;
}

QPushButton* TWizardDlg::NextButton() const {
    return FUi->btnNext;
}

QPushButton* TWizardDlg::FinishButton() const {
    return FUi->btnFinish;
}

QPushButton* TWizardDlg::CancelButton() const {
    return FUi->btnCancel;
}

} // namespace tabulex::ui
