/*
 * Writes a workbook model to an XLSX file, either as a fresh package or, when the book came from
 * an XLSX source, by copying the source package entry by entry and rewriting only what the edit
 * touches. Save finishes every sheet's data, opens the zip writer, then runs SaveNew or
 * SaveEdited. SaveEdited first fills a TEditPlan through planning steps in a fixed order. The
 * content-types part is written first yet depends on every one of those steps. After it come the
 * source entries, each one copied, moved, patched or skipped, and then the parts that have no
 * source entry. Row data and new shared-string items live in the book's temp file and are spliced
 * into parts by offset and length rather than held in memory.
 */
#include "workbook/xlsx/XlsxSaver.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookTempFile.h"
#include "workbook/WorkbookText.h"
#include "workbook/xlsx/XlsxPackage.h"
#include "workbook/xlsx/XlsxParts.h"
#include "workbook/xlsx/XlsxSheetData.h"
#include "workbook/xlsx/XlsxXml.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace tabulex {

namespace {

// Passed to AddPart for every part that carries row data: new sheets and sheets with appended
// rows.
constexpr int kRowsCompression = TXlsxSheetData::Compression;

std::string CellName(int column, int row) {
    // Column and row are zero-based, so row 4 is written as 5.
    return ColumnLetters(column) + std::to_string(row + 1);
}

// An empty extent or a negative first column gives "A1". A single cell gives that cell alone;
// otherwise the text is "first:last".
std::string RangeText(const TWorkbookExtent& extent) {
    if (extent.Empty() || extent.FirstColumn < 0)
        return "A1";
    std::string first = CellName(extent.FirstColumn, extent.FirstRow);
    std::string last = CellName(extent.LastColumn, extent.LastRow);
    return first == last ? first : first + ":" + last;
}

// Null or empty data leaves the extent empty, which RangeText writes as "A1".
TWorkbookExtent DataExtent(const TWorkbookSheetData* data) {
    TWorkbookExtent extent;
    if (data && !data->Empty()) {
        extent.AddCell(data->FirstColumn(), data->FirstRow());
        extent.AddCell(data->LastColumn(), data->LastRow());
    }
    return extent;
}

//! The rows of a sheet of this workbook, which an XLSX workbook makes compressed.
const TDeflatedRange& RowsOf(const TWorkbookSheetData& data) {
    // The reference form of dynamic_cast throws std::bad_cast if the data is not TXlsxSheetData.
    return dynamic_cast<const TXlsxSheetData&>(data).Rows();
}

// Wraps a finished string as part content for AddPart.
TXlsxPartContent TextPart(std::string text) {
    TXlsxPartContent content;
    content.AddText(std::move(text));
    return content;
}

//! Top-level elements of an extended-properties part that the program does not write
//! itself (Company, Manager and the like), as the file had them.
class TAppExtrasParser : public TXlsxXmlParser {
public:
    TAppExtrasParser(const std::string& bytes, std::string& extras)
        : TXlsxXmlParser("docProps/app.xml"), FBytes(bytes), FExtras(extras) {}

protected:
    // Depth 1 is the Properties root and depth 2 its children. Only unprefixed children not in
    // kOwn are kept; Company, for example, is kept, while HeadingPairs or any prefixed element is
    // not. FBegin records where the child's start tag begins.
    void StartElement(std::string_view name, const char**) override {
        if (++FDepth == 2) {
            static const std::set<std::string_view> kOwn = {
                "Application",  "DocSecurity",       "ScaleCrop",
                "HeadingPairs", "TitlesOfParts",     "LinksUpToDate",
                "SharedDoc",    "HyperlinksChanged", "AppVersion"};
            FKeep = !kOwn.count(LocalName(name)) && Prefix(name).empty();
            FBegin = EventOffset();
        }
    }
    // The post-decrement tests the depth the element had. A kept child is copied as raw bytes from
    // its start tag to the end of its end tag, nested content included.
    void EndElement(std::string_view) override {
        if (FDepth-- == 2 && FKeep) {
            std::uint64_t end = EventOffset() + EventLength();
            FExtras += FBytes.substr(FBegin, end - FBegin);
        }
    }

private:
    const std::string& FBytes;
    std::string& FExtras;
    int FDepth = 0;
    bool FKeep = false;
    std::uint64_t FBegin = 0;
};

// A parse failure discards whatever was collected, and the app part is then written with the
// program's own elements only.
std::string AppExtrasOf(const std::string& bytes) {
    std::string extras;
    TAppExtrasParser parser(bytes, extras);
    try {
        parser.ParseAll(bytes);
    } catch (const std::exception&) {
        extras.clear(); // a damaged part is replaced by the program's own
    }
    return extras;
}

// Example: from "xl/workbook.xml", the part "xl/worksheets/sheet2.xml" gives
// "worksheets/sheet2.xml", while "docs/x.xml" gives the absolute "/docs/x.xml". The folder
// comparison is case-sensitive.
std::string RelativeTarget(const std::string& fromPart, const std::string& part) {
    std::size_t slash = fromPart.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : fromPart.substr(0, slash + 1);
    if (!folder.empty() && part.compare(0, folder.size(), folder) == 0)
        return part.substr(folder.size());
    return "/" + part;
}

// Starts at the set size plus one and inserts the id it returns, so repeated calls never hand out
// the same id. Example: with {rId1, rId2, rId5}, it tries rId4 first and returns it.
std::string UniqueId(std::set<std::string>& used) {
    for (std::size_t n = used.size() + 1;; ++n) {
        std::string id = "rId" + std::to_string(n);
        if (used.insert(id).second)
            return id;
    }
}

//! What the parts of an edited package become: where each sheet goes, which parts go, and
//! the relationships, strings and properties parts.
struct TEditPlan {
    // The source's workbook part name; kept and new parts are placed relative to it.
    std::string WorkbookPart;
    // The workbook part's folder with its trailing slash, such as "xl/"; it is empty when the part
    // sits at the package root.
    std::string Folder;
    //! The part each sheet of the model is written to.
    std::vector<std::string> PartOf;
    //! Lower-case names of the parts left out.
    std::set<std::string> Dropped;
    // The calculation chain part when it is dropped, otherwise empty.
    std::string CalcChain;
    // Ids of every source workbook relationship, dropped ones included, plus each id assigned
    // since, so new ids never reuse an old one.
    std::set<std::string> UsedIds;
    // The workbook relationships as they will be written: kept ones in source order, then new
    // sheets, then a new shared-strings part.
    std::vector<TXlsxRelationship> Relationships;
    //! Relationship and sheet ids of the new sheets; empty for the kept ones.
    std::vector<std::string> RelationshipIds;
    std::vector<std::string> SheetIds;
    // True when the model has strings of its own that must be written, into either an extended
    // part or a new one.
    bool HasNewStrings = false;
    // The shared-strings part to write or extend; it stays empty when the source has none and no
    // new one is needed.
    std::string StringsPart;
    bool NewStringsPart = false;
    // The extended-properties part: the source's when it exists in the archive, otherwise a new
    // "docProps/app.xml".
    std::string AppPart;
    bool NewAppPart = false;
    // The top-level elements of the source app part that are carried into the rewritten one.
    std::string AppExtras;
    // The package relationships, with an extended-properties relationship added when the app part
    // is new.
    std::vector<TXlsxRelationship> PackageRelationships;
    //! Kept sheets and their relationship parts, by their old lower-case part names.
    std::map<std::string, std::size_t> SheetAt;
    std::map<std::string, std::size_t> SheetRelsAt;
};

// Used for one save only. FSource is null when the book has no XLSX source, which selects SaveNew.
class TXlsxSaver {
public:
    TXlsxSaver(const TWorkbook& book, const std::filesystem::path& path, bool macroEnabled)
        : FBook(book), FSource(book.XlsxSource()), FPath(path), FMacroEnabled(macroEnabled) {}
    void Save();

private:
    void SaveNew(TXlsxZipWriter& zip);
    TXlsxTypeList NewOverrides(bool hasStrings) const;
    std::vector<TXlsxRelationship> NewWorkbookRelationships(bool hasStrings) const;
    std::string NewSheetList() const;
    TXlsxPartContent NewSheet(const TWorkbookSheet& sheet, bool selected);
    TXlsxPartContent NewStrings();
    //! Writes the shared-string items of the program's texts to the scratch file.
    void WriteNewStrings();
    std::vector<std::string> SheetNames() const;

