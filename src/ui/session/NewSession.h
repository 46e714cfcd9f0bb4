#pragma once

#include <memory>
#include <string>

namespace tabulex {
class TConvertSession;
class TConvertSessionObjectFactory;
} // namespace tabulex

namespace tabulex::ui {

//! A new session of a session type ("TableToSelectFile", "TableSetToSelectFileSet"...) that
//! writes the format destType ("Csv", "Excel"...); "Set" is added for the folder types.
std::unique_ptr<TConvertSession> NewSessionOfType(TConvertSessionObjectFactory& factory,
                                                  const std::string& convertType,
                                                  const std::string& destType);

} // namespace tabulex::ui
