#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulex {

//! One sheet of an existing workbook as the destination page offers it.
struct TExcelSheetInfo {
    std::string Name;
    //! Last used row + 1.
    int RowCount = 0;
    //! Texts of row 0, from column 0 to the sheet's last used column.
    std::vector<std::string> FirstRow;
};

//! What an existing workbook holds, for the wizard's Excel page: its sheets with rows.
class TExcelObject {
public:
    virtual ~TExcelObject() = default;
    //! Reads the file; on failure: "Can not read file "<name>" as Excel file: <reason>".
    virtual void ReadFile(const std::string& fileName) = 0;
    std::vector<std::string> SheetNames() const;

    //! Sheets in workbook order; sheets without rows are left out.
    std::vector<TExcelSheetInfo> Sheets;
    std::int64_t TotalRows = 0;
};

//! The inspector over the program's own workbook model.
class TNativeExcelObject : public TExcelObject {
public:
    void ReadFile(const std::string& fileName) override;
};

} // namespace tabulex
