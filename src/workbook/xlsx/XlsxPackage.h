#pragma once

#include "workbook/WorkbookSource.h"
#include "workbook/xlsx/XlsxZip.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tabulex {

//! Namespaces and content types of the SpreadsheetML package.
namespace xlsx {
inline constexpr const char* MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* RelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* PackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* RelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* WorkbookType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr const char* MacroWorkbookType =
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr const char* WorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* SharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* StylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr const char* AppType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr const char* RelsType = "application/vnd.openxmlformats-package.relationships+xml";
} // namespace xlsx

//! One relationship of a .rels part; Part is the target resolved to a part name.
struct TXlsxRelationship {
    std::string Id;
    std::string Type;
    std::string Target;
    std::string Mode;
    std::string Part;
    //! The last segment of the type URI: "worksheet", "sharedStrings", ...
    std::string Kind() const;
};

//! A byte range of a part with the text that replaces it.
struct TXlsxEdit {
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
    std::string Text;
};

//! One sheet of an XLSX package and what a scan of its part found.
struct TXlsxSourceSheet {
    std::string Name;
    std::string SheetId;
    std::string RelationshipId;
    //! The sheet's start tag in the workbook part, as the file wrote it.
    std::string Tag;
    std::string Part;
    //! "worksheet", "chartsheet", "dialogsheet" or "xlMacrosheet".
    std::string Kind;

    bool Scanned = false;
    TWorkbookExtent Extent;
    //! Namespace prefix of the sheet's elements ("x:" or empty).
    std::string Prefix;
    //! Where rows added below the last row go: the end tag of sheetData.
    std::uint64_t InsertAt = 0;
    //! sheetData written as an empty tag: its range, to be replaced by a full element.
    bool EmptySheetData = false;
    std::uint64_t SheetDataBegin = 0;
    std::uint64_t SheetDataEnd = 0;
    bool HasDimension = false;
    std::uint64_t DimensionBegin = 0;
    std::uint64_t DimensionEnd = 0;
    std::string DimensionPrefix;
    //! False for a part in UTF-16, into which rows in UTF-8 cannot be spliced.
    bool Patchable = true;
};

//! What the workbook part holds beyond its sheet list, for patching it.
struct TXlsxWorkbookPart {
    std::string Bytes;
    std::uint64_t SheetsBegin = 0;
    std::uint64_t SheetsEnd = 0;
    std::string SheetsPrefix;
    //! The prefix bound to the relationships namespace on the root, without colon; empty
    //! when the root binds none.
    std::string RelationshipPrefix;
    bool RelationshipPrefixFound = false;
    struct TDefinedName {
        std::uint64_t Begin = 0;
        std::uint64_t TagEnd = 0;
        std::uint64_t End = 0;
        int LocalSheet = -1;
    };
    std::vector<TDefinedName> DefinedNames;
    struct TView {
        std::uint64_t Begin = 0;
        std::uint64_t End = 0;
        int ActiveTab = 0;
        int FirstSheet = 0;
    };
    std::vector<TView> Views;
};

//! The shared string part as found: its root tag and where its entries lie.
struct TXlsxSharedStringsPart {
    std::string Part;
    std::uint32_t Count = 0;
    std::uint32_t Unique = 0;
    std::uint64_t RootBegin = 0;
    std::uint64_t RootTagEnd = 0;
    std::string RootTag;
    std::string RootName;
    bool RootEmpty = false;
    std::uint64_t InnerEnd = 0;
    std::uint64_t Size = 0;
};

//! An XLSX package read from a file. The archive stays open so that saving can copy parts
//! from it; sheet parts are scanned only when their extent or cells are asked for.
class TXlsxSource : public TWorkbookSource {
public:
    explicit TXlsxSource(const std::filesystem::path& path);
    ~TXlsxSource() override;

    int SheetCount() const override { return static_cast<int>(Sheets.size()); }
    const std::string& SheetName(int sheet) const override { return Sheets[sheet].Name; }
    bool IsWorksheet(int sheet) const override { return Sheets[sheet].Kind == "worksheet"; }
    TWorkbookExtent Extent(int sheet) override { return Scan(sheet).Extent; }
    std::string CellText(int sheet, int column, int row) override;
    std::uint32_t StringCount() const override { return SharedStrings.Unique; }

    //! Scans a sheet part once: extent and the positions that adding rows needs.
    const TXlsxSourceSheet& Scan(int sheet);
    TXlsxZipReader& Zip() { return *FZip; }
    //! The .rels part that belongs to a part.
    static std::string RelationshipsPartOf(const std::string& part);

    std::vector<std::pair<std::string, std::string>> Defaults;
    std::vector<std::pair<std::string, std::string>> Overrides;
    std::vector<TXlsxRelationship> PackageRelationships;
    std::string WorkbookPartName;
    std::vector<TXlsxRelationship> WorkbookRelationships;
    TXlsxWorkbookPart Workbook;
    std::vector<TXlsxSourceSheet> Sheets;
    TXlsxSharedStringsPart SharedStrings;

private:
    std::vector<TXlsxRelationship> ReadRelationships(const std::string& part);
    void ReadContentTypes();
    void ReadWorkbook();
    void ReadSharedStringsRoot();
    void LoadStrings();
    void ReadRow(int sheet, int row);

    std::unique_ptr<TXlsxZipReader> FZip;
    bool FStringsLoaded = false;
    std::vector<std::string> FStrings;
    int FCachedSheet = -1;
    int FCachedRow = -1;
    std::map<int, std::string> FCachedTexts;
};

//! Resolves a relationship target against the part that holds the relationship.
std::string ResolveXlsxTarget(const std::string& sourcePart, const std::string& target);

} // namespace tabulex