    void SaveEdited(TXlsxZipWriter& zip);
    void MapSheets();
    // Any index outside the map, including -1, gives -1, the same as a source sheet that is no
    // longer in the model.
    int Mapped(int sourceIndex) const {
        return sourceIndex >= 0 && sourceIndex < static_cast<int>(FSourceToNew.size())
                   ? FSourceToNew[sourceIndex]
                   : -1;
    }
    void PlanSheetParts();
    std::string NextWorksheetPart(int& number, const std::set<std::string>& sourceParts);
    void PlanDroppedParts();
    bool KeepsSource(std::size_t sourceIndex) const;
    void PlanWorkbookRelationships();
    std::map<std::string, std::string> KeptSheetTargets() const;
    void AddNewSheetRelationships();
    void PlanSharedStrings();
    void PlanAppPart();
    void AddAppRelationship();
    TXlsxTypeList EditedDefaults() const;
    TXlsxTypeList EditedOverrides() const;
    void AddEditedOverrides(TXlsxTypeList& overrides) const;
    void PlanKeptSheets();
    void SaveEntry(TXlsxZipWriter& zip, std::size_t entry);
    bool SaveRewritten(TXlsxZipWriter& zip, const std::string& name, std::int64_t index);
    void SaveKeptSheet(TXlsxZipWriter& zip, std::size_t sheet, std::int64_t index);
    void SaveAddedParts(TXlsxZipWriter& zip);
    std::string PatchedWorkbook(const std::vector<std::string>& relationshipIds,
                                const std::vector<std::string>& sheetIds);
    TXlsxPartContent AppendedSheet(int sourceIndex, const TWorkbookSheetData& data);
    TXlsxPartContent ExtendedStrings(std::int64_t index);
    std::string ExtendedStringsTag(const TXlsxSharedStringsPart& sst) const;

