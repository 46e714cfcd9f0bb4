/*
 * Drives the Access logon dialog. Choosing a recent logon fills the controls, and a saved password
 * is fetched from the secret store off the window's thread. Connect opens the connection on the
 * logon's database worker, and Connected finishes the work on the window. FConnecting and
 * FReadingPassword decide which controls are enabled; FPasswordReads numbers the reads so a stale
 * answer is dropped; FAsking counts secret-store questions still open. On success the logon is
 * stored without its password, which goes to the secret store or is erased.
 */
#include "ui/logon/AccessLogonForm.h"

#include "db/DbConnection.h"
#include "source/DBLogon.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/logon/SavedPasswords.h"
#include "ui/run/Aside.h"
#include "ui/run/DbWorker.h"
#include "ui_TAccessLogonForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace tabulex::ui {

namespace {
// Colours for the status label: plain while connecting, green once connected, red on failure.
const QColor kNormal = Qt::black;
const QColor kGood = QColor(0, 128, 0);
const QColor kBad = Qt::red;
} // namespace

TAccessLogonForm::TAccessLogonForm(TDBLogon& logon, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TAccessLogonForm>()), FLogon(logon),
      FWorker(TDbWorker::Of(logon.Connection())) {
    FUi->setupUi(this);
    FUi->btnNew->hide();
    connect(FUi->btnConnect, &QPushButton::clicked, this, &TAccessLogonForm::Connect);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->btnBrowse, &QToolButton::clicked, this, &TAccessLogonForm::Browse);
    connect(FUi->cbbRecentDatabases, &QComboBox::activated, this,
            [this](int index) { LoadStoredLogon(FUi->cbbRecentDatabases->itemText(index)); });
    AskWhetherPasswordsCanBeSaved();
    FillRecent();
    // The size is fixed after the recent logons are filled in.
    setFixedSize(sizeHint());
}

TAccessLogonForm::~TAccessLogonForm() = default;

// The secret store answers over D-Bus, which may take its time (or start a service first):
// the dialog asks it off the window's thread and carries on.
void TAccessLogonForm::AskWhetherPasswordsCanBeSaved() {
    // Counted before the question goes out, and Answered takes it off on arrival, so
    // AskingSecretStore covers the whole wait.
    ++FAsking;
    RunAside(
        this, [] { return TSavedPasswords::Available(); },
        [this](bool available, const std::string&) {
            FCanSavePasswords = available;
            if (!available)
                FUi->chkSavePassword->setToolTip(
                    "No secret store (keyring) is running, so passwords cannot be saved.");
            EnableControls();
            Answered();
        });
}

void TAccessLogonForm::ReadSavedPassword(const std::string& description) {
    // Each read gets a number, and its answer applies only while it is still the latest. Example:
    // reads 1 and 2 start in turn; read 1's answer then finds FPasswordReads at 2 and is dropped.
    const std::uint64_t read = ++FPasswordReads;
    FReadingPassword = true;
    ++FAsking;
    EnableControls();
    RunAside(
        this, [description] { return TSavedPasswords::Load(description); },
        [this, read, typed = FUi->edtPassword->text(), file = FUi->edtAccessFile->text()](
            const std::optional<std::string>& saved, const std::string&) {
            if (read == FPasswordReads) {
                // A password or file typed meanwhile is the one the user means.
                if (saved && FUi->edtPassword->text() == typed &&
                    FUi->edtAccessFile->text() == file)
                    FUi->edtPassword->setText(Q(*saved));
                FReadingPassword = false;
                EnableControls();
            }
            // Stale answers are counted off too, so FAsking always returns to zero.
            Answered();
            // A Connect requested during the read runs once, here; exchange clears the request so
            // a later answer cannot repeat it.
            if (!FReadingPassword && std::exchange(FConnectWhenRead, false))
                Connect();
        });
}

void TAccessLogonForm::Answered() {
    --FAsking;
    emit SecretStoreAnswered();
}

void TAccessLogonForm::EnableControls() {
    // These lock only while connecting. The password box and Connect also lock during a password
    // read, and the save-password box also needs a secret store.
    for (QWidget* control :
         std::initializer_list<QWidget*>{FUi->cbbRecentDatabases, FUi->edtAccessFile,
                                         FUi->btnBrowse, FUi->edtUsername, FUi->chkUseUnicode})
        control->setEnabled(!FConnecting);
    FUi->edtPassword->setEnabled(!FConnecting && !FReadingPassword);
    FUi->btnConnect->setEnabled(!FConnecting && !FReadingPassword);
    FUi->chkSavePassword->setEnabled(!FConnecting && FCanSavePasswords);
}

void TAccessLogonForm::FillRecent() {
    QComboBox* box = FUi->cbbRecentDatabases;
    box->clear();
    for (const std::string& description : TDBLogon::StoredLogons())
        box->addItem(Q(description));
    if (box->count() == 0)
        return;
    // The match ignores case (MatchFixedString); with no match the first entry is chosen.
    const int last = box->findText(Q(TDBLogon::LastStoredLogon()), Qt::MatchFixedString);
    box->setCurrentIndex(last >= 0 ? last : 0);
    LoadStoredLogon(box->currentText());
}

