#include "app/DumpwellSessionObjectFactory.h"

#include "app/ClassRegistry.h"
#include "source/QuerySourceOptions.h"
#include "source/SourceSetChoiceOptions.h"
#include "source/TableSourceOptions.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"
#include "writer/html/HtmlExportOptions.h"
#include "writer/json/JsonExportOptions.h"
#include "writer/sql/SqlExportOptions.h"
#include "writer/txt/TxtExportOptions.h"
#include "writer/xml/XmlExportOptions.h"

namespace tabulex {

void TDumpwellSessionObjectFactory::RegisterSessionTypes() {
    ExtToType = {{".uld", "TableToSelectFile"},
                 {".ulq", "QueryToSelectFile"},
                 {".uls", "TableSetToSelectFile"},
                 {".ula", "TableSetToSelectFileSet"}};
}

void TDumpwellSessionObjectFactory::RegisterFileSettings() {
    FileSettings = {
        {"TableToSelectFile",
         {"TableSessions", "Export From Table Session(*.uld)|*.uld", "uld", "Unload"}},
        {"QueryToSelectFile",
         {"QuerySessions", "Export From Query Session(*.ulq)|*.ulq", "ulq", "Unload"}},
        {"TableSetToSelectFile",
         {"SimilarTablesSessions", "Export Similar Tables Session(*.uls)|*.uls", "uls", "Unload"}},
        {"TableSetToSelectFileSet",
         {"AllSessions", "Batch Unload Session(*.ula)|*.ula", "ula", "Unload"}},
    };
}

void TDumpwellSessionObjectFactory::RegisterClasses() {
    SourceClasses["SourceOptions"] = {{"Table_Origin", "TableSourceOptions"},
                                      {"Query_Origin", "QuerySourceOptions"},
                                      {"Table", "TableSourceOptions"},
                                      {"Query", "QuerySourceOptions"}};
    SourceClasses["SourceSetChoiceOptions"] = {{"Table", "SchemaChoiceOptions"}};
    for (const char* type : {"Txt", "Excel", "Xml", "Json", "Html", "Sql"}) {
        std::string d = type;
        bool excel = d == "Excel";
        DestClasses["DestOptions"][d] = "FileDestOptions";
        DestClasses["FileExportOptions"][d] = d + "ExportOptions";
        DestClasses["DestSetContainOptions"][d] =
            excel ? "ExcelFolderContainOptions" : "FolderContainOptions";
    }
    TClassRegistry& registry = TClassRegistry::Instance();
    registry.Register<TTableSourceOptions>("TableSourceOptions");
    registry.Register<TQuerySourceOptions>("QuerySourceOptions");
    registry.Register<TSchemaChoiceOptions>("SchemaChoiceOptions");
    registry.Register<TTxtExportOptions>("TxtExportOptions");
    registry.Register<TExcelExportOptions>("ExcelExportOptions");
    registry.Register<TExcelFolderContainOptions>("ExcelFolderContainOptions");
    registry.Register<TXmlExportOptions>("XmlExportOptions");
    registry.Register<TJsonExportOptions>("JsonExportOptions");
    registry.Register<THtmlExportOptions>("HtmlExportOptions");
    registry.Register<TSqlExportOptions>("SqlExportOptions");
}

} // namespace tabulex
