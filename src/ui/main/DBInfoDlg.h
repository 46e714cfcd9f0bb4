#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TDBInfoDlg;
}

namespace tabulex::ui {

//! "Database Information": what the open connections are, with Close and Copy.
class TDBInfoDlg : public QDialog {
    Q_OBJECT
public:
    //! Either text may be empty; each that is not shows under its heading.
    TDBInfoDlg(QWidget* parent, const QString& sourceInfo, const QString& targetInfo);
    ~TDBInfoDlg() override;
    QString Text() const;

private:
    std::unique_ptr<Ui::TDBInfoDlg> FUi;
};

} // namespace tabulex::ui