void TAccessLogonForm::LoadStoredLogon(const QString& description) {
    // Store key: the logon list key, a backslash, then the encoded description.
    const std::string key = TDBLogon::LogonListKey() + "\\" + EncodeLogonKey(S(description));
    TAccessDBLogonOption& option = FLogon.Option();
    option.LoadFromStore(key);
    FUi->edtUsername->setText(Q(option.Username));
    FUi->edtAccessFile->setText(Q(option.Database));
    // UseUnicode is stored as the text "True" or "False".
    FUi->chkUseUnicode->setChecked(option.UseUnicode == "True");
    FUi->chkSavePassword->setChecked(option.SavePassword);
    // The stored password shows first; with SavePassword set, the secret store's answer may
    // replace it.
    FUi->edtPassword->setText(Q(option.Password));
    if (option.SavePassword) {
        ReadSavedPassword(S(description));
        return;
    }
    // An answer still coming belongs to another logon.
    ++FPasswordReads;
    // Clearing the flag re-enables the password box and Connect, which a pending read had locked.
    FReadingPassword = false;
    EnableControls();
}

void TAccessLogonForm::Browse() {
    const QString file = QFileDialog::getOpenFileName(
        this, "Access File", FUi->edtAccessFile->text(), "Access files (*.mdb *.accdb)");
    if (!file.isEmpty())
        FUi->edtAccessFile->setText(file);
}

void TAccessLogonForm::ControlsToOption() {
    TAccessDBLogonOption& option = FLogon.Option();
    // All fields are trimmed, the password too, so spaces at its ends are dropped.
    option.Username = S(FUi->edtUsername->text().trimmed());
    option.Password = S(FUi->edtPassword->text().trimmed());
    option.Database = S(FUi->edtAccessFile->text().trimmed());
    option.UseUnicode = FUi->chkUseUnicode->isChecked() ? "True" : "False";
    option.SavePassword = FUi->chkSavePassword->isChecked();
}

void TAccessLogonForm::SetStatus(const QString& text, const QColor& colour) {
    FUi->lblConnect->setText(text);
    QPalette palette = FUi->lblConnect->palette();
    palette.setColor(QPalette::WindowText, colour);
    FUi->lblConnect->setPalette(palette);
}

void TAccessLogonForm::SetWaiting(bool waiting) {
    FConnecting = waiting;
    EnableControls();
    if (waiting)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TAccessLogonForm::Connect() {
    // A second Connect while one runs does nothing and emits no ConnectFinished.
    if (FConnecting)
        return;
    // Without the saved password it waits for, the connect would fail for no good reason.
    if (FReadingPassword) {
        // The pending read's answer calls Connect again.
        FConnectWhenRead = true;
        return;
    }
    const QString file = FUi->edtAccessFile->text().trimmed();
    if (file.isEmpty()) {
        TUiMessages::Show(this, "Please input Access file name.");
        FUi->edtAccessFile->setFocus();
        // A refused file name still emits ConnectFinished(false), at once.
        emit ConnectFinished(false);
        return;
    }
    SetStatus("Connecting ...", kNormal);
    // The options are written before the worker reads them, and the controls lock so they cannot
    // change meanwhile.
    ControlsToOption();
    SetWaiting(true);
    // The worker runs ConnectFromDialog; the error text comes back to this dialog, empty on
    // success.
    FWorker->Post([logon = &FLogon] { logon->ConnectFromDialog(); }, this,
                  [this](const std::string& error) { Connected(error); });
}

void TAccessLogonForm::Connected(const std::string& error) {
    // On error the dialog stays open with its controls enabled for another try.
    SetWaiting(false);
    if (!error.empty()) {
        SetStatus("Cannot Connect.", kBad);
        TUiMessages::Show(this, Q(error));
        emit ConnectFinished(false);
        return;
    }
    Remember();
    SetStatus("Connected.", kGood);
    emit ConnectFinished(true);
    accept();
}

void TAccessLogonForm::reject() {
    if (FConnecting) {
        // The file may open after all; it is closed again, as the user gave up on it.
        FWorker->Withdraw(this);
        FWorker->Post([logon = &FLogon] { logon->Connection().Close(); }, nullptr, {});
        FConnecting = false;
    }
    QDialog::reject();
}

void TAccessLogonForm::Remember() {
    // The settings file never holds the password: it goes to the secret store, or nowhere.
    TAccessDBLogonOption& option = FLogon.Option();
    const std::string description = FLogon.LogonDescription();
    // The secret store answers over D-Bus, which may take its time: not on the window's thread.
    FWorker->Post(
        [description, password = option.Password, save = option.SavePassword] {
            // An empty password or an unchecked box erases any saved one.
            if (save && !password.empty())
                TSavedPasswords::Store(description, password);
            else
                TSavedPasswords::Erase(description);
        },
        nullptr, {});
    // The password is blanked only around StoreLogon and put back, so the option object still
    // holds it afterwards.
    const std::string password = option.Password;
    option.Password.clear();
    FLogon.StoreLogon();
    option.Password = password;
}

} // namespace tabulex::ui
