/*
 * Reads an XLSX package through a zip reader and records what later code needs, mostly as byte
 * offsets into the raw part text. The constructor reads the content types and the package
 * relationships, then the workbook part, its relationships and the root of the shared strings
 * part, in that order. Each XML part is walked by a small TXlsxXmlParser subclass whose callbacks
 * fill fields of TXlsxSource. Worksheets are scanned only when Scan asks, and CellText reads the
 * cells of one row at a time, caching that row and loading the shared strings once, on first need.
 */
#include "workbook/xlsx/XlsxPackage.h"

#include "platform/Strings.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XlsxXml.h"

#include <charconv>
#include <stdexcept>

namespace tabulex {

namespace {

// Letters build a base-26 column: "AB12" gives 1, then 1*26+2 = 28, so column 27 and row 11, both
// zero-based. The & 0xDF folds lower case onto upper. On false, column and row keep what the
// caller put in them.
bool ParseCellReference(std::string_view text, int& column, int& row) {
    std::size_t i = 0;
    int col = 0;
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        col = col * 26 + ((text[i] & 0xDF) - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    // Rejects text with no letters, such as "12", and text with no digits after them, such as
    // "AB".
    if (i == 0 || i == text.size())
        return false;
    int number = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), number);
    // Trailing characters such as "A1x" fail, and so does row 0.
    if (ec != std::errc() || end != text.data() + text.size() || number < 1)
        return false;
    column = col - 1;
    row = number - 1;
    return true;
}

// A null or unparsable value gives fallback. from_chars takes no leading '+' or space, and the
// parse ends at the first non-digit, so "12px" gives 12.
int ParseInt(const char* text, int fallback) {
    if (!text)
        return fallback;
    int value = fallback;
    std::string_view view(text);
    auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    return ec == std::errc() ? value : fallback;
}

// "xl/workbook.xml" gives "xl/", and a name with no slash gives "", the package root.
std::string FolderOf(const std::string& part) {
    std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

class TContentTypesParser : public TXlsxXmlParser {
public:
    explicit TContentTypesParser(TXlsxSource& source)
        : TXlsxXmlParser("[Content_Types].xml"), FSource(source) {}

protected:
    // Elements are matched by local name, so any prefix works. Entries missing either attribute
    // are dropped.
    void StartElement(std::string_view name, const char** attributes) override {
        std::string_view local = LocalName(name);
        const char* type = Attribute(attributes, "ContentType");
        if (local == "Default") {
            const char* extension = Attribute(attributes, "Extension");
            if (extension && type)
                FSource.Defaults.emplace_back(extension, type);
        } else if (local == "Override") {
            const char* part = Attribute(attributes, "PartName");
            if (part && type)
                FSource.Overrides.emplace_back(part, type);
        }
    }

private:
    TXlsxSource& FSource;
};

class TRelationshipsParser : public TXlsxXmlParser {
public:
    TRelationshipsParser(const std::string& part, const std::string& sourcePart,
                         std::vector<TXlsxRelationship>& out)
        : TXlsxXmlParser(part), FSourcePart(sourcePart), FOut(out) {}

protected:
    // Attributes that are absent become empty strings. Part is resolved against the source part's
    // folder, but for TargetMode "External" it stays empty.
    void StartElement(std::string_view name, const char** attributes) override {
        if (LocalName(name) != "Relationship")
            return;
        TXlsxRelationship relationship;
        auto get = [&](std::string_view key) {
            const char* value = Attribute(attributes, key);
            return value ? std::string(value) : std::string();
        };
        relationship.Id = get("Id");
        relationship.Type = get("Type");
        relationship.Target = get("Target");
        relationship.Mode = get("TargetMode");
        if (relationship.Mode != "External")
            relationship.Part = ResolveXlsxTarget(FSourcePart, relationship.Target);
        FOut.push_back(std::move(relationship));
    }

private:
    std::string FSourcePart;
    std::vector<TXlsxRelationship>& FOut;
};

class TWorkbookParser : public TXlsxXmlParser {
public:
    TWorkbookParser(const std::string& part, TXlsxSource& source)
        : TXlsxXmlParser(part), FSource(source), FPart(source.Workbook) {}

protected:
    // FDepth is 1 for the root element, 2 for its children and 3 for theirs. Offsets are byte
    // positions in Workbook.Bytes, which ReadWorkbook parses.
    void StartElement(std::string_view name, const char** attributes) override {
        std::string_view local = LocalName(name);
        ++FDepth;
        if (FDepth == 1) {
            // Both the transitional and the strict relationship namespaces are accepted. When
            // several xmlns declarations match, the last one wins.
            for (const char** a = attributes; a && a[0]; a += 2) {
                std::string_view key = a[0];
                if (key.substr(0, 6) == "xmlns:" &&
                    (std::string_view(a[1]) == xlsx::RelNs ||
                     std::string_view(a[1]) ==
                         "http://purl.oclc.org/ooxml/officeDocument/relationships")) {
                    FPart.RelationshipPrefix = std::string(key.substr(6));
                    FPart.RelationshipPrefixFound = true;
                }
            }
        } else if (FDepth == 2 && local == "sheets") {
            FPart.SheetsBegin = EventOffset();
            // This is the end of the start tag. EndElement moves it to the end of the closing tag
            // when that tag has bytes, so for <sheets/> it stays here.
            FPart.SheetsEnd = EventOffset() + EventLength();
            FPart.SheetsPrefix = std::string(Prefix(name));
        } else if (FDepth == 3 && local == "sheet") {
            TXlsxSourceSheet sheet;
            auto get = [&](std::string_view key) {
                const char* value = Attribute(attributes, key);
                return value ? std::string(value) : std::string();
            };
            sheet.Name = get("name");
            sheet.SheetId = get("sheetId");
            sheet.RelationshipId = get("id");
            // Keeps the raw start tag text, attributes and all.
            sheet.Tag = FPart.Bytes.substr(EventOffset(), EventLength());
            FSource.Sheets.push_back(std::move(sheet));
        } else if (FDepth == 3 && local == "definedName") {
            TXlsxWorkbookPart::TDefinedName defined;
            defined.Begin = EventOffset();
            defined.TagEnd = EventOffset() + EventLength();
            // End starts at the start tag's end and is extended in EndElement when a closing tag
            // follows.
            defined.End = defined.TagEnd;
            // The value is -1 when the attribute is absent or unparsable.
            defined.LocalSheet = ParseInt(Attribute(attributes, "localSheetId"), -1);
            FPart.DefinedNames.push_back(defined);
        } else if (FDepth == 3 && local == "workbookView") {
            TXlsxWorkbookPart::TView view;
            view.Begin = EventOffset();
            view.End = EventOffset() + EventLength();
            view.ActiveTab = ParseInt(Attribute(attributes, "activeTab"), 0);
            view.FirstSheet = ParseInt(Attribute(attributes, "firstSheet"), 0);
            FPart.Views.push_back(view);
        }
    }
    void EndElement(std::string_view name) override {
        std::string_view local = LocalName(name);
        if (FDepth == 2 && local == "sheets" && EventLength() > 0)
            FPart.SheetsEnd = EventOffset() + EventLength();
        if (FDepth == 3 && local == "definedName" && EventLength() > 0)
            FPart.DefinedNames.back().End = EventOffset() + EventLength();
        --FDepth;
    }

private:
    TXlsxSource& FSource;
    TXlsxWorkbookPart& FPart;
    int FDepth = 0;
};

class TSharedStringsRootParser : public TXlsxXmlParser {
public:
    // head holds only the first 64 KiB of the part, so the root tag is copied only when it ends
    // inside that span.
    TSharedStringsRootParser(TXlsxSharedStringsPart& part, const std::string& head)
        : TXlsxXmlParser(part.Part), FPart(part), FHead(head) {}

protected:
    void StartElement(std::string_view name, const char** attributes) override {
        ++FDepth;
        if (FDepth == 1) {
            FPart.RootName = std::string(name);
            FPart.RootBegin = EventOffset();
            FPart.RootTagEnd = EventOffset() + EventLength();
            if (FPart.RootTagEnd <= FHead.size())
                FPart.RootTag = FHead.substr(FPart.RootBegin, EventLength());
            // count is taken as written; Unique counts the si elements actually present.
            FPart.Count = static_cast<std::uint32_t>(ParseInt(Attribute(attributes, "count"), 0));
        } else if (FDepth == 2 && LocalName(name) == "si") {
            ++FPart.Unique;
        }
    }
    void EndElement(std::string_view) override {
        if (FDepth == 1) {
            // For a self-closing root the inner content ends at the start tag's end; otherwise it
            // ends where the closing tag begins.
            FPart.RootEmpty = EventLength() == 0;
            FPart.InnerEnd = FPart.RootEmpty ? FPart.RootTagEnd : EventOffset();
        }
        --FDepth;
    }

private:
    TXlsxSharedStringsPart& FPart;
    const std::string& FHead;
    int FDepth = 0;
};

//! Collects the plain text of every shared string (phonetic runs left out).
class TSharedStringsParser : public TXlsxXmlParser {
public:
    TSharedStringsParser(const std::string& part, std::vector<std::string>& out)
        : TXlsxXmlParser(part), FOut(out) {}

protected:
    // Each si at depth 2 opens a new string. Every t below it outside an rPh is appended to it, so
    // the runs of rich text join into one string.
    void StartElement(std::string_view name, const char**) override {
        std::string_view local = LocalName(name);
        ++FDepth;
        if (FDepth == 2 && local == "si")
            FOut.emplace_back();
        else if (local == "rPh")
            FPhonetic = true;
        else if (local == "t" && !FPhonetic && FDepth >= 3)
            FInText = true;
    }
    void EndElement(std::string_view name) override {
        std::string_view local = LocalName(name);
        if (local == "rPh")
            FPhonetic = false;
        else if (local == "t" && FInText) {
            FInText = false;
            // Text can arrive in several Characters calls, so it is gathered in FText and
            // unescaped only once the t element closes.
            FOut.back() += UnescapeXlsxCellText(FText);
            FText.clear();
        }
        --FDepth;
    }
    void Characters(std::string_view text) override {
        if (FInText)
            FText.append(text);
    }

private:
    std::vector<std::string>& FOut;
    int FDepth = 0;
    bool FPhonetic = false;
    bool FInText = false;
    std::string FText;
};

//! Walks a worksheet part: the extent of its rows and cells, where sheetData ends, where
//! the dimension element is, and optionally the cells of one row.
class TSheetScanner : public TXlsxXmlParser {
public:
    // Pass wantedRow -1 and two null maps to scan only. When texts is given, types must be too,
    // since capture dereferences FTypes after checking FTexts alone.
    TSheetScanner(TXlsxSourceSheet& sheet, int wantedRow, std::map<int, std::string>* texts,
                  std::map<int, std::string>* types)
        : TXlsxXmlParser(sheet.Part), FSheet(sheet), FWantedRow(wantedRow), FTexts(texts),
          FTypes(types) {}

protected:
    void StartElement(std::string_view name, const char** attributes) override {
        std::string_view local = LocalName(name);
        ++FDepth;
        if (FDepth == 2 && local == "dimension") {
            FSheet.HasDimension = true;
            FSheet.DimensionBegin = EventOffset();
            FSheet.DimensionEnd = EventOffset() + EventLength();
            FSheet.DimensionPrefix = std::string(Prefix(name));
            FInDimension = true;
        } else if (FDepth == 2 && local == "sheetData") {
            FSheet.Prefix = std::string(Prefix(name));
            FSheet.SheetDataBegin = EventOffset();
            FSheet.SheetDataEnd = EventOffset() + EventLength();
        } else if (FDepth == 3 && local == "row") {
            // The r attribute is one-based. Without it the row follows the previous one: FRow
            // starts at -1, so the fallback is 1 and the row becomes 0; the next row without r
            // becomes 1.
            FRow = ParseInt(Attribute(attributes, "r"), FRow + 2) - 1;
            FColumn = -1;
            FSheet.Extent.AddRow(FRow);
        } else if (FDepth == 4 && local == "c") {
            // A cell without a usable r takes the column after the previous cell of this row,
            // counting from 0, and the current row.
            int column = FColumn + 1;
            int row = FRow;
            if (const char* reference = Attribute(attributes, "r"))
                ParseCellReference(reference, column, row);
            FColumn = column;
            FSheet.Extent.AddCell(column, row);
            // The type defaults to "n" when t is absent, and a repeated column clears the earlier
            // text.
            FCapture = FTexts && row == FWantedRow;
            if (FCapture) {
                const char* type = Attribute(attributes, "t");
                (*FTypes)[column] = type ? type : "n";
                (*FTexts)[column].clear();
            }
        } else if (FCapture && (local == "v" || (local == "t" && !FPhonetic))) {
            FInValue = true;
        } else if (local == "rPh") {
            FPhonetic = true;
        }
    }
    void EndElement(std::string_view name) override {
        std::string_view local = LocalName(name);
        if (FDepth == 2 && local == "sheetData") {
            // New content goes before </sheetData>, or right after a self-closing <sheetData/>.
            if (EventLength() == 0) {
                FSheet.EmptySheetData = true;
                FSheet.InsertAt = FSheet.SheetDataEnd;
            } else {
                FSheet.InsertAt = EventOffset();
            }
        } else if (FDepth == 2 && local == "dimension" && FInDimension) {
            if (EventLength() > 0)
                FSheet.DimensionEnd = EventOffset() + EventLength();
            FInDimension = false;
        } else if (FDepth == 4 && local == "c") {
            FCapture = false;
        } else if (local == "v" || local == "t") {
            FInValue = false;
        } else if (local == "rPh") {
            FPhonetic = false;
        }
        --FDepth;
    }
    void Characters(std::string_view text) override {
        if (FInValue && FCapture)
            (*FTexts)[FColumn].append(text);
    }

private:
    TXlsxSourceSheet& FSheet;
    int FWantedRow;
    std::map<int, std::string>* FTexts;
    std::map<int, std::string>* FTypes;
    int FDepth = 0;
    int FRow = -1;
    int FColumn = -1;
    bool FCapture = false;
    bool FInValue = false;
    bool FPhonetic = false;
    bool FInDimension = false;
};

// A relationship type URI ending in "/worksheet" gives "worksheet".
std::string_view LastSegment(std::string_view uri) {
    std::size_t slash = uri.rfind('/');
    return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

} // namespace

std::string TXlsxRelationship::Kind() const {
    return std::string(LastSegment(Type));
}

// From "xl/drawings/d.xml", target "../media/a.png" becomes "xl/drawings/../media/a.png" and then
// "xl/media/a.png". A leading '/' makes the target relative to the package root. A ".." above the
// root is dropped, and empty and "." segments are skipped.
std::string ResolveXlsxTarget(const std::string& sourcePart, const std::string& target) {
    std::string path =
        !target.empty() && target.front() == '/' ? target.substr(1) : FolderOf(sourcePart) + target;
    std::vector<std::string> parts;
    for (const std::string& segment : Split(path, "/")) {
        if (segment == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
    }
    return Join(parts, "/");
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string TXlsxSource::RelationshipsPartOf(const std::string& part) {
    std::size_t slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + name + ".rels";
}

TXlsxSource::TXlsxSource(const std::filesystem::path& path)
    : FZip(std::make_unique<TXlsxZipReader>(path)) {
    ReadContentTypes();
    // An empty part name stands for the package itself.
    PackageRelationships = ReadRelationships("");
    // The first officeDocument relationship wins.
    for (const TXlsxRelationship& r : PackageRelationships)
        if (r.Kind() == "officeDocument" && WorkbookPartName.empty())
            WorkbookPartName = r.Part;
    if (WorkbookPartName.empty() || FZip->Find(WorkbookPartName) < 0)
        throw EWorkbookNotExcel("The file is not an Excel workbook: the package has no "
                                "workbook part");
    // Must come before ReadWorkbook, which looks up each sheet's relationship id in this list.
    WorkbookRelationships = ReadRelationships(WorkbookPartName);
    ReadWorkbook();
    ReadSharedStringsRoot();
}

TXlsxSource::~TXlsxSource() = default;

void TXlsxSource::ReadContentTypes() {
    std::int64_t index = FZip->Find("[Content_Types].xml");
    if (index < 0)
        throw EWorkbookNotExcel("The file is not an Excel workbook: the package has no "
                                "[Content_Types].xml");
    TContentTypesParser parser(*this);
    parser.ParseAll(FZip->Read(index));
}

std::vector<TXlsxRelationship> TXlsxSource::ReadRelationships(const std::string& part) {
    std::vector<TXlsxRelationship> out;
    // A missing relationships part gives an empty list, not an error. Targets of the package
    // relationships resolve against the root.
    std::string relsPart = part.empty() ? "_rels/.rels" : RelationshipsPartOf(part);
    std::int64_t index = FZip->Find(relsPart);
    if (index < 0)
        return out;
    TRelationshipsParser parser(relsPart, part, out);
    parser.ParseAll(FZip->Read(index));
    return out;
}

void TXlsxSource::ReadWorkbook() {
    // The constructor has already checked that this part exists.
    Workbook.Bytes = FZip->Read(FZip->Find(WorkbookPartName));
    TWorkbookParser parser(WorkbookPartName, *this);
    parser.ParseAll(Workbook.Bytes);
    for (TXlsxSourceSheet& sheet : Sheets) {
        // When several relationships share an id, the last one sets Part and Kind.
        for (const TXlsxRelationship& r : WorkbookRelationships)
            if (r.Id == sheet.RelationshipId) {
                sheet.Part = r.Part;
                sheet.Kind = r.Kind();
            }
        // A sheet whose id matches no relationship with a resolved part is reported as damaged.
        if (sheet.Part.empty())
            throw EWorkbookDamaged("The file is damaged: the sheet \"" + sheet.Name +
                                   "\" has no part");
    }
}

void TXlsxSource::ReadSharedStringsRoot() {
    for (const TXlsxRelationship& r : WorkbookRelationships)
        if (r.Kind() == "sharedStrings")
            SharedStrings.Part = r.Part;
    std::int64_t index = SharedStrings.Part.empty() ? -1 : FZip->Find(SharedStrings.Part);
    if (index < 0) {
        // Clearing Part here lets LoadStrings skip a part that is named but absent.
        SharedStrings.Part.clear();
        return;
    }
    std::string head;
    TSharedStringsRootParser parser(SharedStrings, head);
    // The part is streamed in pieces, so only its first 64 KiB are kept. Size counts every
    // uncompressed byte.
    FZip->Stream(index, [&](std::string_view piece) {
        if (head.size() < (1 << 16))
            head.append(piece.substr(0, (1 << 16) - head.size()));
        SharedStrings.Size += piece.size();
        parser.Parse(piece, false);
    });
    // The empty last call tells the parser the input is complete.
    parser.Parse({}, true);
}

void TXlsxSource::LoadStrings() {
    if (FStringsLoaded)
        return;
    // The flag is set before reading, so a later call never parses a second time.
    FStringsLoaded = true;
    std::int64_t index = SharedStrings.Part.empty() ? -1 : FZip->Find(SharedStrings.Part);
    if (index < 0)
        return;
    TSharedStringsParser parser(SharedStrings.Part, FStrings);
    FZip->Stream(index, [&](std::string_view piece) { parser.Parse(piece, false); });
    parser.Parse({}, true);
}

const TXlsxSourceSheet& TXlsxSource::Scan(int sheetIndex) {
    TXlsxSourceSheet& sheet = Sheets[sheetIndex];
    // Kinds other than "worksheet" are returned without scanning, and a sheet already scanned is
    // not read again.
    if (sheet.Scanned || sheet.Kind != "worksheet")
        return sheet;
    std::int64_t index = FZip->Find(sheet.Part);
    if (index < 0)
        throw EWorkbookDamaged("The file is damaged: the part " + sheet.Part + " is missing");
    TSheetScanner scanner(sheet, -1, nullptr, nullptr);
    bool first = true;
    FZip->Stream(index, [&](std::string_view piece) {
        // A UTF-16 byte order mark at the start of the first piece marks the sheet as not
        // patchable. Later pieces are not checked.
        if (first && piece.size() >= 2 &&
            ((piece[0] == '\xFF' && piece[1] == '\xFE') ||
             (piece[0] == '\xFE' && piece[1] == '\xFF')))
            sheet.Patchable = false;
        first = false;
        scanner.Parse(piece, false);
    });
    scanner.Parse({}, true);
    sheet.Scanned = true;
    return sheet;
}

void TXlsxSource::ReadRow(int sheetIndex, int row) {
    FCachedSheet = sheetIndex;
    FCachedRow = row;
    FCachedTexts.clear();
    TXlsxSourceSheet& sheet = Sheets[sheetIndex];
    if (sheet.Kind != "worksheet")
        return;
    // The scan runs on a copy, so offsets recorded by Scan in the real sheet are left as they
    // were. The whole part is read to find one row.
    TXlsxSourceSheet scratch = sheet;
    std::map<int, std::string> types;
    TSheetScanner scanner(scratch, row, &FCachedTexts, &types);
    FZip->Stream(FZip->Find(sheet.Part),
                 [&](std::string_view piece) { scanner.Parse(piece, false); });
    scanner.Parse({}, true);
    for (auto& [column, text] : FCachedTexts) {
        const std::string& type = types[column];
        // "s" is an index into the shared strings; an index that is out of range or unparsable
        // gives empty text. "b" becomes TRUE or FALSE. Inline and formula strings are unescaped,
        // and other types keep their raw text.
        if (type == "s") {
            LoadStrings();
            int index = ParseInt(text.c_str(), -1);
            text = index >= 0 && index < static_cast<int>(FStrings.size()) ? FStrings[index]
                                                                           : std::string();
        } else if (type == "b") {
            text = text == "1" ? "TRUE" : "FALSE";
        } else if (type == "inlineStr" || type == "str") {
            text = UnescapeXlsxCellText(text);
        }
    }
}

std::string TXlsxSource::CellText(int sheet, int column, int row) {
    // Only one row is cached, so reading cells row by row rereads the part once for each row.
    if (sheet != FCachedSheet || row != FCachedRow)
        ReadRow(sheet, row);
    auto it = FCachedTexts.find(column);
    // A cell that is absent from the row gives an empty string.
    return it == FCachedTexts.end() ? std::string() : it->second;
}

} // namespace tabulex