    const TWorkbook& FBook;
    TXlsxSource* FSource;
    std::filesystem::path FPath;
    bool FMacroEnabled;
    // For each source sheet, its index in the model, or -1 when it was removed; MapSheets fills
    // it.
    std::vector<int> FSourceToNew;
    // Model index of the active tab; 0 for a new workbook or when the source's active sheet was
    // removed.
    int FActive = 0;
    // Offset and length in the temp file of the shared-string items WriteNewStrings appended;
    // NewStrings and ExtendedStrings read this range.
    std::uint64_t FStringsAt = 0;
    std::uint64_t FStringsLength = 0;
    TEditPlan FEdit;
};

std::vector<std::string> TXlsxSaver::SheetNames() const {
    std::vector<std::string> names;
    for (const TWorkbookSheet& sheet : FBook.Sheets())
        names.push_back(sheet.Name);
    return names;
}

// The offset is taken before anything is appended, so the items form one contiguous range that is
// later copied into a part as a whole. This must run before NewStrings or ExtendedStrings builds
// its content.
void TXlsxSaver::WriteNewStrings() {
    TWorkbookTempFile& temp = *FBook.TempFile();
    FStringsAt = temp.Size();
    const TWorkbookStrings& strings = FBook.Strings();
    strings.ForEach([&](std::string_view text) {
        // XML carries only well-formed UTF-8: a stray byte becomes U+FFFD.
        if (IsValidUtf8(text))
            temp.Append(XlsxSharedStringItem(text));
        else
            temp.Append(XlsxSharedStringItem(ValidWorkbookUtf8(text)));
    });
    FStringsLength = temp.Size() - FStringsAt;
}

// Uses the range from WriteNewStrings, so it must run after it; the counts come straight from the
// book's string table.
TXlsxPartContent TXlsxSaver::NewStrings() {
    TXlsxPartContent strings;
    strings.AddText(XlsxSharedStringsStart(FBook.Strings().References(), FBook.Strings().Count()));
    strings.AddTemp(*FBook.TempFile(), FStringsAt, FStringsLength);
    strings.AddText("</sst>");
    return strings;
}

// A sheet with no data gets dimension "A1" and an empty sheetData.
TXlsxPartContent TXlsxSaver::NewSheet(const TWorkbookSheet& sheet, bool selected) {
    TXlsxPartContent content;
    const TWorkbookSheetData* data = sheet.Data.get();
    content.AddText(XlsxWorksheetStart(RangeText(DataExtent(data)), selected));
    if (data)
        content.AddDeflated(*FBook.TempFile(), RowsOf(*data));
    content.AddText(XlsxWorksheetEnd());
    return content;
}

// Rebuilds a source sheet part as pieces of its original bytes, cut at the positions Scan
// recorded, with the new rows spliced in. at tracks how far the source has been copied, so each
// piece has to begin at or after the previous one.
TXlsxPartContent TXlsxSaver::AppendedSheet(int sourceIndex, const TWorkbookSheetData& data) {
    const TXlsxSourceSheet& sheet = FSource->Scan(sourceIndex);
    TXlsxZipReader& zip = FSource->Zip();
    std::int64_t entry = zip.Find(sheet.Part);
    std::uint64_t size = zip.Size(entry);
    TWorkbookExtent extent = sheet.Extent;
    extent.AddCell(data.FirstColumn(), data.FirstRow());
    extent.AddCell(data.LastColumn(), data.LastRow());
    // A negative first column would make RangeText fall back to "A1", so it is clamped to column
    // 0.
    if (extent.FirstColumn < 0)
        extent.FirstColumn = 0;

    TXlsxPartContent content;
    std::uint64_t at = 0;
    // The dimension is rewritten only when it comes before the insertion point, because copying
    // only moves forward; a dimension after the rows is left as it was.
    if (sheet.HasDimension && sheet.DimensionEnd <= sheet.InsertAt) {
        content.AddEntry(zip, entry, at, sheet.DimensionBegin);
        content.AddText("<" + sheet.DimensionPrefix + "dimension ref=\"" + RangeText(extent) +
                        "\"/>");
        at = sheet.DimensionEnd;
    }
    // An empty-tag sheetData such as <x:sheetData/> is replaced by a full element holding the
    // rows, with the sheet's prefix. Otherwise the rows go right before the existing </sheetData>.
    if (sheet.EmptySheetData) {
        content.AddEntry(zip, entry, at, sheet.SheetDataBegin);
        content.AddText("<" + sheet.Prefix + "sheetData>");
        content.AddDeflated(*FBook.TempFile(), RowsOf(data));
        content.AddText("</" + sheet.Prefix + "sheetData>");
        at = sheet.SheetDataEnd;
    } else {
        content.AddEntry(zip, entry, at, sheet.InsertAt);
        content.AddDeflated(*FBook.TempFile(), RowsOf(data));
        at = sheet.InsertAt;
    }
    // Copies the rest of the part, from the last splice point to the end of the entry.
    content.AddEntry(zip, entry, at, size);
    return content;
}

// Part names must match those SaveNew writes; model sheet j becomes sheet{j+1}.xml.
TXlsxTypeList TXlsxSaver::NewOverrides(bool hasStrings) const {
    TXlsxTypeList overrides = {
        {"/xl/workbook.xml", FMacroEnabled ? xlsx::MacroWorkbookType : xlsx::WorkbookType},
        {"/xl/styles.xml", xlsx::StylesType},
        {"/docProps/app.xml", xlsx::AppType}};
    for (std::size_t j = 0; j < FBook.Sheets().size(); ++j)
        overrides.emplace_back("/xl/worksheets/sheet" + std::to_string(j + 1) + ".xml",
                               xlsx::WorksheetType);
    if (hasStrings)
        overrides.emplace_back("/xl/sharedStrings.xml", xlsx::SharedStringsType);
    return overrides;
}

// Sheets take rId1..rIdN so the r:id values in NewSheetList match. Styles follow, then shared
// strings; with 3 sheets, styles is rId4 and shared strings rId5.
std::vector<TXlsxRelationship> TXlsxSaver::NewWorkbookRelationships(bool hasStrings) const {
    std::vector<TXlsxRelationship> relationships;
    std::size_t sheets = FBook.Sheets().size();
    for (std::size_t j = 0; j < sheets; ++j) {
        std::string number = std::to_string(j + 1);
        relationships.push_back({"rId" + number, std::string(xlsx::RelType) + "worksheet",
                                 "worksheets/sheet" + number + ".xml", "", ""});
    }
    std::size_t next = sheets + 1;
    relationships.push_back({"rId" + std::to_string(next++), std::string(xlsx::RelType) + "styles",
                             "styles.xml", "", ""});
    if (hasStrings)
        relationships.push_back({"rId" + std::to_string(next++),
                                 std::string(xlsx::RelType) + "sharedStrings", "sharedStrings.xml",
                                 "", ""});
    return relationships;
}

// sheetId and r:id both use the one-based position, tying each sheet to its relationship from
// NewWorkbookRelationships.
std::string TXlsxSaver::NewSheetList() const {
    std::string sheetList;
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        std::string number = std::to_string(j + 1);
        sheetList += "<sheet" + XlsxAttribute("name", sheets[j].Name) +
                     XlsxAttribute("sheetId", number) + XlsxAttribute("r:id", "rId" + number) +
                     "/>";
    }
    return sheetList;
}

