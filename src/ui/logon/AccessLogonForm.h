#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TAccessLogonForm;
}

namespace tabulex {
class TDBLogon;
}

namespace tabulex::ui {

class TDbWorker;

//! The logon dialog for one Access database file: recent logons, the file (created when
//! missing), user, password and options. Connect opens the logon's connection on its
//! database worker, the controls disabled meanwhile; the dialog closes accepted once it is
//! open.
class TAccessLogonForm : public QDialog {
    Q_OBJECT
public:
    TAccessLogonForm(TDBLogon& logon, QWidget* parent = nullptr);
    ~TAccessLogonForm() override;

    //! Starts connecting with what the controls say; ConnectFinished follows (at once when
    //! the controls are refused), with the status and a message shown when it failed.
    void Connect();
    //! Whether a connect is running.
    bool Connecting() const { return FConnecting; }
    //! Closes the dialog; a connect still running is undone.
    void reject() override;
    //! Fills the controls from the stored logon of that description; a saved password
    //! follows from the secret store, Connect and the password box disabled meanwhile.
    void LoadStoredLogon(const QString& description);
    //! Whether the secret store (asked off the window's thread) has yet to answer.
    bool AskingSecretStore() const { return FAsking > 0; }

signals:
    void ConnectFinished(bool connected);
    //! The secret store answered a question of the dialog.
    void SecretStoreAnswered();

private:
    void FillRecent();
    void Browse();
    void ControlsToOption();
    void SetStatus(const QString& text, const QColor& colour);
    void SetWaiting(bool waiting);
    void Connected(const std::string& error);
    void Remember();
    void AskWhetherPasswordsCanBeSaved();
    void ReadSavedPassword(const std::string& description);
    void Answered();
    void EnableControls();

    std::unique_ptr<Ui::TAccessLogonForm> FUi;
    TDBLogon& FLogon;
    std::shared_ptr<TDbWorker> FWorker;
    bool FConnecting = false;
    //! Unknown until the secret store answers; saving is offered meanwhile.
    bool FCanSavePasswords = true;
    bool FReadingPassword = false;
    bool FConnectWhenRead = false;
    //! Counts the password reads started; only the last one's answer is shown.
    std::uint64_t FPasswordReads = 0;
    int FAsking = 0;
};

} // namespace tabulex::ui
