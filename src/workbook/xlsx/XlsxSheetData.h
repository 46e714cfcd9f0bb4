#pragma once

#include "workbook/WorkbookSheetData.h"
#include "workbook/xlsx/XlsxDeflate.h"

#include <string>
#include <vector>

namespace tabulex {

//! Rows of an XLSX worksheet as the XML of its sheetData element: one row element per row,
//! shared-string cells for texts and plain value cells for numbers. The XML is compressed
//! as it is written: the scratch file holds it ready for the archive.
class TXlsxSheetData : public TWorkbookSheetData {
public:
    //! prefix is the namespace prefix of the sheet's elements ("x:"), empty for most files.
    TXlsxSheetData(TWorkbookTempFile& temp, std::string prefix = {});

    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    //! Sheet rows are large and repetitive: a light compression level costs little in size.
    static constexpr int Compression = 1;

    //! The compressed rows; complete once Finish was called.
    const TDeflatedRange& Rows() const { return FRows; }

protected:
    void WriteRow(int row, std::span<const TWorkbookCell> cells) override;
    void EndRows() override;

private:
    const std::string& Column(int column);

    std::string FPrefix;
    std::string FRowOpen;
    std::string FRowClose;
    std::string FCellOpen;
    std::string FTextValue;
    std::string FNumberValue;
    std::string FValueClose;
    std::vector<std::string> FColumns;
    std::string FBuffer;
    TXlsxDeflater FDeflater;
    TDeflatedRange FRows;
};

} // namespace tabulex