// hasStrings drives the override, the relationship and the part together, so the three always
// agree. Only the first sheet is written as selected.
void TXlsxSaver::SaveNew(TXlsxZipWriter& zip) {
    bool hasStrings = FBook.Strings().Count() > 0;
    zip.AddPart("[Content_Types].xml",
                TextPart(XlsxContentTypesXml({{"rels", xlsx::RelsType}, {"xml", "application/xml"}},
                                             NewOverrides(hasStrings))));
    zip.AddPart(
        "_rels/.rels",
        TextPart(XlsxRelationshipsXml(
            {{"rId1", std::string(xlsx::RelType) + "officeDocument", "xl/workbook.xml", "", ""},
             {"rId2", std::string(xlsx::RelType) + "extended-properties", "docProps/app.xml", "",
              ""}})));
    zip.AddPart("docProps/app.xml", TextPart(XlsxAppXml(SheetNames(), {})));
    zip.AddPart("xl/workbook.xml", TextPart(XlsxWorkbookXml(NewSheetList())));
    zip.AddPart("xl/_rels/workbook.xml.rels",
                TextPart(XlsxRelationshipsXml(NewWorkbookRelationships(hasStrings))));
    zip.AddPart("xl/styles.xml", TextPart(XlsxStylesXml()));
    if (hasStrings) {
        WriteNewStrings();
        zip.AddPart("xl/sharedStrings.xml", NewStrings());
    }
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j)
        zip.AddPart("xl/worksheets/sheet" + std::to_string(j + 1) + ".xml",
                    NewSheet(sheets[j], j == 0), kRowsCompression);
}

// The active tab comes from the first book view. If that sheet was removed, Mapped returns -1 and
// the active tab falls back to 0.
void TXlsxSaver::MapSheets() {
    std::vector<std::string_view> names;
    for (const auto& sheet : FSource->Sheets)
        names.emplace_back(sheet.Name);
    FSourceToNew = MapSourceSheets(FBook.Sheets(), names);
    int active = FSource->Workbook.Views.empty() ? 0 : FSource->Workbook.Views[0].ActiveTab;
    FActive = std::max(0, Mapped(active));
}

