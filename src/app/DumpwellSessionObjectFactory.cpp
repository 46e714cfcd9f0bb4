/*
 * Fills the base factory's tables for database-to-file sessions. It maps four extensions to their
 * session types, gives each type its file setting, and names the source and destination classes.
 * It also registers those classes with the global registry so that the base factory can create
 * them by short name. The constructor calls Initialize, which clears the tables and then runs
 * these overrides.
 */
#include "app/DumpwellSessionObjectFactory.h"

#include "app/ClassRegistry.h"
#include "source/QuerySourceOptions.h"
#include "source/SourceSetChoiceOptions.h"
#include "source/TableSourceOptions.h"
#include "writer/OutputFormat.h"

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
    // The "_Origin" source types map to the same classes as their plain forms.
    SourceClasses["SourceOptions"] = {{"Table_Origin", "TableSourceOptions"},
                                      {"Query_Origin", "QuerySourceOptions"},
                                      {"Table", "TableSourceOptions"},
                                      {"Query", "QuerySourceOptions"}};
    SourceClasses["SourceSetChoiceOptions"] = {{"Table", "SchemaChoiceOptions"}};
    TClassRegistry& registry = TClassRegistry::Instance();
    // For each output format, its canonical Name keys the destination options, its export class
    // ("<Name>ExportOptions", registered here) and its folder class.
    for (const TOutputFormat* format : OutputFormats()) {
        const std::string name(format->Name);
        DestClasses["DestOptions"][name] = "FileDestOptions";
        DestClasses["FileExportOptions"][name] = name + "ExportOptions";
        registry.Register(name + "ExportOptions", format->NewExportOptions);
        std::string folder = "FolderContainOptions";
        // A format with no folder maker of its own gets the generic name, which the base factory
        // builds itself rather than through the registry.
        if (format->NewFolderContainOptions) {
            folder = name + folder;
            registry.Register(folder, format->NewFolderContainOptions);
        }
        DestClasses["DestSetContainOptions"][name] = folder;
    }
    registry.Register<TTableSourceOptions>("TableSourceOptions");
    registry.Register<TQuerySourceOptions>("QuerySourceOptions");
    registry.Register<TSchemaChoiceOptions>("SchemaChoiceOptions");
}

} // namespace tabulex
