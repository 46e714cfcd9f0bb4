#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TNotifyUpdateDlg;
}

namespace tabulex::ui {

//! "Upgrade Notify": whether a newer version exists, a link to it, and "Do not remind me
//! again". Shown without blocking the window; the check runs while the window is used.
class TNotifyUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNotifyUpdateDlg(QWidget* parent = nullptr);
    ~TNotifyUpdateDlg() override;

    //! The texts of a newer version.
    void SetNewer(const QString& latestVersion);
    //! The texts of "this is the latest version".
    void SetLatest(const QString& currentVersion);

    //! The daily notice, once at the start of the window program: asks at most once a day
    //! (never when turned off or without an address) and shows the dialog only for a newer
    //! version. Returns at once.
    static void NotifyUpdate(QWidget* parent);
    //! "Check Update": always asks and always shows the dialog. Returns at once.
    static void CheckUpdate(QWidget* parent);

private:
    void SetLink(const std::string& address);

    std::unique_ptr<Ui::TNotifyUpdateDlg> FUi;
};

} // namespace tabulex::ui