// Collects byte-range edits on the source workbook part and applies them in one forward pass. The
// whole sheets element is replaced: kept sheets reuse their original start tag, renamed through
// the name attribute, and new sheets get a fresh tag. Defined names scoped to sheets and the book
// views are patched in place.
std::string TXlsxSaver::PatchedWorkbook(const std::vector<std::string>& relationshipIds,
                                        const std::vector<std::string>& sheetIds) {
    const TXlsxWorkbookPart& part = FSource->Workbook;
    const std::string& bytes = part.Bytes;
    std::vector<TXlsxEdit> edits;
    std::string prefix = part.SheetsPrefix;
    std::string rel = part.RelationshipPrefixFound ? part.RelationshipPrefix : "r";
    std::string sheets = "<" + prefix + "sheets>";
    const auto& model = FBook.Sheets();
    for (std::size_t j = 0; j < model.size(); ++j) {
        const TWorkbookSheet& sheet = model[j];
        if (sheet.SourceIndex >= 0) {
            std::string tag = FSource->Sheets[sheet.SourceIndex].Tag;
            if (sheet.Name != FSource->Sheets[sheet.SourceIndex].Name)
                tag = SetXlsxAttribute(tag, "name", sheet.Name);
            // A sheet written with a start and an end tag is closed by its own tag here.
            if (tag.size() >= 2 && tag[tag.size() - 2] != '/')
                tag.insert(tag.size() - 1, "/");
            sheets += tag;
            continue;
        }
        // The id attribute takes the root's relationships prefix, with no prefix when the root
        // binds it as the default namespace. When the root binds none, rel is "r" and each new tag
        // declares xmlns:r itself.
        std::string idName = rel.empty() ? "id" : rel + ":id";
        sheets += "<" + prefix + "sheet" + XlsxAttribute("name", sheet.Name) +
                  XlsxAttribute("sheetId", sheetIds[j]) + XlsxAttribute(idName, relationshipIds[j]);
        if (!part.RelationshipPrefixFound)
            sheets += XlsxAttribute("xmlns:r", xlsx::RelNs);
        sheets += "/>";
    }
    sheets += "</" + prefix + "sheets>";
    edits.push_back({part.SheetsBegin, part.SheetsEnd, sheets});
    // Names without a local sheet are left alone. Names scoped to a removed sheet are deleted
    // whole, and names scoped to a sheet that moved get a new localSheetId; a sheet that moved
    // from index 3 to 1, for example, gets localSheetId="1".
    for (const auto& defined : part.DefinedNames) {
        if (defined.LocalSheet < 0)
            continue;
        int mapped = Mapped(defined.LocalSheet);
        if (mapped < 0) {
            edits.push_back({defined.Begin, defined.End, ""});
        } else if (mapped != defined.LocalSheet) {
            std::string tag = bytes.substr(defined.Begin, defined.TagEnd - defined.Begin);
            edits.push_back({defined.Begin, defined.TagEnd,
                             SetXlsxAttribute(tag, "localSheetId", std::to_string(mapped))});
        }
    }
    // Every view is given the same active tab. Example: with FActive 2 and a firstSheet that now
    // maps to 4, firstSheet becomes 2; when it maps to -1, it becomes 0.
    for (const auto& view : part.Views) {
        std::string tag = bytes.substr(view.Begin, view.End - view.Begin);
        std::string patched = SetXlsxAttribute(tag, "activeTab", std::to_string(FActive));
        // The first tab shown must not scroll the active one out of sight.
        int first = std::min(FActive, std::max(0, Mapped(view.FirstSheet)));
        patched = SetXlsxAttribute(patched, "firstSheet", std::to_string(first));
        edits.push_back({view.Begin, view.End, patched});
    }
    // Edits must be applied in byte order because out is built front to back.
    std::sort(edits.begin(), edits.end(),
              [](const TXlsxEdit& a, const TXlsxEdit& b) { return a.Begin < b.Begin; });
    std::string out;
    std::uint64_t at = 0;
    for (const TXlsxEdit& edit : edits) {
        // An edit that starts inside a range already replaced is skipped, so no source byte is
        // emitted twice.
        if (edit.Begin < at)
            continue;
        out.append(bytes, at, edit.Begin - at);
        out += edit.Text;
        at = edit.End;
    }
    out.append(bytes, at);
    return out;
}

// The planning calls depend on each other in this order. Sheet parts must exist before
// relationships and overrides, and dropped parts before the calc-chain decision is read. Content
// types are written first, so every plan must be complete by then. Strings go to the temp file
// before any entry that reads them is saved.
void TXlsxSaver::SaveEdited(TXlsxZipWriter& zip) {
    MapSheets();
    PlanSheetParts();
    PlanDroppedParts();
    PlanWorkbookRelationships();
    PlanSharedStrings();
    PlanAppPart();
    zip.AddPart("[Content_Types].xml",
                TextPart(XlsxContentTypesXml(EditedDefaults(), EditedOverrides())));
    PlanKeptSheets();
    if (FEdit.HasNewStrings)
        WriteNewStrings();
    for (std::size_t i = 0; i < FSource->Zip().Names().size(); ++i)
        SaveEntry(zip, i);
    SaveAddedParts(zip);
}

// Worksheets are numbered in list order; other sheets keep their parts.
void TXlsxSaver::PlanSheetParts() {
    FEdit.WorkbookPart = FSource->WorkbookPartName;
    FEdit.Folder = FEdit.WorkbookPart.substr(0, FEdit.WorkbookPart.rfind('/') + 1);
    std::set<std::string> sourceParts;
    for (const TXlsxSourceSheet& s : FSource->Sheets)
        sourceParts.insert(LowerCase(s.Part));
    int number = 0;
    for (const TWorkbookSheet& sheet : FBook.Sheets()) {
        int s = sheet.SourceIndex;
        FEdit.PartOf.push_back(s >= 0 && !FSource->IsWorksheet(s)
                                   ? FSource->Sheets[s].Part
                                   : NextWorksheetPart(number, sourceParts));
    }
}

