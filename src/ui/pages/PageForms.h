#pragma once

#include <QWidget>
#include <string>

namespace tabulex::ui {

//! The page form of (item type, page kind): "Table"/"Source" gives TOpenTableDlg,
//! "Query"/"Source" TOpenQueryDlg, "TableSet"/"SourceSet" TSelectSourceDBSchemaDlg, a
//! destination type with "Dest" or "DestSet" its destination page, any destination type with
//! "Summary" TSimpleSummaryDlg, and a source type with "Convert" TOutputAllDlg for sets and
//! TOutputDlg otherwise. Any other pair raises "Error ItemType/DlgType: type/kind".
QWidget* NewWizardPage(const std::string& itemType, const std::string& pageKind,
                       QWidget* parent = nullptr);

//! The item map page of the many-to-many wizard (TItemMapDlg).
QWidget* NewItemMapPage(QWidget* parent = nullptr);

} // namespace tabulex::ui
