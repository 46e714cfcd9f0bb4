#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAccessLogonForm;
}

namespace tabulex {
class TDBLogon;
}

namespace tabulex::ui {

//! The logon dialog for one Access database file: recent logons, the file (created when
//! missing), user, password and options. Connect opens the logon's connection; the dialog
//! closes accepted once it is open.
class TAccessLogonForm : public QDialog {
    Q_OBJECT
public:
    TAccessLogonForm(TDBLogon& logon, QWidget* parent = nullptr);
    ~TAccessLogonForm() override;

    //! Connects with what the controls say; false (with the status and a message shown)
    //! when it failed.
    bool Connect();
    //! Fills the controls from the stored logon of that description.
    void LoadStoredLogon(const QString& description);

private:
    void FillRecent();
    void Browse();
    void ControlsToOption();
    void SetStatus(const QString& text, const QColor& colour);
    void Remember();

    std::unique_ptr<Ui::TAccessLogonForm> FUi;
    TDBLogon& FLogon;
};

} // namespace tabulex::ui