// Skips a number whose name belongs to an archive entry that is not a source sheet part. Source
// sheet parts may be reused because they are all rewritten, moved or dropped.
std::string TXlsxSaver::NextWorksheetPart(int& number, const std::set<std::string>& sourceParts) {
    std::string name;
    do {
        name = FEdit.Folder + "worksheets/sheet" + std::to_string(++number) + ".xml";
    } while (FSource->Zip().Find(name) >= 0 && !sourceParts.count(LowerCase(name)));
    return name;
}

// True when any model sheet still comes from this source sheet.
bool TXlsxSaver::KeepsSource(std::size_t sourceIndex) const {
    const auto& sheets = FBook.Sheets();
    return std::any_of(sheets.begin(), sheets.end(), [&](const TWorkbookSheet& sheet) {
        return sheet.SourceIndex == static_cast<int>(sourceIndex);
    });
}

// Each removed sheet drops its part and its .rels part, keyed in lower case because later lookups
// lower-case entry names. The calc chain is dropped only when at least one sheet was removed.
void TXlsxSaver::PlanDroppedParts() {
    bool deletedAny = false;
    for (std::size_t s = 0; s < FSource->Sheets.size(); ++s) {
        if (KeepsSource(s))
            continue;
        deletedAny = true;
        const std::string& part = FSource->Sheets[s].Part;
        FEdit.Dropped.insert(LowerCase(part));
        FEdit.Dropped.insert(LowerCase(TXlsxSource::RelationshipsPartOf(part)));
    }
    // The calculation chain names cells of the sheets by id; Excel rebuilds it when missing.
    for (const TXlsxRelationship& r : FSource->WorkbookRelationships)
        if (r.Kind() == "calcChain" && deletedAny) {
            FEdit.CalcChain = r.Part;
            FEdit.Dropped.insert(LowerCase(r.Part));
        }
}

// Maps each kept sheet's old relationship id to its new target, relative to the workbook part.
std::map<std::string, std::string> TXlsxSaver::KeptSheetTargets() const {
    std::map<std::string, std::string> targets;
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex >= 0)
            targets[FSource->Sheets[sheets[j].SourceIndex].RelationshipId] =
                RelativeTarget(FEdit.WorkbookPart, FEdit.PartOf[j]);
    return targets;
}

// Source relationships keep their order. Those of removed sheets are left out, those of kept
// sheets are retargeted to the new parts, a dropped calc chain is left out, and everything else is
// copied unchanged. New sheets are appended afterwards.
void TXlsxSaver::PlanWorkbookRelationships() {
    for (const TXlsxRelationship& r : FSource->WorkbookRelationships)
        FEdit.UsedIds.insert(r.Id);
    std::map<std::string, std::string> sheetTargets = KeptSheetTargets();
    std::set<std::string> sheetRelationshipIds;
    for (const TXlsxSourceSheet& s : FSource->Sheets)
        sheetRelationshipIds.insert(s.RelationshipId);
    for (const TXlsxRelationship& r : FSource->WorkbookRelationships) {
        if (sheetRelationshipIds.count(r.Id)) {
            auto it = sheetTargets.find(r.Id);
            if (it == sheetTargets.end())
                continue;
            TXlsxRelationship kept = r;
            kept.Target = it->second;
            FEdit.Relationships.push_back(kept);
        } else if (!(r.Kind() == "calcChain" && !FEdit.CalcChain.empty())) {
            FEdit.Relationships.push_back(r);
        }
    }
    AddNewSheetRelationships();
}

// New sheetIds continue past the largest source id; atoi turns a non-numeric id into 0. Example:
// source ids 1, 2 and 5 give new sheets 6 and 7. Both vectors are indexed by model position and
// hold empty strings for kept sheets.
void TXlsxSaver::AddNewSheetRelationships() {
    int maxSheetId = 0;
    for (const TXlsxSourceSheet& s : FSource->Sheets)
        maxSheetId = std::max(maxSheetId, std::atoi(s.SheetId.c_str()));
    const auto& sheets = FBook.Sheets();
    FEdit.RelationshipIds.assign(sheets.size(), {});
    FEdit.SheetIds.assign(sheets.size(), {});
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        if (sheets[j].SourceIndex >= 0)
            continue;
        FEdit.RelationshipIds[j] = UniqueId(FEdit.UsedIds);
        FEdit.SheetIds[j] = std::to_string(++maxSheetId);
        FEdit.Relationships.push_back(
            {FEdit.RelationshipIds[j], std::string(xlsx::RelType) + "worksheet",
             RelativeTarget(FEdit.WorkbookPart, FEdit.PartOf[j]), "", FEdit.PartOf[j]});
    }
}

// A new part is made only when the model has strings and the source has no shared-strings part. An
// existing part is instead extended in SaveRewritten.
void TXlsxSaver::PlanSharedStrings() {
    FEdit.HasNewStrings = FBook.Strings().Count() > 0;
    FEdit.StringsPart = FSource->SharedStrings.Part;
    FEdit.NewStringsPart = FEdit.HasNewStrings && FEdit.StringsPart.empty();
    if (!FEdit.NewStringsPart)
        return;
    FEdit.StringsPart = FEdit.Folder + "sharedStrings.xml";
    FEdit.Relationships.push_back(
        {UniqueId(FEdit.UsedIds), std::string(xlsx::RelType) + "sharedStrings",
         RelativeTarget(FEdit.WorkbookPart, FEdit.StringsPart), "", FEdit.StringsPart});
}

