/*
 * Creates a session through the factory from a convert type's options, with the destination type
 * replaced by destType. "Set" is appended when the type's own destination was a folder type: with
 * "Csv", a DestType containing "Set" becomes "CsvSet", and any other becomes "Csv".
 */
#include "ui/session/NewSession.h"

#include "app/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "session/ConvertSession.h"

namespace tabulex::ui {

std::unique_ptr<TConvertSession> NewSessionOfType(TConvertSessionObjectFactory& factory,
                                                  const std::string& convertType,
                                                  const std::string& destType) {
    auto options = TConvertTypeOptions::FromConvertType(convertType);
    // Any occurrence of "Set" anywhere in DestType counts as a folder type.
    const bool folder = options->DestType.find("Set") != std::string::npos;
    options->DestType = destType + (folder ? "Set" : "");
    return factory.NewSession(std::move(options));
}

} // namespace tabulex::ui
