#include "workbook/xlsx/XlsxSaver.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookTempFile.h"
#include "workbook/WorkbookText.h"
#include "workbook/xlsx/XlsxPackage.h"
#include "workbook/xlsx/XlsxSheetData.h"
#include "workbook/xlsx/XlsxXml.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace tabulex {

namespace {

constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr int kRowsCompression = TXlsxSheetData::Compression;

std::string Attr(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + XlsxEscape(value, true) + "\"";
}

std::string CellName(int column, int row) {
    return ColumnLetters(column) + std::to_string(row + 1);
}

std::string RangeText(const TWorkbookExtent& extent) {
    if (extent.Empty() || extent.FirstColumn < 0)
        return "A1";
    std::string first = CellName(extent.FirstColumn, extent.FirstRow);
    std::string last = CellName(extent.LastColumn, extent.LastRow);
    return first == last ? first : first + ":" + last;
}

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
    return dynamic_cast<const TXlsxSheetData&>(data).Rows();
}

std::string SharedStringItem(std::string_view text) {
    std::string out = "<si><t";
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (!text.empty() && (space(text.front()) || space(text.back())))
        out += " xml:space=\"preserve\"";
    out += ">";
    AppendXlsxCellText(text, out);
    out += "</t></si>";
    return out;
}

std::string StylesXml() {
    return std::string(kDeclaration) + "<styleSheet xmlns=\"" + xlsx::MainNs +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
           "<family val=\"2\"/></font></fonts><fills count=\"2\"><fill><patternFill "
           "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
           "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf "
           "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
}

std::string RelationshipsXml(const std::vector<TXlsxRelationship>& relationships) {
    std::string out =
        std::string(kDeclaration) + "<Relationships xmlns=\"" + xlsx::PackageRelNs + "\">";
    for (const TXlsxRelationship& r : relationships) {
        out += "<Relationship" + Attr("Id", r.Id) + Attr("Type", r.Type) + Attr("Target", r.Target);
        if (!r.Mode.empty())
            out += Attr("TargetMode", r.Mode);
        out += "/>";
    }
    return out + "</Relationships>";
}