// When several extended-properties relationships exist, the last wins. One whose part is missing
// from the archive counts as none, which leads to a new part and a new package relationship; that
// in turn makes SaveRewritten rewrite "_rels/.rels".
void TXlsxSaver::PlanAppPart() {
    for (const TXlsxRelationship& r : FSource->PackageRelationships)
        if (r.Kind() == "extended-properties")
            FEdit.AppPart = r.Part;
    TXlsxZipReader& reader = FSource->Zip();
    if (!FEdit.AppPart.empty() && reader.Find(FEdit.AppPart) < 0)
        FEdit.AppPart.clear();
    FEdit.PackageRelationships = FSource->PackageRelationships;
    FEdit.NewAppPart = FEdit.AppPart.empty();
    if (FEdit.NewAppPart)
        AddAppRelationship();
    else
        FEdit.AppExtras = AppExtrasOf(reader.Read(reader.Find(FEdit.AppPart)));
}

void TXlsxSaver::AddAppRelationship() {
    FEdit.AppPart = "docProps/app.xml";
    std::set<std::string> ids;
    for (const TXlsxRelationship& r : FEdit.PackageRelationships)
        ids.insert(r.Id);
    FEdit.PackageRelationships.push_back({UniqueId(ids),
                                          std::string(xlsx::RelType) + "extended-properties",
                                          FEdit.AppPart, "", FEdit.AppPart});
}

// Adds the rels and xml defaults only when the source lacks them; the extension match ignores
// case.
TXlsxTypeList TXlsxSaver::EditedDefaults() const {
    TXlsxTypeList defaults = FSource->Defaults;
    for (const char* extension : {"rels", "xml"})
        if (std::none_of(defaults.begin(), defaults.end(),
                         [&](const auto& d) { return SameText(d.first, extension); }))
            defaults.emplace_back(extension, std::string(extension) == "rels" ? xlsx::RelsType
                                                                              : "application/xml");
    return defaults;
}

// Overrides of parts that go or move are replaced.
TXlsxTypeList TXlsxSaver::EditedOverrides() const {
    std::set<std::string> renamedFrom;
    for (const TWorkbookSheet& sheet : FBook.Sheets())
        if (sheet.SourceIndex >= 0)
            renamedFrom.insert(LowerCase(FSource->Sheets[sheet.SourceIndex].Part));
    TXlsxTypeList overrides;
    for (const auto& [partName, type] : FSource->Overrides) {
        std::string key = LowerCase(partName.substr(partName.front() == '/' ? 1 : 0));
        if (FEdit.Dropped.count(key) || (renamedFrom.count(key) && type == xlsx::WorksheetType))
            continue;
        overrides.emplace_back(partName, type);
    }
    AddEditedOverrides(overrides);
    return overrides;
}

// Non-worksheet sheets keep their part and their original override, so only new sheets and kept
// worksheets are added here.
void TXlsxSaver::AddEditedOverrides(TXlsxTypeList& overrides) const {
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        int s = sheets[j].SourceIndex;
        if (s < 0 || FSource->IsWorksheet(s))
            overrides.emplace_back("/" + FEdit.PartOf[j], xlsx::WorksheetType);
    }
    if (FEdit.NewStringsPart)
        overrides.emplace_back("/" + FEdit.StringsPart, xlsx::SharedStringsType);
    if (FEdit.NewAppPart)
        overrides.emplace_back("/" + FEdit.AppPart, xlsx::AppType);
}

// Where the kept sheets go, by their old part names.
void TXlsxSaver::PlanKeptSheets() {
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex >= 0)
            FEdit.SheetAt[LowerCase(FSource->Sheets[sheets[j].SourceIndex].Part)] = j;
    for (const auto& [part, j] : FEdit.SheetAt)
        FEdit.SheetRelsAt[LowerCase(
            TXlsxSource::RelationshipsPartOf(FSource->Sheets[sheets[j].SourceIndex].Part))] = j;
}

// Content types were already written, and directory entries and dropped parts are skipped.
// Rewritten parts are checked first, then kept sheets, then their .rels parts, which are copied
// under the sheet's new name. Every other entry is copied unchanged under its own name.
void TXlsxSaver::SaveEntry(TXlsxZipWriter& zip, std::size_t entry) {
    TXlsxZipReader& reader = FSource->Zip();
    const std::string& name = reader.Names()[entry];
    std::string key = LowerCase(name);
    auto index = static_cast<std::int64_t>(entry);
    if (SameText(name, "[Content_Types].xml") || FEdit.Dropped.count(key) || name.empty() ||
        name.back() == '/')
        return;
    if (SaveRewritten(zip, name, index))
        return;
    if (auto it = FEdit.SheetAt.find(key); it != FEdit.SheetAt.end())
        SaveKeptSheet(zip, it->second, index);
    else if (auto rels = FEdit.SheetRelsAt.find(key); rels != FEdit.SheetRelsAt.end())
        zip.CopyEntry(TXlsxSource::RelationshipsPartOf(FEdit.PartOf[rels->second]), reader, index);
    else
        zip.CopyEntry(name, reader, index);
}

