#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TSelectDestFileTypeDlg;
}

namespace tabulex::ui {

//! "Select Convert Type": the target format of a new wizard, from eight choices.
class TSelectDestFileTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDestFileTypeDlg(QWidget* parent = nullptr);
    ~TSelectDestFileTypeDlg() override;

    //! The chosen format: "Sql", "Txt", "Csv", "Tsv", "Excel", "Xml", "Json" or "Html".
    std::string Format() const;

private:
    std::unique_ptr<Ui::TSelectDestFileTypeDlg> FUi;
};

} // namespace tabulex::ui