std::string ContentTypesXml(const std::vector<std::pair<std::string, std::string>>& defaults,
                            const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::string out = std::string(kDeclaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\">";
    for (const auto& [extension, type] : defaults)
        out += "<Default" + Attr("Extension", extension) + Attr("ContentType", type) + "/>";
    for (const auto& [part, type] : overrides)
        out += "<Override" + Attr("PartName", part) + Attr("ContentType", type) + "/>";
    return out + "</Types>";
}

//! Top-level elements of an extended-properties part that the program does not write
//! itself (Company, Manager and the like), as the file had them.
class TAppExtrasParser : public TXlsxXmlParser {
public:
    TAppExtrasParser(const std::string& bytes, std::string& extras)
        : TXlsxXmlParser("docProps/app.xml"), FBytes(bytes), FExtras(extras) {}

protected:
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

std::string AppXml(const std::vector<std::string>& names, const std::string& extras) {
    std::string count = std::to_string(names.size());
    std::string out =
        std::string(kDeclaration) +
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/docPropsVTypes\"><Application>Microsoft Excel</Application><DocSecurity>0"
        "</DocSecurity><ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" "
        "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
        "<vt:variant><vt:i4>" +
        count +
        "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector "
        "size=\"" +
        count + "\" baseType=\"lpstr\">";
    for (const std::string& name : names)
        out += "<vt:lpstr>" + XlsxEscape(name) + "</vt:lpstr>";
    out += "</vt:vector></TitlesOfParts>" + extras +
           "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
           "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.000</AppVersion>"
           "</Properties>";
    return out;
}

class TXlsxSaver {
public:
    TXlsxSaver(const TWorkbook& book, const std::filesystem::path& path, bool macroEnabled)
        : FBook(book), FSource(book.XlsxSource()), FPath(path), FMacroEnabled(macroEnabled) {}
    void Save();

private:
    void SaveNew(TXlsxZipWriter& zip);
    void SaveEdited(TXlsxZipWriter& zip);
    TXlsxPartContent NewSheet(const TWorkbookSheet& sheet, bool selected);
    TXlsxPartContent AppendedSheet(int sourceIndex, const TWorkbookSheetData& data);
    //! Writes the shared-string items of the program's texts to the scratch file.
    void WriteNewStrings();
    std::vector<std::string> SheetNames() const;
    void MapSheets();
    int Mapped(int sourceIndex) const {
        return sourceIndex >= 0 && sourceIndex < static_cast<int>(FSourceToNew.size())
                   ? FSourceToNew[sourceIndex]
                   : -1;
    }
    std::string PatchedWorkbook(const std::vector<std::string>& relationshipIds,
                                const std::vector<std::string>& sheetIds);

    const TWorkbook& FBook;
    TXlsxSource* FSource;
    std::filesystem::path FPath;
    bool FMacroEnabled;
    std::vector<int> FSourceToNew;
    int FActive = 0;
    std::uint64_t FStringsAt = 0;
    std::uint64_t FStringsLength = 0;
};

std::vector<std::string> TXlsxSaver::SheetNames() const {
    std::vector<std::string> names;
    for (const TWorkbookSheet& sheet : FBook.Sheets())
        names.push_back(sheet.Name);
    return names;
}

void TXlsxSaver::WriteNewStrings() {
    TWorkbookTempFile& temp = *FBook.TempFile();
    FStringsAt = temp.Size();
    const TWorkbookStrings& strings = FBook.Strings();
    strings.ForEach([&](std::string_view text) {
        // XML carries only well-formed UTF-8: a stray byte becomes U+FFFD.
        if (IsValidUtf8(text))
            temp.Append(SharedStringItem(text));
        else
            temp.Append(SharedStringItem(ValidWorkbookUtf8(text)));
    });
    FStringsLength = temp.Size() - FStringsAt;
}

TXlsxPartContent TXlsxSaver::NewSheet(const TWorkbookSheet& sheet, bool selected) {
    TXlsxPartContent content;
    const TWorkbookSheetData* data = sheet.Data.get();
    content.AddText(std::string(kDeclaration) + "<worksheet xmlns=\"" + xlsx::MainNs +
                    "\" xmlns:r=\"" + xlsx::RelNs + "\"><dimension ref=\"" +
                    RangeText(DataExtent(data)) + "\"/><sheetViews><sheetView " +
                    (selected ? "tabSelected=\"1\" " : "") +
                    "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                    "<sheetData>");
    if (data)
        content.AddDeflated(*FBook.TempFile(), RowsOf(*data));
    content.AddText("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                    "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>");
    return content;
}

TXlsxPartContent TXlsxSaver::AppendedSheet(int sourceIndex, const TWorkbookSheetData& data) {
    const TXlsxSourceSheet& sheet = FSource->Scan(sourceIndex);
    TXlsxZipReader& zip = FSource->Zip();
    std::int64_t entry = zip.Find(sheet.Part);
    std::uint64_t size = zip.Size(entry);
    TWorkbookExtent extent = sheet.Extent;
    extent.AddCell(data.FirstColumn(), data.FirstRow());
    extent.AddCell(data.LastColumn(), data.LastRow());
    if (extent.FirstColumn < 0)
        extent.FirstColumn = 0;

    TXlsxPartContent content;
    std::uint64_t at = 0;
    if (sheet.HasDimension && sheet.DimensionEnd <= sheet.InsertAt) {
        content.AddEntry(zip, entry, at, sheet.DimensionBegin);
        content.AddText("<" + sheet.DimensionPrefix + "dimension ref=\"" + RangeText(extent) +
                        "\"/>");
        at = sheet.DimensionEnd;
    }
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
    content.AddEntry(zip, entry, at, size);
    return content;
}

void TXlsxSaver::SaveNew(TXlsxZipWriter& zip) {
    const auto& sheets = FBook.Sheets();
    bool hasStrings = FBook.Strings().Count() > 0;
    std::vector<std::pair<std::string, std::string>> overrides = {
        {"/xl/workbook.xml", FMacroEnabled ? xlsx::MacroWorkbookType : xlsx::WorkbookType},
        {"/xl/styles.xml", xlsx::StylesType},
        {"/docProps/app.xml", xlsx::AppType}};
    std::vector<TXlsxRelationship> workbookRels;
    std::string sheetList;
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        std::string number = std::to_string(j + 1);
        overrides.emplace_back("/xl/worksheets/sheet" + number + ".xml", xlsx::WorksheetType);
        workbookRels.push_back({"rId" + number, std::string(xlsx::RelType) + "worksheet",
                                "worksheets/sheet" + number + ".xml", "", ""});
        sheetList += "<sheet" + Attr("name", sheets[j].Name) + Attr("sheetId", number) +
                     Attr("r:id", "rId" + number) + "/>";
    }
    std::size_t next = sheets.size() + 1;
    workbookRels.push_back({"rId" + std::to_string(next++), std::string(xlsx::RelType) + "styles",
                            "styles.xml", "", ""});
    if (hasStrings) {
        overrides.emplace_back("/xl/sharedStrings.xml", xlsx::SharedStringsType);
        workbookRels.push_back({"rId" + std::to_string(next++),
                                std::string(xlsx::RelType) + "sharedStrings", "sharedStrings.xml",
                                "", ""});
    }
    TXlsxPartContent types;
    types.AddText(
        ContentTypesXml({{"rels", xlsx::RelsType}, {"xml", "application/xml"}}, overrides));
    zip.AddPart("[Content_Types].xml", std::move(types));
    TXlsxPartContent packageRels;
    packageRels.AddText(RelationshipsXml(
        {{"rId1", std::string(xlsx::RelType) + "officeDocument", "xl/workbook.xml", "", ""},
         {"rId2", std::string(xlsx::RelType) + "extended-properties", "docProps/app.xml", "",
          ""}}));
    zip.AddPart("_rels/.rels", std::move(packageRels));
    TXlsxPartContent app;
    app.AddText(AppXml(SheetNames(), {}));
    zip.AddPart("docProps/app.xml", std::move(app));
    TXlsxPartContent workbook;
    workbook.AddText(std::string(kDeclaration) + "<workbook xmlns=\"" + xlsx::MainNs +
                     "\" xmlns:r=\"" + xlsx::RelNs +
                     "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>" +
                     sheetList + "</sheets></workbook>");
    zip.AddPart("xl/workbook.xml", std::move(workbook));
    TXlsxPartContent rels;
    rels.AddText(RelationshipsXml(workbookRels));
    zip.AddPart("xl/_rels/workbook.xml.rels", std::move(rels));
    TXlsxPartContent styles;
    styles.AddText(StylesXml());
    zip.AddPart("xl/styles.xml", std::move(styles));
    if (hasStrings) {
        WriteNewStrings();
        TXlsxPartContent strings;
        std::string count = std::to_string(FBook.Strings().References());
        strings.AddText(std::string(kDeclaration) + "<sst xmlns=\"" + xlsx::MainNs + "\" count=\"" +
                        count + "\" uniqueCount=\"" + std::to_string(FBook.Strings().Count()) +
                        "\">");
        strings.AddTemp(*FBook.TempFile(), FStringsAt, FStringsLength);
        strings.AddText("</sst>");
        zip.AddPart("xl/sharedStrings.xml", std::move(strings));
    }
    for (std::size_t j = 0; j < sheets.size(); ++j)
        zip.AddPart("xl/worksheets/sheet" + std::to_string(j + 1) + ".xml",
                    NewSheet(sheets[j], j == 0), kRowsCompression);
}

void TXlsxSaver::MapSheets() {
    std::vector<std::string_view> names;
    for (const auto& sheet : FSource->Sheets)
        names.emplace_back(sheet.Name);
    FSourceToNew = MapSourceSheets(FBook.Sheets(), names);
    int active = FSource->Workbook.Views.empty() ? 0 : FSource->Workbook.Views[0].ActiveTab;
    FActive = std::max(0, Mapped(active));
}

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
        std::string idName = rel.empty() ? "id" : rel + ":id";
        sheets += "<" + prefix + "sheet" + Attr("name", sheet.Name) + Attr("sheetId", sheetIds[j]) +
                  Attr(idName, relationshipIds[j]);
        if (!part.RelationshipPrefixFound)
            sheets += Attr("xmlns:r", xlsx::RelNs);
        sheets += "/>";
    }
    sheets += "</" + prefix + "sheets>";
    edits.push_back({part.SheetsBegin, part.SheetsEnd, sheets});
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
    for (const auto& view : part.Views) {
        std::string tag = bytes.substr(view.Begin, view.End - view.Begin);
        std::string patched = SetXlsxAttribute(tag, "activeTab", std::to_string(FActive));
        // The first tab shown must not scroll the active one out of sight.
        int first = std::min(FActive, std::max(0, Mapped(view.FirstSheet)));
        patched = SetXlsxAttribute(patched, "firstSheet", std::to_string(first));
        edits.push_back({view.Begin, view.End, patched});
    }
    std::sort(edits.begin(), edits.end(),
              [](const TXlsxEdit& a, const TXlsxEdit& b) { return a.Begin < b.Begin; });
    std::string out;
    std::uint64_t at = 0;
    for (const TXlsxEdit& edit : edits) {
        if (edit.Begin < at)
            continue;
        out.append(bytes, at, edit.Begin - at);
        out += edit.Text;
        at = edit.End;
    }
    out.append(bytes, at);
    return out;
}

std::string RelativeTarget(const std::string& fromPart, const std::string& part) {
    std::size_t slash = fromPart.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : fromPart.substr(0, slash + 1);
    if (!folder.empty() && part.compare(0, folder.size(), folder) == 0)
        return part.substr(folder.size());
    return "/" + part;
}

std::string UniqueId(std::set<std::string>& used) {
    for (std::size_t n = used.size() + 1;; ++n) {
        std::string id = "rId" + std::to_string(n);
        if (used.insert(id).second)
            return id;
    }
}

void TXlsxSaver::SaveEdited(TXlsxZipWriter& zip) {
    MapSheets();
    TXlsxSource& source = *FSource;
    TXlsxZipReader& reader = source.Zip();
    const auto& sheets = FBook.Sheets();
    const std::string& workbookPart = source.WorkbookPartName;
    std::string folder = workbookPart.substr(0, workbookPart.rfind('/') + 1);

    // Part names: worksheets are numbered in list order; other sheets keep their parts.
    std::set<std::string> sourceSheetParts;
    for (const TXlsxSourceSheet& s : source.Sheets)
        sourceSheetParts.insert(LowerCase(s.Part));
    std::vector<std::string> partOf(sheets.size());
    int number = 0;
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        int s = sheets[j].SourceIndex;
        if (s >= 0 && !source.IsWorksheet(s)) {
            partOf[j] = source.Sheets[s].Part;
            continue;
        }
        std::string name;
        do {
            name = folder + "worksheets/sheet" + std::to_string(++number) + ".xml";
        } while (reader.Find(name) >= 0 && !sourceSheetParts.count(LowerCase(name)));
        partOf[j] = name;
    }
    std::set<std::string> dropped;
    bool deletedAny = false;
    for (std::size_t s = 0; s < source.Sheets.size(); ++s) {
        bool kept = std::any_of(sheets.begin(), sheets.end(), [&](const TWorkbookSheet& sheet) {
            return sheet.SourceIndex == static_cast<int>(s);
        });
        if (!kept) {
            deletedAny = true;
            dropped.insert(LowerCase(source.Sheets[s].Part));
            dropped.insert(LowerCase(TXlsxSource::RelationshipsPartOf(source.Sheets[s].Part)));
        }
    }
    // The calculation chain names cells of the sheets by id; Excel rebuilds it when missing.
    std::string calcChain;
    for (const TXlsxRelationship& r : source.WorkbookRelationships)
        if (r.Kind() == "calcChain" && deletedAny) {
            calcChain = r.Part;
            dropped.insert(LowerCase(r.Part));
        }

    // Workbook relationships.
    std::set<std::string> usedIds;
    for (const TXlsxRelationship& r : source.WorkbookRelationships)
        usedIds.insert(r.Id);
    std::vector<TXlsxRelationship> relationships;
    std::map<std::string, std::string> sheetTargets;
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex >= 0)
            sheetTargets[source.Sheets[sheets[j].SourceIndex].RelationshipId] =
                RelativeTarget(workbookPart, partOf[j]);
    std::set<std::string> sheetRelationshipIds;
    for (const TXlsxSourceSheet& s : source.Sheets)
        sheetRelationshipIds.insert(s.RelationshipId);
    for (const TXlsxRelationship& r : source.WorkbookRelationships) {
        if (sheetRelationshipIds.count(r.Id)) {
            auto it = sheetTargets.find(r.Id);
            if (it == sheetTargets.end())
                continue;
            TXlsxRelationship kept = r;
            kept.Target = it->second;
            relationships.push_back(kept);
        } else if (!(r.Kind() == "calcChain" && !calcChain.empty())) {
            relationships.push_back(r);
        }
    }
    int maxSheetId = 0;
    for (const TXlsxSourceSheet& s : source.Sheets)
        maxSheetId = std::max(maxSheetId, std::atoi(s.SheetId.c_str()));
    std::vector<std::string> relationshipIds(sheets.size());
    std::vector<std::string> sheetIds(sheets.size());
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        if (sheets[j].SourceIndex >= 0)
            continue;
        relationshipIds[j] = UniqueId(usedIds);
        sheetIds[j] = std::to_string(++maxSheetId);
        relationships.push_back({relationshipIds[j], std::string(xlsx::RelType) + "worksheet",
                                 RelativeTarget(workbookPart, partOf[j]), "", partOf[j]});
    }
    bool hasNewStrings = FBook.Strings().Count() > 0;
    std::string stringsPart = source.SharedStrings.Part;
    bool newStringsPart = hasNewStrings && stringsPart.empty();
    if (newStringsPart) {
        stringsPart = folder + "sharedStrings.xml";
        relationships.push_back({UniqueId(usedIds), std::string(xlsx::RelType) + "sharedStrings",
                                 RelativeTarget(workbookPart, stringsPart), "", stringsPart});
    }

    // Extended properties.
    std::string appPart;
    for (const TXlsxRelationship& r : source.PackageRelationships)
        if (r.Kind() == "extended-properties")
            appPart = r.Part;
    if (!appPart.empty() && reader.Find(appPart) < 0)
        appPart.clear();
    std::string appExtras;
    std::vector<TXlsxRelationship> packageRelationships = source.PackageRelationships;
    bool newAppPart = appPart.empty();
    if (newAppPart) {
        appPart = "docProps/app.xml";
        std::set<std::string> ids;
        for (const TXlsxRelationship& r : packageRelationships)
            ids.insert(r.Id);
        packageRelationships.push_back({UniqueId(ids),
                                        std::string(xlsx::RelType) + "extended-properties", appPart,
                                        "", appPart});
    } else {
        std::string bytes = reader.Read(reader.Find(appPart));
        TAppExtrasParser parser(bytes, appExtras);
        try {
            parser.ParseAll(bytes);
        } catch (const std::exception&) {
            appExtras.clear(); // a damaged part is replaced by the program's own
        }
    }

    // Content types: overrides of parts that go or move are replaced.
    std::set<std::string> renamedFrom;
    for (const TWorkbookSheet& sheet : sheets)
        if (sheet.SourceIndex >= 0)
            renamedFrom.insert(LowerCase(source.Sheets[sheet.SourceIndex].Part));
    std::vector<std::pair<std::string, std::string>> overrides;
    for (const auto& [partName, type] : source.Overrides) {
        std::string key = LowerCase(partName.substr(partName.front() == '/' ? 1 : 0));
        if (dropped.count(key) || (renamedFrom.count(key) && type == xlsx::WorksheetType))
            continue;
        overrides.emplace_back(partName, type);
    }
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        int s = sheets[j].SourceIndex;
        if (s < 0 || source.IsWorksheet(s))
            overrides.emplace_back("/" + partOf[j], xlsx::WorksheetType);
    }
    if (newStringsPart)
        overrides.emplace_back("/" + stringsPart, xlsx::SharedStringsType);
    if (newAppPart)
        overrides.emplace_back("/" + appPart, xlsx::AppType);
    std::vector<std::pair<std::string, std::string>> defaults = source.Defaults;
    for (const char* extension : {"rels", "xml"})
        if (std::none_of(defaults.begin(), defaults.end(),
                         [&](const auto& d) { return SameText(d.first, extension); }))
            defaults.emplace_back(extension, std::string(extension) == "rels" ? xlsx::RelsType
                                                                              : "application/xml");

    TXlsxPartContent types;
    types.AddText(ContentTypesXml(defaults, overrides));
    zip.AddPart("[Content_Types].xml", std::move(types));

    // Where the kept sheets go, by their old part names.
    std::map<std::string, std::size_t> sheetAt;
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex >= 0)
            sheetAt[LowerCase(source.Sheets[sheets[j].SourceIndex].Part)] = j;
    std::map<std::string, std::size_t> sheetRelsAt;
    for (const auto& [part, j] : sheetAt)
        sheetRelsAt[LowerCase(
            TXlsxSource::RelationshipsPartOf(source.Sheets[sheets[j].SourceIndex].Part))] = j;

    if (hasNewStrings)
        WriteNewStrings();
    for (std::size_t i = 0; i < reader.Names().size(); ++i) {
        const std::string& name = reader.Names()[i];
        std::string key = LowerCase(name);
        auto index = static_cast<std::int64_t>(i);
        if (SameText(name, "[Content_Types].xml") || dropped.count(key) || name.empty() ||
            name.back() == '/')
            continue;
        if (SameText(name, "_rels/.rels")) {
            if (newAppPart) {
                TXlsxPartContent content;
                content.AddText(RelationshipsXml(packageRelationships));
                zip.AddPart(name, std::move(content));
            } else {
                zip.CopyEntry(name, reader, index);
            }
        } else if (SameText(name, workbookPart)) {
            TXlsxPartContent content;
            content.AddText(PatchedWorkbook(relationshipIds, sheetIds));
            zip.AddPart(name, std::move(content));
        } else if (SameText(name, TXlsxSource::RelationshipsPartOf(workbookPart))) {
            TXlsxPartContent content;
            content.AddText(RelationshipsXml(relationships));
            zip.AddPart(name, std::move(content));
        } else if (SameText(name, appPart)) {
            TXlsxPartContent content;
            content.AddText(AppXml(SheetNames(), appExtras));
            zip.AddPart(name, std::move(content));
        } else if (hasNewStrings && SameText(name, stringsPart)) {
            const TXlsxSharedStringsPart& sst = source.SharedStrings;
            if (sst.RootTag.empty())
                throw std::runtime_error("The shared strings of the workbook cannot be extended");
            std::string tag = sst.RootTag;
            std::uint64_t total = sst.Count + FBook.Strings().References();
            std::uint64_t unique = sst.Unique + FBook.Strings().Count();
            tag = SetXlsxAttribute(tag, "count", std::to_string(total));
            tag = SetXlsxAttribute(tag, "uniqueCount", std::to_string(unique));
            if (sst.RootEmpty)
                tag.erase(tag.size() - 2, 1);
            TXlsxPartContent content;
            content.AddEntry(reader, index, 0, sst.RootBegin);
            content.AddText(tag);
            content.AddEntry(reader, index, sst.RootTagEnd, sst.InnerEnd);
            content.AddTemp(*FBook.TempFile(), FStringsAt, FStringsLength);
            if (sst.RootEmpty) {
                content.AddText("</" + sst.RootName + ">");
                content.AddEntry(reader, index, sst.InnerEnd, sst.Size);
            } else {
                content.AddEntry(reader, index, sst.InnerEnd, sst.Size);
            }
            zip.AddPart(name, std::move(content));
        } else if (auto it = sheetAt.find(key); it != sheetAt.end()) {
            std::size_t j = it->second;
            const TWorkbookSheet& sheet = sheets[j];
            const TWorkbookSheetData* data = sheet.Data.get();
            if (data && !data->Empty())
                zip.AddPart(partOf[j], AppendedSheet(sheet.SourceIndex, *data), kRowsCompression);
            else
                zip.CopyEntry(partOf[j], reader, index);
        } else if (auto rels = sheetRelsAt.find(key); rels != sheetRelsAt.end()) {
            zip.CopyEntry(TXlsxSource::RelationshipsPartOf(partOf[rels->second]), reader, index);
        } else {
            zip.CopyEntry(name, reader, index);
        }
    }
    for (std::size_t j = 0; j < sheets.size(); ++j)
        if (sheets[j].SourceIndex < 0)
            zip.AddPart(partOf[j], NewSheet(sheets[j], static_cast<int>(j) == FActive),
                        kRowsCompression);
    if (newStringsPart) {
        TXlsxPartContent strings;
        strings.AddText(std::string(kDeclaration) + "<sst xmlns=\"" + xlsx::MainNs + "\" count=\"" +
                        std::to_string(FBook.Strings().References()) + "\" uniqueCount=\"" +
                        std::to_string(FBook.Strings().Count()) + "\">");
        strings.AddTemp(*FBook.TempFile(), FStringsAt, FStringsLength);
        strings.AddText("</sst>");
        zip.AddPart(stringsPart, std::move(strings));
    }
    if (newAppPart) {
        TXlsxPartContent app;
        app.AddText(AppXml(SheetNames(), {}));
        zip.AddPart(appPart, std::move(app));
    }
}

void TXlsxSaver::Save() {
    if (FBook.Sheets().empty())
        throw std::runtime_error("A workbook needs at least one sheet");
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
