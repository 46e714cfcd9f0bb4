/*
 * Holds the four fixed session kinds in one static table. It finds a file's kind by the file's
 * extension and reads a kind's recent files from the settings.
 */
#include "ui/main/SessionKinds.h"

#include "platform/SettingsStore.h"
#include "platform/Strings.h"
#include "session/RecentList.h"

#include <filesystem>

namespace tabulex::ui {

const std::array<TSessionKind, 4>& SessionKinds() {
    static const std::array<TSessionKind, 4> kinds = {{
        {"actTableToFileSession", "Export Table To File Session", "TableToSelectFile", "Table",
         "uld", "Export Table Session File (*.uld)|*.uld", "TableSessions"},
        {"actQueryToFileSession", "Export Query To File Session", "QueryToSelectFile", "Query",
         "ulq", "Export Qeury Session File (*.ulq)|*.ulq", "QuerySessions"},
        {"actTablesToFileSession", "Export Similar Tables To File Session", "TableSetToSelectFile",
         "TableSet", "uls", "Export Similar Tables Session File (*.uls)|*.uls",
         "SimilarTablesSessions"},
        {"actTablesToFilesSession", "Export Tables To Files Session", "TableSetToSelectFileSet",
         "TableSet", "ula", "Export All Tables Session File (*.ula)|*.ula", "AllSessions"},
    }};
    return kinds;
}

const TSessionKind* SessionKindOfFile(const std::string& fileName) {
    // extension() keeps the leading dot. For example, "a.uld" gives ".uld", which becomes "uld"
    // and is then compared with each kind through SameText. A name with no extension returns null
    // before any comparison.
    std::string extension = std::filesystem::path(fileName).extension().string();
    if (extension.empty())
        return nullptr;
    extension.erase(0, 1);
    for (const TSessionKind& kind : SessionKinds())
        if (SameText(extension, kind.Extension))
            return &kind;
    return nullptr;
}

std::vector<std::string> RecentSessions(const TSessionKind& kind) {
    TRecentList list;
    // The list is bound under the program's key path, joined by a backslash to the kind's
    // RecentList name.
    list.Bind(std::string(kAppKeyPath) + "\\" + kind.RecentList);
    return list.Entries();
}

} // namespace tabulex::ui
