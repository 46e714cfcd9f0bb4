#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TWizardDlg;
}

namespace tabulex::ui {

//! A wizard window: the list of steps on the left (the current one in bold), the current
//! page, and Back, Next, Finish and Cancel. Pages are added in order; Next and Finish ask
//! the page's check before moving on, so a page that does not validate stays shown.
class TWizardDlg : public QDialog {
    Q_OBJECT
public:
    using TCheck = std::function<bool()>;

    explicit TWizardDlg(QWidget* parent = nullptr);
    ~TWizardDlg() override;

    //! Adds a page with its step caption and comment; check runs before leaving it forward.
    int AddPage(QWidget* page, const QString& caption, const QString& comment, TCheck check = {});
    //! Shows page index: the step list, the caption and the buttons follow.
    void ShowPage(int index);
    int CurrentIndex() const;
    int PageCount() const { return static_cast<int>(FPages.size()); }
    QWidget* Page(int index) const;

    //! Moves to the next page when the current page's check passes.
    bool Next();
    //! Moves to the page before the current one in the page list.
    void Back();
    //! Runs the last page's check, then OnFinish; closes the wizard when both pass.
    bool Finish();

    //! Runs when the user finishes on the last page; false keeps the wizard open.
    TCheck OnFinish;
    //! Asked before the window closes any other way (Cancel, Escape, the title bar); false
    //! keeps it open.
    TCheck OnCloseQuery;

    //! Closes the window unless OnCloseQuery refuses.
    void reject() override;
    //! The bottom buttons, for pages that bring their own (the run page).
    QPushButton* BackButton() const;
    QPushButton* NextButton() const;
    QPushButton* FinishButton() const;
    QPushButton* CancelButton() const;
    //! Runs whenever a page is shown, with its index.
    std::function<void(int)> OnPageShown;

signals:
    //! A session file's values are on the pages.
    void Loaded();

private:
    struct TPage {
        QWidget* Widget;
        QString Caption;
        QString Comment;
        TCheck Check;
    };
    void UpdateSteps();

    std::unique_ptr<Ui::TWizardDlg> FUi;
    std::vector<TPage> FPages;
};

} // namespace tabulex::ui
