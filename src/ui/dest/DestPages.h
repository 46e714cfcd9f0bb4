#pragma once

#include <QWidget>
#include <string>

namespace tabulex::ui {

//! The form name of a destination page: "TSaveTxtDlg", "TSaveExcelSetDlg", ...
std::string DestPageName(const std::string& destType, bool folder);

//! The destination page of a format: file part (or folder part), the format's part and the
//! columns map, every control carrying its contract name. destType is a session's type
//! ("Csv", "Excel", "Sql"...), without "Set".
QWidget* NewDestPage(const std::string& destType, bool folder, QWidget* parent = nullptr);

} // namespace tabulex::ui
