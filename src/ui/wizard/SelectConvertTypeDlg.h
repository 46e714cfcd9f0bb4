#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TSelectDestFileTypeDlg;
}

namespace tabulex::ui {

//! "Select Convert Type": the target format of a new wizard, from the buttons the formats
//! offer; the first is chosen at first.
class TSelectDestFileTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDestFileTypeDlg(QWidget* parent = nullptr);
    ~TSelectDestFileTypeDlg() override;

    //! The destination type of the chosen button.
    std::string Format() const;

private:
    std::unique_ptr<Ui::TSelectDestFileTypeDlg> FUi;
};

} // namespace tabulex::ui
