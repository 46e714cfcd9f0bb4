#pragma once

#include <array>
#include <string>
#include <vector>

namespace tabulex::ui {

//! One of the four kinds of saved session the main window opens.
struct TSessionKind {
    const char* Action;      //!< the main window's action
    const char* Caption;     //!< its caption
    const char* ConvertType; //!< the wizard it opens
    const char* SourceType;
    const char* Extension;  //!< without the dot
    const char* Filter;     //!< "Text|*.ext"
    const char* RecentList; //!< key of its recent files under the program's key
};

//! Table, query, similar tables, all tables, in the order of the menus.
const std::array<TSessionKind, 4>& SessionKinds();
//! The kind of a session file by its extension (letter case ignored); nullptr for others.
const TSessionKind* SessionKindOfFile(const std::string& fileName);
//! The recent files of a kind, most recent first.
std::vector<std::string> RecentSessions(const TSessionKind& kind);

} // namespace tabulex::ui