//! Saves the entry if it is one of the parts the edit rewrites, and says whether it was.
bool TXlsxSaver::SaveRewritten(TXlsxZipWriter& zip, const std::string& name, std::int64_t index) {
    if (SameText(name, "_rels/.rels")) {
        if (FEdit.NewAppPart)
            zip.AddPart(name, TextPart(XlsxRelationshipsXml(FEdit.PackageRelationships)));
        else
            zip.CopyEntry(name, FSource->Zip(), index);
    } else if (SameText(name, FEdit.WorkbookPart)) {
        zip.AddPart(name, TextPart(PatchedWorkbook(FEdit.RelationshipIds, FEdit.SheetIds)));
    } else if (SameText(name, TXlsxSource::RelationshipsPartOf(FEdit.WorkbookPart))) {
        zip.AddPart(name, TextPart(XlsxRelationshipsXml(FEdit.Relationships)));
    } else if (SameText(name, FEdit.AppPart)) {
        zip.AddPart(name, TextPart(XlsxAppXml(SheetNames(), FEdit.AppExtras)));
    } else if (FEdit.HasNewStrings && SameText(name, FEdit.StringsPart)) {
        zip.AddPart(name, ExtendedStrings(index));
    } else {
        return false;
    }
    return true;
}

// A kept sheet without new rows is copied unchanged, only under its new part name.
void TXlsxSaver::SaveKeptSheet(TXlsxZipWriter& zip, std::size_t sheet, std::int64_t index) {
    const TWorkbookSheet& kept = FBook.Sheets()[sheet];
    const TWorkbookSheetData* data = kept.Data.get();
    if (data && !data->Empty())
        zip.AddPart(FEdit.PartOf[sheet], AppendedSheet(kept.SourceIndex, *data), kRowsCompression);
    else
        zip.CopyEntry(FEdit.PartOf[sheet], FSource->Zip(), index);
}

// An empty RootTag means the source scan found no root tag to patch, so the save fails. The output
// is made of the bytes before the root, the patched root tag, the existing items up to InnerEnd,
// the new items, a closing tag when the root was an empty tag, and the rest of the source.
TXlsxPartContent TXlsxSaver::ExtendedStrings(std::int64_t index) {
    const TXlsxSharedStringsPart& sst = FSource->SharedStrings;
    if (sst.RootTag.empty())
        throw EWorkbookError("The shared strings of the workbook cannot be extended");
    TXlsxZipReader& reader = FSource->Zip();
    TXlsxPartContent content;
    content.AddEntry(reader, index, 0, sst.RootBegin);
    content.AddText(ExtendedStringsTag(sst));
    content.AddEntry(reader, index, sst.RootTagEnd, sst.InnerEnd);
    content.AddTemp(*FBook.TempFile(), FStringsAt, FStringsLength);
    if (sst.RootEmpty)
        content.AddText("</" + sst.RootName + ">");
    content.AddEntry(reader, index, sst.InnerEnd, sst.Size);
    return content;
}

// Both counts are the source's plus the model's. For an empty root such as <sst count="3"/>,
// erasing the character before ">" leaves an open tag like <sst count="5">.
std::string TXlsxSaver::ExtendedStringsTag(const TXlsxSharedStringsPart& sst) const {
    std::uint64_t total = sst.Count + FBook.Strings().References();
    std::uint64_t unique = sst.Unique + FBook.Strings().Count();
    std::string tag = SetXlsxAttribute(sst.RootTag, "count", std::to_string(total));
    tag = SetXlsxAttribute(tag, "uniqueCount", std::to_string(unique));
    if (sst.RootEmpty)
        tag.erase(tag.size() - 2, 1);
    return tag;
}

// These are written after every source entry. A new sheet is selected only when it is the active
// tab.
void TXlsxSaver::SaveAddedParts(TXlsxZipWriter& zip) {
    const auto& sheets = FBook.Sheets();
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex < 0)
            zip.AddPart(FEdit.PartOf[j], NewSheet(sheets[j], static_cast<int>(j) == FActive),
                        kRowsCompression);
    if (FEdit.NewStringsPart)
        zip.AddPart(FEdit.StringsPart, NewStrings());
    if (FEdit.NewAppPart)
        zip.AddPart(FEdit.AppPart, TextPart(XlsxAppXml(SheetNames(), {})));
}

// Each sheet's rows are finished before any part reads them through RowsOf. Close is reached only
// if writing succeeded; an exception leaves it to the writer's destructor.
void TXlsxSaver::Save() {
    if (FBook.Sheets().empty())
        throw EWorkbookError("A workbook needs at least one sheet");
    for (const TWorkbookSheet& sheet : FBook.Sheets())
        if (sheet.Data)
            sheet.Data->Finish();
    TXlsxZipWriter zip(FPath);
    if (FSource)
        SaveEdited(zip);
    else
        SaveNew(zip);
    zip.Close();
}

} // namespace

void SaveXlsxWorkbook(const TWorkbook& book, const std::filesystem::path& path, bool macroEnabled) {
    TXlsxSaver(book, path, macroEnabled).Save();
}

} // namespace tabulex
